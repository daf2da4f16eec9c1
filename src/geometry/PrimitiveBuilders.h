#pragma once
// Builders that tessellate the Box, Cone, Cylinder and Sphere primitives into
// indexed shells with texture coordinates, and the default box-mapped texture
// coordinates of arbitrary geometry.
//
// Each builder fills the given shell (replacing its positions, normals,
// unit-0 coordinates, tuples and face list) or a new one when it is null,
// and answers it. Faces run counter-clockwise seen from outside; which
// corners share a normal slot decides where shading is smooth.

#include "base/math/BBox3.h"
#include "base/math/PointArray.h"
#include "geometry/GShellI.h"

#include <cstdint>

// The box builder's faces: a count and four position indices (4z + 2y + x)
// per face, in the order back, right, front, left, top, bottom. Not the
// table of the shell box proxy (box_shell_cube_connectivity), whose rows
// start at other corners.
extern int32_t const primitive_cube_connectivity[6][5];
// Shell flags of a built box: convex, 0x2.
extern uint32_t const primitive_cube_flags;

// Tessellation counts are capped here so that vertex counts stay within 32 bits.
enum { PrimitiveMaxSegments = 1 << 14 };

GShellI* NewBox(float x0, float y0, float z0, float dx, float dy, float dz, GShellI* shell);
// parts: 0x1 side, 0x2 top, 0x4 bottom. points is not used.
GShellI* NewCylinderVrml(float cx, float cy, float cz, float radius, float height, int segments,
                         int parts, Point3<float>* points, GShellI* shell);
// parts: 0x1 side, 0x2 bottom. points is not used.
GShellI* NewConeVrml(float cx, float cy, float cz, float bottomRadius, float height, int segments,
                     int parts, Point3<float>* points, GShellI* shell);
// segments slices around the vertical axis, rings bands from pole to pole.
GShellI* NewSphereVrml(float cx, float cy, float cz, float radius, int segments, int rings,
                       Point3<float>* points, GShellI* shell);
// A colour-banded sphere cap centred on (cx, cy, cz): row 0 straight up for a sky (sky != 0),
// straight down for a ground, then one row per angle (radians from that pole); row j takes
// colour min(j, colorCount - 1). Faces run counter-clockwise seen from the centre. Answers
// null without angles or colours.
GShellI* NewSkySphere(int sky, float cx, float cy, float cz, float radius, int segments,
                      int angleCount, float const* angles, int colorCount, PointArray const& colors,
                      GShellI* shell);

// Texture coordinates from the box: s along its largest extent, t along the
// second, both scaled by the largest extent. One coordinate per point.
void ComputeBoxParams(BBox3<float> const& box, PointArray const& points, PointArray& texCoords);
// The coordinate of each tuple's position, written at its texCoord index.
void ComputeBoxParams(BBox3<float> const& box, Array<GVertexI> const& tuples,
                      PointArray const& points, PointArray& texCoords);
