/*
 * Computes texture coordinates for arrays of vertices by dot products, a polar angle, a
 * reflection, a light offset or a cube-face projection. No map resizes the output: the caller
 * sizes it first, and elements past the shortest array keep their old values. EmbossMap alone
 * reads the output before writing it, so s and t must already be there.
 */
#include "geometry/TexCoordMaps.h"

#include <algorithm>
#include <cmath>

namespace TexCoordMaps {

namespace {

typedef Point3<float> P3;

P3 Mirrored(const P3& n)
{
    return P3(-n.x, n.y, n.z);
}

P3 Unit(P3 v)
{
    const float length = v.Length();
    // A zero vector comes back unchanged, which avoids a division by zero.
    return length > 0 ? v * (1.0f / length) : v;
}

P3 Column(const Matrix& m, int j)
{
    return P3(m.m[0][j], m.m[1][j], m.m[2][j]);
}

int Count(const PointArray& a, const Coords& out)
{
    return std::min(a.getLength(), out.getLength());
}

int Count(const PointArray& a, const PointArray& b, const Coords& out)
{
    return std::min({a.getLength(), b.getLength(), out.getLength()});
}

template <class Map> void Sphere(const PointArray& normals, Coords& out, const Matrix& m, Map map)
{
    // Normalizing strips the matrix's scale, so a unit normal gives dot products from -1 to 1.
    const P3 c0 = Unit(Column(m, 0)), c1 = Unit(Column(m, 1));
    const int n = Count(normals, out);
    for (int i = 0; i < n; ++i) {
        const P3 normal = Mirrored(normals[i]);
        out[i].x = map(normal.Dot(c0));
        out[i].y = map(normal.Dot(c1));
    }
}

}  // namespace

void SphereMap(const PointArray& normals, Coords& out, const Matrix& m)
{
    Sphere(normals, out, m, [](float d) { return (d + 1) * 0.5f; });
}

void SphereMap_(const PointArray& normals, Coords& out, const Matrix& m)
{
    Sphere(normals, out, m, [](float d) { return d; });
}

void DotMap(const PointArray& normals, Coords& out, const Matrix& m, const float* p)
{
    // Each p value weights one matrix element before normalizing; p must hold six floats.
    const P3 d1 = Unit(P3(p[0] * m.m[0][0], p[1] * m.m[1][0], p[2] * m.m[2][0]));
    const P3 d2 = Unit(P3(p[3] * m.m[0][1], p[4] * m.m[1][1], p[5] * m.m[2][1]));
    const int n = Count(normals, out);
    for (int i = 0; i < n; ++i) {
        out[i].x = normals[i].Dot(d1);
        out[i].y = normals[i].Dot(d2);
    }
}

void CylinderMap(const PointArray& points, const PointArray& normals, Coords& out)
{
    constexpr float kOnAxis = 0.0001f;
    const int n = Count(points, normals, out);
    for (int i = 0; i < n; ++i) {
        const P3& p = points[i];
        const float rho = std::sqrt(p.x * p.x + p.y * p.y);
        out[i].z = rho;
        out[i].y = p.z + 0.5f;
        // On the axis the division by rho would be 0 / 0, so s is fixed there. Elsewhere -pi to pi
        // maps to 0 to 1: (1, 0) gives 0.5 and (0, 1) gives 0.75.
        if (std::fabs(rho) < kOnAxis)
            out[i].x = 0.5f;
        else
            out[i].x =
                float((std::atan2(double(p.y / rho), double(p.x / rho)) + M_PI) / (2 * M_PI));
    }
}

void SphereReflectMap(float factor, const PointArray& points, const PointArray& normals,
                      Coords& out, const P3& eye)
{
    const float k = factor == 0 ? 2.0f : 2.0f / factor;
    const int n = Count(points, normals, out);
    for (int i = 0; i < n; ++i) {
        const P3 normal = Mirrored(normals[i]);
        const P3 view = Unit(eye - points[i]);
        // Both terms grow with the square of the normal's length, so a non-unit normal changes the
        // result's length but not its direction.
        out[i] = normal * (k * normal.Dot(view)) - view * normal.Dot(normal);
    }
}

void EmbossMap(const PointArray& points, const PointArray& normals, Coords& out, const P3& light,
               float a, float b)
{
    const int n = Count(points, normals, out);
    for (int i = 0; i < n; ++i) {
        const P3& normal = normals[i];
        const float s = out[i].x, t = out[i].y;
        // With s and t both 0 the cross product is zero and the coordinate stays put.
        const P3 binormal = Unit(normal.Cross(P3(s, t, 0)));
        const P3 toLight = Unit(light - points[i]);
        out[i].x = s + a * toLight.Dot(binormal);
        out[i].y = t - b * toLight.Dot(binormal.Cross(normal));
    }
}

void BoxMap(const PointArray& points, const PointArray& normals, Coords& out)
{
    const auto h = [](float v) { return (v + 1) * 0.5f; };
    const int n = Count(points, normals, out);
    for (int i = 0; i < n; ++i) {
        const P3& N = normals[i];
        const P3& P = points[i];
        // Strict comparisons settle ties: x wins over y, and either wins over z.
        int k = std::fabs(N.y) > std::fabs(N.x) ? 1 : 0;
        if (std::fabs(N.z) > std::fabs(N[k]))
            k = 2;
        const bool negative = N[k] < 0;
        switch (k) {
        case 0:
            // The flips of s keep an image unmirrored on a face seen from outside, in right-handed
            // axes. With N = (-1, 0, 0) and P = (-1, 0.5, 0), s = 1 - 0.75 = 0.25 and t = 0.5.
            out[i] = P3(negative ? 1 - h(P.y) : h(P.y), h(P.z), h(P.x));
            break;
        case 1:
            out[i] = P3(negative ? h(P.x) : 1 - h(P.x), h(P.z), h(P.y));
            break;
        default:
            out[i] = P3(negative ? 1 - h(P.x) : h(P.x), h(P.y), h(P.z));
            break;
        }
    }
}

}  // namespace TexCoordMaps
