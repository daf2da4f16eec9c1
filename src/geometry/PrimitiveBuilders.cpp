/*
 * Builds shells for boxes, cylinders, cones, spheres and sky domes, and derives texture
 * coordinates from a bounding box. Each builder fills positions, texture coordinates, corner
 * tuples and a face list, then hands them to the shell. A face is a corner count followed by that
 * many tuple indices, and a tuple names its position, normal, colour and texture coordinate
 * separately. Round shapes therefore carry an extra seam column, which lies on column 0 but has
 * texture coordinates of its own.
 */
#include "geometry/PrimitiveBuilders.h"

#include <algorithm>
#include <cmath>
#include <vector>

typedef Point3<float> P3;

// Each row is a corner count and four position indices. Bit 0 of an index selects the far x side,
// bit 1 the far y, bit 2 the far z, matching 4k + 2j + i in NewBox: corner 5 is far x, near y, far
// z.
int32_t const primitive_cube_connectivity[6][5] = {
    {4, 0, 2, 3, 1},  // back (-z)
    {4, 1, 3, 7, 5},  // right (+x)
    {4, 5, 7, 6, 4},  // front (+z)
    {4, 4, 6, 2, 0},  // left (-x)
    {4, 7, 3, 2, 6},  // top (+y)
    {4, 1, 5, 4, 0},  // bottom (-y)
};

uint32_t const primitive_cube_flags = 3;

namespace {

// A null shell makes a new one, which the caller receives only through the builder's return value.
GShellI* Target(GShellI* shell)
{
    return shell ? shell : new GShellI;
}

// Anything below 1 means the default of 12; larger requests are capped. The builders divide by
// this result.
int Segments(int segments)
{
    if (segments < 1)
        return 12;
    return std::min(segments, int(PrimitiveMaxSegments));
}

// Stores the built arrays; tuples go in before the faces so that the faces'
// tuple indices are in range when the list is checked.
void Store(GShellI& s, std::vector<P3> const& positions, int normalCount, P3 const* normals,
           std::vector<P3> const& texCoords, std::vector<GVertexI> const& tuples,
           std::vector<int> const& faces)
{
    // A null normals pointer passes on just the slot count, as the box, cylinder and cone do.
    s.SetV(int(positions.size()), positions.data());
    s.SetVN(normalCount, normals, 0);
    s.SetVP(0, int(texCoords.size()), texCoords.data(), 2);
    s.SetVertices(int(tuples.size()), tuples.data());
    s.SetFaceList(int(faces.size()), faces.data());
}

// The ring of a cone or cylinder: N columns from the back (-z), clockwise
// seen from above; column N-1 repeats column 0 (the texture seam).
struct Ring {
    int N;
    std::vector<P3> points;  // y = 0
    std::vector<P3> cap;     // cap texture coordinates (s, t, 0)

    Ring(float cx, float cz, float radius, int segments) : N(Segments(segments) + 1)
    {
        float step = float(2.0 * M_PI / double(N - 1));
        // Starting at -pi / 2 puts column 0 at -z. Four segments give N = 5, with columns at -z,
        // +x, +z, -x and -z again.
        for (int i = 0; i < N - 1; ++i) {
            float theta = float(double(step * float(i)) - M_PI / 2);
            points.push_back(P3(float(cx + radius * std::cos(double(theta))), 0,
                                float(cz + radius * std::sin(double(theta)))));
        }
        // Copied rather than computed, so that rounding cannot open a gap at the seam.
        points.push_back(points[0]);
        // Maps the circle's bounding square to 0..1, with the centre at 0.5. A zero radius takes a
        // factor of 1 instead of dividing by zero, and every cap coordinate becomes 0.
        float k = radius == 0 ? 1.0f : 1.0f / (2.0f * radius);
        for (P3 const& p : points)
            cap.push_back(P3((radius + p.x - cx) * k, (radius + p.z - cz) * k, 0));
    }
};

// Joins column j - 1 to column j for N - 1 quads. Callers must lay out their tuples so that the
// side's bottom row starts at N and its top row at 2N. With N = 5, the first quad is 6, 5, 10, 11.
void SideQuads(std::vector<int>& faces, int N)
{
    for (int j = 1; j < N; ++j)
        faces.insert(faces.end(), {4, N + j, N + j - 1, 2 * N + j - 1, 2 * N + j});
}

}  // namespace

GShellI* NewBox(float x0, float y0, float z0, float dx, float dy, float dz, GShellI* shell)
{
    // Eight positions serve 24 tuples, so each face has normal slots of its own while corners stay
    // shared.
    GShellI* s = Target(shell);
    std::vector<P3> positions(8);
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i)
                positions[size_t(4 * k + 2 * j + i)] =
                    P3(x0 + float(i) * dx, y0 + float(j) * dy, z0 + float(k) * dz);
    std::vector<P3> texCoords = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};
    std::vector<GVertexI> tuples;
    std::vector<int> faces;
    for (int face = 0; face < 6; ++face) {
        int32_t const* row = primitive_cube_connectivity[face];
        faces.push_back(row[0]);
        for (int c = 0; c < 4; ++c) {
            int t = 4 * face + c;
            // Normals are numbered per face corner, colours per box corner, and the four texture
            // coordinates repeat on every face. Face 2, corner 1 is tuple 9: position 5, normal 9,
            // colour 5, texture coordinate 1.
            tuples.push_back(GVertexI {row[c + 1], t, row[c + 1], c});
            faces.push_back(t);
        }
    }
    // Face-normal places before the faces, so that the face change marks them stale.
    s->SetFN(6, nullptr, 0);
    Store(*s, positions, 24, nullptr, texCoords, tuples, faces);
    s->flags |= primitive_cube_flags;
    return s;
}

// Bits of parts choose what is drawn: 1 the side, 2 the top cap, 4 the bottom cap. All four tuple
// groups are stored whichever bits are set, so the indices do not shift.
GShellI* NewCylinderVrml(float cx, float cy, float cz, float radius, float height, int segments,
                         int parts, P3*, GShellI* shell)
{
    GShellI* s = Target(shell);
    Ring ring(cx, cz, radius, segments);
    int N = ring.N;
    float bottom = cy - height / 2, top = cy + height / 2;
    std::vector<P3> positions;
    for (float y : {bottom, top})
        for (P3 p : ring.points)
            positions.push_back(P3(p.x, y, p.z));
    std::vector<P3> texCoords(size_t(4 * N));
    for (int i = 0; i < N; ++i) {
        // Runs from 1 at column 0 down to 0 at the seam column; with N = 5, column 1 gets 0.75.
        float side = 1.0f - (1.0f / float(N - 1)) * float(i);
        P3 const& c = ring.cap[size_t(i)];
        texCoords[size_t(i)] = P3(side, 0, 0);
        texCoords[size_t(N + i)] = P3(side, 1, 0);
        texCoords[size_t(2 * N + i)] = c;
        // The top cap mirrors the bottom cap's second coordinate.
        texCoords[size_t(3 * N + i)] = P3(c.x, 1 - c.y, 0);
    }
    // Bottom cap, side bottom, side top, top cap; normal = colour = own index.
    int const vertexBase[4] = {0, 0, N, N};
    int const texBase[4] = {2 * N, 0, N, 3 * N};
    std::vector<GVertexI> tuples;
    for (int g = 0; g < 4; ++g) {
        for (int i = 0; i < N; ++i) {
            // With N = 5, group 2, column 1 is tuple 11: position 6 on the top ring, normal and
            // colour 11, texture coordinate 6.
            int t = g * N + i;
            tuples.push_back(GVertexI {vertexBase[g] + i, t, t, texBase[g] + i});
        }
        // The seam column shares the first column's position and normal slot.
        GVertexI& last = tuples[size_t(g * N + N - 1)];
        GVertexI const& first = tuples[size_t(g * N)];
        // The texture coordinate is left alone: sharing it too would make the last quad run back
        // across the whole texture.
        last.vertex = first.vertex;
        last.normal = first.normal;
    }
    std::vector<int> faces;
    // Enough for everything: 5(N - 1) entries for the side and N + 1 for each cap.
    faces.reserve(size_t(7 * N + 2));
    // A zero height or radius would give side quads without area, so they are left out; the caps
    // do not depend on this test.
    if ((parts & 0x1) && height != 0 && radius != 0)
        SideQuads(faces, N);
    if (parts & 0x2) {
        faces.push_back(N);
        // Walks the ring backwards, unlike the bottom cap, so that both caps face outwards.
        for (int i = 4 * N - 1; i >= 3 * N; --i)
            faces.push_back(i);
    }
    if (parts & 0x4) {
        faces.push_back(N);
        for (int i = 0; i < N; ++i)
            faces.push_back(i);
    }
    Store(*s, positions, 4 * N, nullptr, texCoords, tuples, faces);
    s->flags |= GShell::ConvexFlag;
    s->UpdateActions();
    return s;
}

// Here bit 2 of parts is the bottom cap, not the top one as in NewCylinderVrml; bit 1 is still the
// side.
GShellI* NewConeVrml(float cx, float cy, float cz, float bottomRadius, float height, int segments,
                     int parts, P3*, GShellI* shell)
{
    GShellI* s = Target(shell);
    Ring ring(cx, cz, bottomRadius, segments);
    int N = ring.N;
    std::vector<P3> positions;
    for (P3 p : ring.points)
        positions.push_back(P3(p.x, cy - height / 2, p.z));
    // The apex follows the ring's N points, so its position index is N.
    positions.push_back(P3(cx, cy + height / 2, cz));
    std::vector<P3> texCoords(size_t(3 * N));
    for (int i = 0; i < N; ++i) {
        float side = 1.0f - float(i) / float(N - 1);
        texCoords[size_t(i)] = P3(side, 0, 0);
        texCoords[size_t(N + i)] = P3(side, 1, 0);
        texCoords[size_t(2 * N + i)] = ring.cap[size_t(i)];
    }
    // Bottom cap, side bottom, side top (all at the apex). The seam keeps
    // its own normal slots, so the shading shows it.
    std::vector<GVertexI> tuples;
    for (int i = 0; i < N; ++i)
        tuples.push_back(GVertexI {i, i, i, 2 * N + i});
    for (int i = 0; i < N; ++i)
        tuples.push_back(GVertexI {i, N + i, N + i, i});
    // Each column has its own apex tuple, all naming position N. SideQuads can then be used
    // unchanged: its quads merely have a top edge of zero length, and each keeps its own texture
    // coordinates.
    for (int i = 0; i < N; ++i)
        tuples.push_back(GVertexI {N, 2 * N + i, 2 * N + i, N + i});
    std::vector<int> faces;
    faces.reserve(size_t(7 * N + 2));
    if ((parts & 0x1) && height != 0 && bottomRadius != 0)
        SideQuads(faces, N);
    if (parts & 0x2) {
        faces.push_back(N);
        for (int i = 0; i < N; ++i)
            faces.push_back(i);
    }
    Store(*s, positions, 3 * N, nullptr, texCoords, tuples, faces);
    s->flags |= GShell::ConvexFlag;
    s->UpdateActions();
    return s;
}

GShellI* NewSphereVrml(float cx, float cy, float cz, float radius, int segments, int rings, P3*,
                       GShellI* shell)
{
    GShellI* s = Target(shell);
    segments = Segments(segments);
    // Without a ring count there is one ring per two segments: the default 12 segments give 6
    // rings.
    if (rings < 1)
        rings = segments / 2;
    rings = std::min(rings, int(PrimitiveMaxSegments));
    // Vertices are stored column by column, L to a column, so k + 1 is the next one up and k + L
    // the same height in the next column.
    int M = segments + 1, L = rings + 1, V = M * L;
    float stepTheta = float(2.0 * M_PI / double(M - 1));
    float stepPhi = float(M_PI / double(rings));
    float stepS = 1.0f / float(M - 1), stepT = 1.0f / float(rings);
    std::vector<P3> positions(static_cast<size_t>(V)), normals(static_cast<size_t>(V)),
        texCoords(static_cast<size_t>(V));
    std::vector<GVertexI> tuples(static_cast<size_t>(V));
    for (int a = 0; a < M; ++a) {
        float theta = stepTheta * float(a) - float(M_PI / 2);
        for (int b = 0; b < L; ++b) {
            int k = a * L + b;
            // Angles go from pi down to 0, so b = 0 is the bottom pole and b = rings the top.
            float phi = float(M_PI - double(stepPhi * float(b)));
            P3 d(std::cos(theta) * std::sin(phi), std::cos(phi), std::sin(theta) * std::sin(phi));
            // The normal comes from the direction before scaling, so it does not depend on the
            // radius.
            P3 n = d;
            if (n.Length() != 0)
                n.Normalize();
            normals[size_t(k)] = n;
            positions[size_t(k)] = P3(cx + radius * d.x, cy + radius * d.y, cz + radius * d.z);
            texCoords[size_t(k)] = P3(1 - stepS * float(a), stepT * float(b), 0);
            tuples[size_t(k)] = GVertexI {k, k, k, k};
        }
    }
    // The poles share one position and normal per pole; the seam column
    // shares those of column 0.
    auto share = [&](int to, int from) {
        tuples[size_t(to)].vertex = tuples[size_t(from)].vertex;
        tuples[size_t(to)].normal = tuples[size_t(from)].normal;
    };
    // Only tuples are redirected; the duplicate positions stay in the array, unused. With 4
    // segments and 2 rings, L is 3: tuples 3 and 5 take positions 0 and 2, and seam tuple 13 takes
    // position 1.
    for (int a = 0; a < M; ++a) {
        share(a * L, 0);
        share(a * L + rings, rings);
    }
    for (int b = 0; b < L; ++b)
        share((M - 1) * L + b, b);
    std::vector<int> faces;
    faces.reserve(size_t(5 * (M - 1) * rings));
    for (int a = 0; a + 1 < M; ++a)
        for (int b = 0; b < rings; ++b) {
            int k = a * L + b;
            // Upper edge first, then back along the lower one, which faces the quad outwards. At
            // the poles two of the four corners share a position.
            faces.insert(faces.end(), {4, k + 1, k + L + 1, k + L, k});
        }
    Store(*s, positions, V, normals.data(), texCoords, tuples, faces);
    s->flags |= GShell::ConvexFlag;
    // Must come before the normals bit is cleared below, so that this call cannot set it again.
    s->UpdateActions();
    // The analytic normals stay.
    s->action_flags &= ~GShell::ActionVertexNormals;
    return s;
}

// Builds a dome of angleCount bands seen from inside. Angles are in radians, measured from the top
// when sky is non-zero and from the bottom otherwise; row 0 is the pole itself, which angles does
// not list.
GShellI* NewSkySphere(int sky, float cx, float cy, float cz, float radius, int segments,
                      int angleCount, float const* angles, int colorCount, PointArray const& colors,
                      GShellI* shell)
{
    // All checks come before Target, so a null return leaves no new shell behind and a given one
    // untouched.
    colorCount = std::min(colorCount, colors.getLength());
    if (angleCount < 1 || !angles || colorCount < 1)
        return nullptr;
    GShellI* s = Target(shell);
    segments = Segments(segments);
    const int S = segments + 1, L = angleCount + 1, V = S * L;
    std::vector<P3> positions(static_cast<size_t>(V)), normals(static_cast<size_t>(V)),
        texCoords(static_cast<size_t>(V));
    std::vector<GVertexI> tuples(static_cast<size_t>(V));
    for (int k = 0; k < S; ++k) {
        const double a = double(k) * 2 * M_PI / double(segments) - double(float(M_PI / 2));
        for (int j = 0; j < L; ++j) {
            double b = j == 0 ? 0.0 : double(angles[j - 1]);
            if (!sky)
                b = M_PI - b;
            const int v = k * L + j;
            const P3 d(float(std::cos(a) * std::sin(b)), float(std::cos(b)),
                       float(std::sin(a) * std::sin(b)));
            P3 n = d;
            if (n.Length() != 0)
                n.Normalize();
            positions[size_t(v)] = P3(cx + radius * d.x, cy + radius * d.y, cz + radius * d.z);
            normals[size_t(v)] = n;
            texCoords[size_t(v)] = P3(1 - float(k) / float(segments), float(j) / float(L - 1), 0);
            // Rows beyond the last colour repeat it: with 3 colours and 4 angles, rows 0 to 4 use
            // colours 0, 1, 2, 2, 2.
            tuples[size_t(v)] = GVertexI {v, v, std::min(j, colorCount - 1), v};
        }
    }
    std::vector<int> faces;
    faces.reserve(size_t(5 * segments * angleCount));
    for (int k = 0; k < segments; ++k)
        for (int j = 0; j < angleCount; ++j) {
            const int v = k * L + j;  // (k, j); (k + 1, j) is v + L
            // Row j + 1 lies below row j in a sky but above it in a ground, so the corner order
            // differs to keep both facing inwards.
            if (sky)
                faces.insert(faces.end(), {4, v + 1, v + L + 1, v + L, v});
            else
                faces.insert(faces.end(), {4, v + 1, v, v + L, v + L + 1});
        }
    // Store takes no colours, so its steps are repeated here with the colours set before the
    // tuples that index them.
    s->SetV(int(positions.size()), positions.data());
    s->SetVN(int(normals.size()), normals.data(), 0);
    s->SetVP(0, int(texCoords.size()), texCoords.data(), 2);
    s->SetVC(colorCount, colors.getData());
    s->SetVertices(int(tuples.size()), tuples.data());
    s->SetFaceList(int(faces.size()), faces.data());
    s->UpdateActions();
    // The given normals stay.
    s->action_flags &= ~GShell::ActionVertexNormals;
    return s;
}

namespace {

// The axes of the largest and second largest extent (ties prefer x, then y)
// and the scale that maps the largest extent to 1.
struct BoxMapping {
    // Axis numbers, 0 to 2, for the first and second texture coordinate. Extents of 2, 6, 4 give S
    // = 1, T = 2 and scale 1/6.
    int S, T;
    float scale;
    P3 min;

    explicit BoxMapping(BBox3<float> const& box) : min(box.min)
    {
        P3 e = box.max - box.min;
        if (e.x >= e.y) {
            if (e.x >= e.z) {
                S = 0;
                T = e.y >= e.z ? 1 : 2;
            } else {
                S = 2;
                T = 0;
            }
        } else if (e.y >= e.z) {
            S = 1;
            T = e.x >= e.z ? 0 : 2;
        } else {
            S = 2;
            T = 1;
        }
        float size = e[S];
        // A box without extent uses 1, which avoids a division by zero.
        if (size == 0)
            size = 1;
        scale = 1 / size;
    }

    P3 operator()(P3 const& p) const
    {
        // Both axes share one scale, which keeps proportions: in the 2, 6, 4 box the second
        // coordinate reaches only 4/6.
        return P3((p[S] - min[S]) * scale, (p[T] - min[T]) * scale, 0);
    }
};

}  // namespace

void ComputeBoxParams(BBox3<float> const& box, PointArray const& points, PointArray& texCoords)
{
    BoxMapping map(box);
    int n = points.getLength();
    // Grows the array when needed but never shrinks it; entries past n keep their values.
    if (texCoords.getLength() < n)
        texCoords.Resize(n, true);
    for (int i = 0; i < n; ++i)
        texCoords[i] = map(points[i]);
}

// Writes through each tuple's texture coordinate slot and never resizes, so an empty array stays
// empty. When several tuples name one slot, the last of them decides its value.
void ComputeBoxParams(BBox3<float> const& box, Array<GVertexI> const& tuples,
                      PointArray const& points, PointArray& texCoords)
{
    if (tuples.getLength() == 0 || texCoords.getLength() == 0)
        return;
    BoxMapping map(box);
    for (int i = 0; i < tuples.getLength(); ++i) {
        GVertexI const& t = tuples[i];
        // Tuples that name a missing position or coordinate slot are skipped.
        if (t.vertex < 0 || t.vertex >= points.getLength() || t.texCoord < 0 ||
            t.texCoord >= texCoords.getLength())
            continue;
        texCoords[t.texCoord] = map(points[t.vertex]);
    }
}
