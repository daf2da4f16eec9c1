#include "nodes/shape/SnPrimitiveGeometry.h"

#include <cmath>

#include "geometry/GShellI.h"
#include "render/GBBoxTraversal.h"
#include "render/GTraversal.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldRegistration.h"

namespace {

// A negative dimension turns a box inside out on its axis: such a solid has no extent at all.
bool InsideOut(const BBox3<float>& box)
{
    return box.min.x > box.max.x || box.min.y > box.max.y || box.min.z > box.max.z;
}

}  // namespace

int SnPrimitiveGeometry::Do(GBBoxTraversal& t)
{
    const BBox3<float> box = localBox();
    if (!InsideOut(box))
        addLocalBox(t, box);
    return 1;
}

bool SnPrimitiveGeometry::getBBox(BBox3<float>& box)
{
    box = localBox();
    return true;
}

int SnPrimitiveGeometry::Do(GglRenderTraversal& t)
{
    return RenderRoad(t, RenderRoadOptions());
}

int SnPrimitiveGeometry::BuildShell(GTraversal& t)
{
    if (InsideOut(localBox())) {
        SetShell(nullptr);
        return 0;
    }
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
