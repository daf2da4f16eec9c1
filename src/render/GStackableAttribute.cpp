#include "render/GStackableAttribute.h"

void GClassFreeAttributeClasses()
{
    // No attribute class keeps a pool yet.
}
