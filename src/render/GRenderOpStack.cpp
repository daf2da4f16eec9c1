/*
 * Supplies GRenderOpStack's runtime type definition, with GStackableAttribute named as its parent.
 */
#include "render/GRenderOpStack.h"

RT_IMPLEMENT_TYPE(GRenderOpStack, GStackableAttribute)
