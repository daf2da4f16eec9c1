#include "nodes/shape/SnPrimitiveGeometry.h"

#include <cmath>

#include "geometry/GShellI.h"
#include "render/GBBoxTraversal.h"
#include "render/GTraversal.h"
#include "scenegraph/SnFieldRegistration.h"

int SnPrimitiveGeometry::Do(GBBoxTraversal& t)
{
    addLocalBox(t, localBox());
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
    r.field("solid", solid, SnFieldKindExposedField, kX3dOnlyField);
    r.field("useTransparentQuality", useTransparentQuality, SnFieldKindExposedField);
    addMetadataField(r);
    markBuiltIn();
}

BBox3<float> SnPrimitiveGeometry::uprightBox(float radius, float height)
{
    const float r = std::fabs(radius);
    const float h = std::fabs(height) / 2;
    return BBox3<float>(Point3<float>(-r, -h, -r), Point3<float>(r, h, r));
}
