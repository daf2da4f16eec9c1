#include "render/SnElement.h"

void SnElement::termClass()
{
    // No element class keeps a pool yet.
}
