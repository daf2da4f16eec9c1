/*
 * Defines the attribute-id counter and the end-of-program cleanup, which empties each class's own
 * free list; an element still in use is on no list and stays.
 */
#include "render/GStackableAttribute.h"

#include "render/GBBoxStack.h"
#include "render/GMatrixStack.h"
#include "render/GRenderOpStack.h"
#include "render/GTextureMatrixStack.h"

RT_IMPLEMENT_ABSTRACT_TYPE(GStackableAttribute, RTRoot)

int32_t GStackableAttribute::attrIdCounter = 0;

void GClassFreeAttributeClasses()
{
    GMatrixStack::FreePool();
    GglMatrixStack::FreePool();
    GTextureMatrixStack::FreePool();
    GglTextureMatrixStack::FreePool();
    GBBoxStack::FreePool();
    GRenderOpStack::FreePool();
}
