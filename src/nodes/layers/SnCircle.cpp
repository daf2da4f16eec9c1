/*
 * Builds a disc as one flat polygon whose vertices and texture coordinates are computed together.
 * BuildShell stores a shell in every case; for a negative radius both lists stay empty.
 */
#include "nodes/layers/SnCircle.h"

#include <cmath>

#include "base/GReporter.h"
#include "geometry/GShell.h"
#include "render/GTraversal.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnCircle, SnGeometryNode)

SnCircle::SnCircle()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("radius", radius, SnFieldKindExposedField);
}

int SnCircle::BuildShell(GTraversal& t)
{
    const float r = radius.getValue();
    std::vector<Point3<float>> points, texCoords;
    if (r < 0) {
        if (GReporter* reporter = GReporter::current)
            reporter->Warning("Circle: radius %g is negative; nothing is drawn", r);
    } else {
        // A tessellation of 16 gives 32 vertices and a step of 2π/31. Dividing by n - 1 puts the
        // last vertex on the first, and n is at least 2, so the divisor is never 0.
        const int n = t.tessellation > 0 ? 2 * t.tessellation : 32;
        const float step = static_cast<float>(2 * M_PI / (n - 1));
        // Scales -r..r to 0..1: with r = 2, k is 0.25 and x = 2 maps to 1. Radius 0 would divide
        // by zero, so k is 1 there and all texture coordinates become 0.
        const float k = r == 0 ? 1.0f : static_cast<float>(1.0 / (2.0 * r));
        for (int i = 0; i < n; ++i) {
            const float angle = static_cast<float>(i * step - M_PI / 2);
            const float x = static_cast<float>(std::cos(angle) * r);
            const float y = static_cast<float>(std::sin(angle) * r);
            points.emplace_back(x, y, 0);
            texCoords.emplace_back((r + x) * k, (r + y) * k, 0);
        }
    }
    Ref<GShell> shell(flatPolygon(points, texCoords));
    SetShell(shell.get());
    return 1;
}
