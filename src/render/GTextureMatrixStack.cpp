/*
 * Composes texture transformations down a walk and hands the result to the OpenGL texture unit the
 * element carries.
 */
#include "render/GTextureMatrixStack.h"

#include "render/GTraversal.h"
#include "render/GglRenderState.h"
#include "render/GglRenderTraversal.h"

RT_IMPLEMENT_TYPE(GTextureMatrixStack, GStackableAttribute)
RT_IMPLEMENT_TYPE(GglTextureMatrixStack, GTextureMatrixStack)

GTextureMatrixStack* GTextureMatrixStack::Current(GTraversal& t)
{
    return static_cast<GTextureMatrixStack*>(t.GetAttribute(attrId));
}

GTextureMatrixStack* GTextureMatrixStack::Push(GTraversal& t, const Matrix& local)
{
    GTextureMatrixStack* current = Current(t);
    if (!current)
        return nullptr;
    // An element without a previous one is never changed in place, so a base keeps its matrix for
    // later pushes.
    if (current->level == t.level && current->previous) {
        Matrix combined;
        Multiply(local, current->matrix, combined);
        current->matrix = combined;
        current->Set(t);
        return current;
    }
    auto* e = static_cast<GTextureMatrixStack*>(current->NewInstance());
    // NewInstance resets the unit to 0, so the current unit has to be carried over before the
    // push.
    if (current->IsA(GglTextureMatrixStack::info))
        static_cast<GglTextureMatrixStack*>(e)->unit =
            static_cast<GglTextureMatrixStack*>(current)->unit;
    // Reset leaves a pooled element's old matrix in place; this product overwrites it before Push
    // can make it current.
    Multiply(local, current->matrix, e->matrix);
    return t.Push(e) ? e : nullptr;
}

void GglTextureMatrixStack::Set(GTraversal& t)
{
    if (!t.IsA(GglRenderTraversal::info))
        return;
    if (GglRenderState* rs = static_cast<GglRenderTraversal&>(t).renderState)
        if (rs->SetTexUnit(unit))
            rs->SetTextureMatrix(matrix);
}
