#pragma once
// Texture-coordinate maps over point arrays: each writes one coordinate per vertex from the
// vertex normals and/or points. Sphere maps mirror the normal's x first. Loops run over the
// shorter of the arrays they read and never past out's length.

#include "base/math/Matrix.h"
#include "base/math/PointArray.h"

namespace TexCoordMaps {

using Coords = Array<Point3<float>>;

// s, t = (N'.c0 + 1) / 2, (N'.c1 + 1) / 2 with c0, c1 the unit columns 0 and 1 of m.
void SphereMap(const PointArray& normals, Coords& out, const Matrix& m);
// The same without the shift into [0, 1].
void SphereMap_(const PointArray& normals, Coords& out, const Matrix& m);
// s, t = N.d1, N.d2 with directions from p (six values) scaled by m's columns.
void DotMap(const PointArray& normals, Coords& out, const Matrix& m, const float* p);
// Angle around z and height: s from atan2, t = z + 0.5, r = the distance from the axis.
void CylinderMap(const PointArray& points, const PointArray& normals, Coords& out);
// The eye direction reflected about the normal, scaled by 2 / factor (2 for factor 0).
void SphereReflectMap(float factor, const PointArray& points, const PointArray& normals,
                      Coords& out, const Point3<float>& eye);
// Shifts the current s, t along the light's direction in the surface frame.
void EmbossMap(const PointArray& points, const PointArray& normals, Coords& out,
               const Point3<float>& light, float a, float b);
// Projection onto the face of the cube the normal points to most.
void BoxMap(const PointArray& points, const PointArray& normals, Coords& out);

}  // namespace TexCoordMaps
