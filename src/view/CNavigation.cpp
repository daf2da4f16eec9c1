#include "view/CNavigation.h"

void CNavigation::setNavigationMode(_NavigationMode mode, bool)
{
    navigationMode = mode;
}
