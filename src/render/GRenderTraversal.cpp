/*
 * Registers GRenderTraversal with the runtime type system, under GGeometryTraversal.
 */
#include "render/GRenderTraversal.h"

RT_IMPLEMENT_TYPE(GRenderTraversal, GGeometryTraversal)
