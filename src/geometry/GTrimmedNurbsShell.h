#pragma once
// GTrimmedNurbsShell: a NURBS surface cut by trimming contours. It holds a GNurbsShell and, per
// contour, the closed polyline of its curves in the surface's parameter plane. Its own geometry
// is the surface's grid with the triangles outside the kept region left out and those on its
// boundary cut along it.
//
// The kept region follows the usual orientation rule: counter-clockwise contours enclose what
// is kept, clockwise contours cut holes. When the largest contour runs clockwise the whole
// parameter domain counts as enclosed first, so a lone clockwise contour punches a hole.

#include <cstdint>
#include <vector>

#include "base/Ref.h"
#include "base/math/Point2d.h"
#include "geometry/GNurbsShell.h"

class GTrimmedNurbsShell : public GShell {
    SN_NODE_DECLARE(GTrimmedNurbsShell);

public:
    GTrimmedNurbsShell();
    ~GTrimmedNurbsShell() override;

    // Holds s (counted) in place of the surface so far; true when a surface is held.
    bool SetSurface(GNurbsShell* s);
    GNurbsShell* getSurface() const { return surface; }

    // One contour: BeginTrim, its curves in order, EndTrim. Curves added outside a
    // BeginTrim/EndTrim pair start a contour of their own.
    int BeginTrim();
    // A NURBS curve with `points` 2D control points (x, y pairs), its weights (none or one per
    // point), knots (points + order values, never decreasing) and segment count (below 2:
    // twice the points). 0, with nothing added, for inconsistent data or a curve that lies
    // wholly outside the surface's parameter domain; else 1.
    int AddNurbsTrimmingCurve2D(int order, int points, const float* controlPoint, int weightCount,
                                const float* weight, int knotCount, const float* knot,
                                int tessellation);
    // A polyline of `count` 2D points. 0, with nothing added, when it lies wholly outside the
    // domain or has no points; else 1.
    int AddPolyline2D(int count, const float* points);
    int EndTrim();

    void SetChanged() override;
    int SetRenderQuality(float q);

    // The surface's box; empty without a surface.
    void ComputeBBox(BBox3<float>& box) const override;
    BBox3<float>* GetBBox() override;

    using GShell::Do;
    int Do(GBBoxTraversal& t) override;
    int Do(GglRenderTraversal& t) override;
    int Do(GRaySelectTraversal& t) override;

    // Whether a parameter point lies in the kept region.
    bool Keeps(float u, float v) const;
    int contourCount() const { return int(contours.size()); }
    // Copies the surface's current grid, keeping the triangles inside the kept region and
    // cutting those on its boundary along it.
    void Rebuild();

    bool changed = true;
    float quality = 1.0f;
    // The most segments one trimming curve is evaluated into.
    static constexpr int maxCurveSegments = 4096;

private:
    bool outsideDomain(const std::vector<Point2d<float>>& points) const;
    void addPoints(std::vector<Point2d<float>>& points);

    Ref<GNurbsShell> surface;
    std::vector<std::vector<Point2d<float>>> contours;
    bool open = false;  // a contour is being built
    bool outerImplied = false;
    uint32_t builtGeneration = 0;
};
