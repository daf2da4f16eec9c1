/*
 * Writes box geometry into a GShell from a centre and size or from two corners. CreateBox sets
 * positions, connectivity and flags; both forms of UpdateBox rewrite just the corners of a shell
 * that has at least eight, and differ in whether the bounds are marked for recomputing or stored.
 */
#include "geometry/GShellBox.h"

#include "geometry/GShell.h"
#include "geometry/ShellArrays.h"

// Each run is a corner count of 4 followed by four corner indices: 6 runs of 5 values make 30.
const int32_t box_shell_cube_connectivity[30] = {
    4, 0, 2, 3, 1, 4, 1, 3, 7, 5, 4, 5, 7, 6, 4, 4, 4, 6, 2, 0, 4, 2, 6, 7, 3, 4, 0, 1, 5, 4,
};
const uint32_t box_shell_cube_flags = 7;

namespace {

void Corners(Point3<float> const& lo, Point3<float> const& hi, Point3<float> out[8])
{
    for (int c = 0; c < 8; ++c)
        out[c] = Point3<float>((c & 1) ? hi.x : lo.x, (c & 2) ? hi.y : lo.y, (c & 4) ? hi.z : lo.z);
}

void WriteCorners(GShell* shell, Point3<float> const& lo, Point3<float> const& hi)
{
    if (!shell || shell->v.getLength() < 8)
        return;
    ShellArrays::MakePrivate(shell->v);
    Corners(lo, hi, shell->v.getData());
    shell->edit_flags |= GShell::EditV;
}

}  // namespace

GShell* CreateBox(GShell* shell, Point3<float> const& centre, Point3<float> const& size)
{
    if (!shell)
        shell = new GShell;
    Point3<float> corners[8];
    Point3<float> lo = centre - size * 0.5f;
    Corners(lo, lo + size, corners);
    shell->SetV(8, corners);
    shell->SetFaceList(30, box_shell_cube_connectivity);
    shell->flags |= box_shell_cube_flags;
    return shell;
}

void UpdateBox(GShell* shell, Point3<float> const& centre, Point3<float> const& size)
{
    Point3<float> lo = centre - size * 0.5f;
    WriteCorners(shell, lo, lo + size);
    if (shell)
        shell->action_flags |= GShell::ActionBBox;
}

void UpdateBox(GShell* shell, BBox3<float> const& box)
{
    WriteCorners(shell, box.min, box.max);
    // The length test repeats the one in WriteCorners, so the bounds are not replaced where no
    // corners were written.
    if (shell && shell->v.getLength() >= 8) {
        shell->bbox = box;
        shell->action_flags &= ~GShell::ActionBBox;
    }
}
