#include "io/GPovIoTraversal.h"

RT_IMPLEMENT_TYPE(GPovIoTraversal, GioTraversal)

int GPovIoTraversal::Do(GNode*)
{
    return 0;
}
