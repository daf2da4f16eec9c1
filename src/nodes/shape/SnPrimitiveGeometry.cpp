#include "nodes/shape/SnPrimitiveGeometry.h"

#include "geometry/GShellI.h"
#include "render/GBBoxStack.h"
#include "render/GBBoxTraversal.h"
#include "render/GMatrixStack.h"
#include "render/GTraversal.h"
#include "scenegraph/SnFieldRegistration.h"

int SnPrimitiveGeometry::Do(GBBoxTraversal& t)
{
    const BBox3<float> box = localBox();
    if (box.IsEmpty())
        return 1;
    const Matrix identity = IdentityMatrix();
    if (GBBoxStack* element = GBBoxStack::Current(t)) {
        ++element->count;
        element->box.Union(identity, box);
    }
    GMatrixStack* placed = GMatrixStack::Current(t);
    t.worldBox.Union(placed ? placed->transformation : identity, box);
    return 1;
}

bool SnPrimitiveGeometry::getBBox(BBox3<float>& box)
{
    box = localBox();
    return true;
}

int SnPrimitiveGeometry::BuildShell(GTraversal& t)
{
    // The indexed shell holds the tessellation; drawing wants it expanded, normals included.
    GShellI* indexed = tessellate(t.tessellation);
    SetShell(indexed);
    auto* plain = new GShell;
    indexed->GetVN();
    indexed->ComputeShell(plain, 1);
    SetShell(plain);
    return 1;
}

void SnPrimitiveGeometry::registerBaseFields(SnFieldRegistration& r)
{
    r.field("solid", solid, SnFieldKindExposedField, x3dOnlyField);
    r.field("useTransparentQuality", useTransparentQuality, SnFieldKindExposedField);
    addMetadataField(r);
    markBuiltIn();
}
