/*
 * Turns a 2D profile and a 3D spine into an indexed shell. BuildShell checks the sizes, gives each
 * spine point a frame of three axes, places one ring of profile points in each frame, joins
 * neighbouring rings with quads, adds the caps and hands the result to SetShell. The helpers
 * before it work out the axes. The render pass depends on what BuildShell leaves behind: a shell,
 * or the failedBuild mark, which stops further attempts until OnFieldChanged clears it.
 */
#include "nodes/shape/SnExtrusion.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/GReporter.h"
#include "base/math/Quaternation.h"
#include "base/math/Rotation.h"
#include "geometry/GFaceList.h"
#include "geometry/GShellI.h"
#include "geometry/PrimitiveBuilders.h"
#include "nodes/shape/BuildIndexedShell.h"
#include "nodes/shape/SnElevationGrid.h"
#include "render/GBBoxTraversal.h"
#include "render/GNode.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnExtrusion, SnGeometryNode)

SnExtrusion::SnExtrusion()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    // Five points, the last repeating the first, make a closed profile. The defaults go in before
    // the fields are registered; SnFontStyle fills two lists afterwards because their registered
    // defaults must stay empty.
    const Point2d<float> square[] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}, {1, 1}};
    for (const Point2d<float>& p : square)
        crossSection.editValues().Append(p);
    scale.editValues().Append(Point2d<float>(1, 1));
    spine.editValues().Append(Point3<float>(0, 0, 0));
    spine.editValues().Append(Point3<float>(0, 1, 0));

    r.field("set_crossSection", crossSection, SnFieldKindEventIn, kVrml97Field);
    r.field("set_orientation", orientation, SnFieldKindEventIn, kVrml97Field);
    r.field("set_scale", scale, SnFieldKindEventIn, kVrml97Field);
    r.field("set_spine", spine, SnFieldKindEventIn, kVrml97Field);
    r.field("beginCap", beginCap, SnFieldKindField, kVrml97Field);
    r.field("ccw", ccw, SnFieldKindField, kVrml97Field);
    r.field("convex", convex, SnFieldKindField, kVrml97Field);
    r.field("creaseAngle", creaseAngle, SnFieldKindField, kVrml97Field);
    r.field("crossSection", crossSection, SnFieldKindField, kVrml97Field);
    r.field("endCap", endCap, SnFieldKindField, kVrml97Field);
    r.field("orientation", orientation, SnFieldKindField, kVrml97Field);
    r.field("scale", scale, SnFieldKindField, kVrml97Field);
    r.field("solid", solid, SnFieldKindField, kVrml97Field);
    r.field("spine", spine, SnFieldKindField, kVrml97Field);
    addMetadataField(r);
    r.field("useTransparentQuality", useTransparentQuality, SnFieldKindExposedField);
    markBuiltIn();
}

namespace {

using Vec = Point3<float>;

float dot(const Vec& a, const Vec& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

bool isZero(const Vec& v)
{
    return v.x == 0 && v.y == 0 && v.z == 0;
}

// A zero vector comes back unchanged rather than divided by zero, so callers can still test the
// result with isZero.
Vec normalised(const Vec& v)
{
    const float length = std::sqrt(dot(v, v));
    return length > 0 ? v * (1 / length) : v;
}

// The spine direction of every point; zero directions borrow the nearest earlier non-zero one,
// leading ones the first that follows.
std::vector<Vec> spineDirections(const std::vector<Vec>& s, bool closed)
{
    // At least 2 points are needed, since s[1] and s[n - 2] are read for the ends; BuildShell has
    // checked that.
    const int n = (int)s.size();
    std::vector<Vec> y(n);
    for (int i = 0; i < n; ++i) {
        // An inner point takes the line between its neighbours: (0, 0, 0), (1, 0, 0), (1, 1, 0)
        // gives (1, 1, 0) in the middle. On a closed spine both ends use the points either side of
        // the seam, so the first and last rings face the same way.
        if (i == 0)
            y[i] = closed ? s[1] - s[n - 2] : s[1] - s[0];
        else if (i == n - 1)
            y[i] = closed ? s[1] - s[n - 2] : s[n - 1] - s[n - 2];
        else
            y[i] = s[i + 1] - s[i - 1];
    }
    int firstNonZero = -1;
    for (int i = 0; i < n && firstNonZero < 0; ++i)
        if (!isZero(y[i]))
            firstNonZero = i;
    if (firstNonZero < 0)
        return y;
    for (int i = 0; i < firstNonZero; ++i)
        y[i] = y[firstNonZero];
    for (int i = firstNonZero + 1; i < n; ++i)
        if (isZero(y[i]))
            y[i] = y[i - 1];
    return y;
}

// The reference Z for a spine whose points give none: (0, 0, 1) turned as the first spine
// direction is turned from +Y.
Vec rotatedReference(const Vec& firstY)
{
    const Vec y = normalised(firstY);
    // Rounding can push a unit vector's component just past 1, where acos has no answer, hence the
    // clamp.
    const double theta = std::acos(std::max(-1.0f, std::min(1.0f, y.y)));
    // This is +Y crossed with the direction. A spine along +Z gives the axis (1, 0, 0), and the
    // quarter turn about it takes the reference to (0, -1, 0).
    Vec axis = normalised(Vec(y.z, 0, -y.x));
    if (theta <= 0)
        axis = Vec(0, 0, 1);
    if (isZero(axis))
        return Vec(0, 0, 1);  // no turn about a null axis
    const double angle = y.y < 0 ? 3.1415 - theta : theta;
    Quaternation q;
    q.SetAxisRotation(axis.x, axis.y, axis.z, angle);
    Matrix m;
    QuaternationToMatrix(q, m);
    m.kind = MK_ROTATION;
    return m * Vec(0, 0, 1);
}

// The axes are the rows, so a profile point (c.x, 0, c.y) ends up c.x along x plus c.y along z.
Matrix frameMatrix(const Vec& x, const Vec& y, const Vec& z)
{
    Matrix m;
    const Vec rows[3] = {x, y, z};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m.m[r][c] = rows[r][c];
    m.kind = MK_ROTATION;
    return m;
}

}  // namespace

// Both size failures still answer 1, so a caller must look at the shell, not the answer, to know
// whether there is anything to draw.
int SnExtrusion::BuildShell(GTraversal& t)
{
    // A build that failed is not tried (or reported) again until a field changes.
    if (failedBuild)
        return 1;
    const int n = spine.getNum();
    const int m = crossSection.getNum();
    if (n < 2 || m < 1) {
        if (GReporter* reporter = t.getReporter())
            reporter->Error("Extrusion with less than 2 spine points or less than 1 cross section "
                            "point is not allowed");
        SetShell(nullptr);
        failedBuild = true;
        return 1;
    }
    // Sizes are products of two counts from the file: checked in 64 bits before anything is
    // allocated, against the limit the elevation grid keeps too.
    const int64_t ringPoints = int64_t(n) * m;
    // The extra 2 * m leaves room for both caps' texture coordinates, whether or not caps are
    // built: 3 spine and 5 profile points count as 15 + 10 = 25.
    if (ringPoints + 2 * int64_t(m) > SnElevationGrid::maxGridVertices) {
        if (GReporter* reporter = t.getReporter())
            reporter->Error("Extrusion of %d spine and %d cross section points is too large "
                            "(more than %lld vertices)",
                            n, m, static_cast<long long>(SnElevationGrid::maxGridVertices));
        SetShell(nullptr);
        failedBuild = true;
        return 1;
    }
    const std::vector<Vec> s(spine.getValues(), spine.getValues() + n);
    const Vec& first = s[0];
    const Vec& last = s[n - 1];
    // The ends need only agree within 9e-6 on each axis. Two points never count as closed, and a
    // closed spine gets no caps because it has no open ends.
    const bool closed = n != 2 && std::fabs(first.x - last.x) <= 9e-6f &&
        std::fabs(first.y - last.y) <= 9e-6f && std::fabs(first.z - last.z) <= 9e-6f;
    const bool withBegin = !closed && beginCap.getValue();
    const bool withEnd = !closed && endCap.getValue();

    const std::vector<Vec> ys = spineDirections(s, closed);
    bool anyY = false;
    for (const Vec& y : ys)
        anyY = anyY || !isZero(y);
    // One reference Z serves all the rings. It is the normal of the corner at the seam of a closed
    // spine, or at s[1] of an open one; a straight start gives a zero cross product and falls back
    // to rotatedReference.
    Vec reference;
    if (closed)
        reference = (s[1] - s[0]).Cross(s[n - 2] - s[0]);
    else if (n >= 3)
        reference = (s[2] - s[1]).Cross(s[0] - s[1]);
    if (n == 2 || (isZero(reference) && anyY))
        reference = rotatedReference(ys[0]);

    // The rings: every profile point placed in the frame of every spine point.
    PointArray vertices;
    vertices.Resize(n * m);
    Vec previousX;
    for (int i = 0; i < n; ++i) {
        const Vec y = normalised(ys[i]);
        // The default spine has y = (0, 1, 0) and reference (0, 0, 1), which gives x = (1, 0, 0)
        // and z = (0, 0, 1).
        Vec x = normalised(y.Cross(reference));
        // An x axis that swings away from the previous ring's is negated, so that the side walls
        // do not cross over between the two. This must come before z is computed, because z
        // follows x.
        if (i > 0 && double(dot(x, previousX)) < 9e-6)
            x = x * -1.0f;
        previousX = x;
        const Vec z = normalised(x.Cross(y));
        // The order matters: the profile is scaled in its own plane, then turned, then laid on the
        // ring's axes, and moved to the spine point last.
        Matrix frame = IdentityMatrix();
        if (scale.getNum() > 0) {
            // When the list is shorter than the spine its last entry is reused: with 2 scales and
            // 5 spine points, rings 1 to 4 all take the second. The same holds for orientation.
            const Point2d<float>& k = scale[std::min(i, scale.getNum() - 1)];
            frame *= ScaleMatrix(k.x, 1, k.y);
        }
        if (orientation.getNum() > 0) {
            const Rotation& r = orientation[std::min(i, orientation.getNum() - 1)];
            frame *= RotationAxisMatrix(Vec(r.x, r.y, r.z), r.angle);
        }
        frame *= frameMatrix(x, y, z);
        frame *= TranslationMatrix(s[i]);
        for (int j = 0; j < m; ++j) {
            const Point2d<float>& c = crossSection[j];
            vertices[i * m + j] = frame * Vec(c.x, 0, c.y);
        }
    }

    // Where a closed profile or spine brings its last ring or column back onto the first, the
    // corners share the first's position, so that the crease angle decides the seam as it does
    // every other edge; texture coordinates keep their own entries.
    std::vector<int32_t> position(size_t(n) * size_t(m));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j) {
            const int k = i * m + j;
            // Taking position of the ring's first point, not its plain index, lets a profile seam
            // and a spine seam chain to one vertex. The default square has m = 5, so point 4 maps
            // to 0 and point 9 to 5.
            int32_t p = k;
            if (j == m - 1 && m > 2 && vertices[k] == vertices[i * m])
                p = position[size_t(i) * m];
            else if (i == n - 1 && vertices[k] == vertices[j])
                p = position[size_t(j)];
            position[size_t(k)] = p;
        }

    // Side texture coordinates accumulate their steps.
    const bool profileClosed = m > 2 && crossSection[0] == crossSection[m - 1];
    const int capCorners = profileClosed ? m - 1 : m;
    const int capCoordCount = (withBegin ? capCorners : 0) + (withEnd ? capCorners : 0);
    PointArray texCoords;
    texCoords.Resize(n * m + capCoordCount);
    // A one-point profile would divide by zero here. The spine needs no such guard, as n is at
    // least 2.
    const float du = m > 1 ? 1.0f / float(m - 1) : 1.0f;
    const float dv = 1.0f / float(n - 1);
    float v = 0;
    for (int i = 0; i < n; ++i, v += dv) {
        float u = 0;
        for (int j = 0; j < m; ++j, u += du)
            texCoords[i * m + j] = Vec(u, v, 0);
    }

    IntArray coordIndex, texCoordIndex;
    // Both lists grow together, so entry k of one always belongs to entry k of the other; -1 ends
    // a face in both.
    const auto corner = [&](int32_t point, int32_t coord) {
        coordIndex.Append(point);
        texCoordIndex.Append(coord);
    };
    const auto endFace = [&]() { corner(-1, -1); };
    for (int i = 0; i + 1 < n; ++i)
        for (int j = 0; j + 1 < m; ++j) {
            const int a = i * m + j;
            // With m = 5 the first quad is 0, 1, 6, 5. The quad at j = 3 has texture entries 3, 4,
            // 9, 8 but vertices 3, 0, 5, 8, because the seam is shared.
            for (const int k : {a, a + 1, a + m + 1, a + m})
                corner(position[size_t(k)], k);
            endFace();
        }

    // Caps map the cross-section's box into the unit square and have texture coordinates of
    // their own.
    PointArray capCoords;
    PointArray profile;
    crossSection.getPoint(profile);
    BBox3<float> profileBox;
    for (int j = 0; j < m; ++j)
        profileBox.Extend(profile[j]);
    ComputeBoxParams(profileBox, profile, capCoords);
    int next = n * m;
    if (withBegin) {
        for (int j = 0; j < capCorners; ++j)
            texCoords[next + j] = capCoords[j];
        // The begin cap runs backwards, opposite to the end cap, so that the two face away from
        // each other. For the default square it is 3, 2, 1, 0 with texture entries 13 down to 10;
        // the end cap is 5 to 8 with 14 to 17.
        for (int j = capCorners - 1; j >= 0; --j)
            corner(position[size_t(j)], next + j);
        endFace();
        next += capCorners;
    }
    if (withEnd) {
        const int ring = (n - 1) * m;
        for (int j = 0; j < capCorners; ++j) {
            texCoords[next + j] = capCoords[j];
            corner(position[size_t(ring + j)], next + j);
        }
        endFace();
        next += capCorners;
    }

    // Smooth where neighbouring faces meet within the crease angle, sharp elsewhere; below the
    // smallest angle every face is flat.
    const bool flat = creaseAngle.getValue() < 0.0001f;
    auto* shell = new GShellI;
    shell->SetV(vertices);
    const IntArray none;
    BuildIndexedShell(shell, flat, false, false, false, ccw.getValue(), !flat,
                      creaseAngle.getValue(), coordIndex, none, none, texCoordIndex,
                      t.getReporter());
    shell->SetVP(0, texCoords, 2);
    shell->UpdateActions();
    if (flat)
        shell->flags |= GShell::NoVertexNormalsFlag;
    // A cap of a concave profile cannot be drawn as one convex polygon, so it is cut into
    // triangles before the shell is installed.
    if (!convex.getValue())
        shell->Triangulate();
    SetShell(shell);
    return 1;
}

int SnExtrusion::Do(GBBoxTraversal& t)
{
    if (getShell())
        return SnGeometryNode::Do(t);
    // This covers the spine points alone, without the width of the cross-section, so the box can
    // change once a shell exists.
    BBox3<float> box;
    if (!spine.getBBox(box) || box.IsEmpty())
        return 0;
    addLocalBox(t, box);
    return 0;
}

int SnExtrusion::Do(GglRenderTraversal& t)
{
    if (failedBuild)
        return GDO_NOTHING;
    RenderRoadOptions options;
    options.occlusion = true;
    return RenderRoad(t, options);
}

int SnExtrusion::OnFieldChanged(SnField* field)
{
    // Cleared for every field, even one whose change lets the base class keep its shell.
    failedBuild = false;
    return SnGeometryNode::OnFieldChanged(field);
}
