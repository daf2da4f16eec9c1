#pragma once
// Box shells for bounding-box proxies: 8 corners, 6 quads.
//
// Corner 4i + 2j + k lies at x = k, y = j, z = i of the box (k along x, j
// along y, i along z). These tables belong to the proxy box only; the box
// primitive builder has its own, with faces starting at other corners.

#include "base/math/BBox3.h"
#include "base/math/Point3.h"

#include <cstdint>

class GShell;

// Six quads counter-clockwise seen from outside: faces -z, +x, +z, -x, +y, -y.
extern const int32_t box_shell_cube_connectivity[30];
// Convex (0x1), 0x2 and no vertex normals (0x4).
extern const uint32_t box_shell_cube_flags;

// A box of the given centre and size in shell (a new GShell when null).
GShell* CreateBox(GShell* shell, Point3<float> const& centre, Point3<float> const& size);
// Moves the corners of a box made by CreateBox.
void UpdateBox(GShell* shell, Point3<float> const& centre, Point3<float> const& size);
// Moves the corners to the given box and takes it as the cached bounds.
void UpdateBox(GShell* shell, BBox3<float> const& box);
