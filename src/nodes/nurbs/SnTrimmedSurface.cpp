/*
 * Cuts a NURBS surface with contours drawn in its parameter plane. BuildShell takes the shell of
 * the base surface node, wraps it in a trimming shell and adds each contour's curves and polylines
 * to it; drawing, box and selection traversals build on demand and then work on the result. The
 * base node keeps ownership of its fields, so sidedness and winding are read from it. The built
 * flag is cleared when a rebuild is needed, while a change in the base surface only marks an
 * existing trimming shell as changed.
 */
#include "nodes/nurbs/SnTrimmedSurface.h"

#include "base/GReporter.h"
#include "geometry/GRaySelectTraversal.h"
#include "geometry/GTrimmedNurbsShell.h"
#include "nodes/nurbs/NurbsChecks.h"
#include "nodes/nurbs/SnNurbsCurve2D.h"
#include "nodes/nurbs/SnNurbsSurface.h"
#include "render/GBBoxTraversal.h"
#include "render/GglRenderState.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnTrimmedSurface, SnGeometryNode)

SnTrimmedSurface::SnTrimmedSurface()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("trimmingContour", trimmingContour, SnFieldKindExposedField);
    r.field("surface", surface, SnFieldKindExposedField);
    r.eventIn("addTrimmingContour", SN_FIELD_HANDLER(SnTrimmedSurface::addTrimmingContour),
              &SnMFNode::info, SnMFNodeClass);
    r.eventIn("removeTrimmingContour", SN_FIELD_HANDLER(SnTrimmedSurface::removeTrimmingContour),
              &SnMFNode::info, SnMFNodeClass);
    markBuiltIn();
}

void SnTrimmedSurface::addTrimmingContour(SnField* value)
{
    // The type test must come before the cast. An empty list returns early, so it neither alters
    // the contours nor announces a change.
    if (!value || value->getFieldType() != SnMFNodeClass)
        return;
    auto* nodes = static_cast<SnMFNode*>(value);
    if (nodes->getNum() == 0)
        return;
    trimmingContour.add(nodes);
    trimmingContour.setDefault(false);
    trimmingContour.OnChanged();
}

void SnTrimmedSurface::removeTrimmingContour(SnField* value)
{
    if (!value || value->getFieldType() != SnMFNodeClass)
        return;
    auto* nodes = static_cast<SnMFNode*>(value);
    if (nodes->getNum() == 0)
        return;
    trimmingContour.remove(nodes);
    trimmingContour.OnChanged();
}

SnNurbsSurface* SnTrimmedSurface::baseSurface(GTraversal* t) const
{
    SnNode* node = surface.getValue();
    // The evaluated node counts, not the one in the field. Anything but a NurbsSurface gives null,
    // and that includes a NurbsPatchSurface, which is only a sibling class.
    if (node)
        node = t ? node->Eval(*t) : node->Eval(false);
    return node && node->IsA(SnNurbsSurface::info) ? static_cast<SnNurbsSurface*>(node) : nullptr;
}

GTrimmedNurbsShell* SnTrimmedSurface::trimmedShell() const
{
    GShell* shell = getShell();
    return shell && shell->IsA(GTrimmedNurbsShell::info) ? static_cast<GTrimmedNurbsShell*>(shell)
                                                         : nullptr;
}

bool SnTrimmedSurface::isSolid() const
{
    SnNurbsSurface* base = baseSurface(nullptr);
    // Without a usable base the answers are fixed: not solid here, and counterclockwise in
    // getModeCCW.
    return base ? base->isSolid() : false;
}

bool SnTrimmedSurface::getModeCCW() const
{
    SnNurbsSurface* base = baseSurface(nullptr);
    return base ? base->getModeCCW() : true;
}

bool SnTrimmedSurface::Verify(SnNurbsCurve2D* curve, GReporter* reporter)
{
    const int n = curve->controlPoint.getNum();
    const int k = curve->order.getValue();
    // At least two points are required first, which also lets addCurve in BuildShell take the
    // address of the first one.
    if (n < 2) {
        if (reporter)
            reporter->Error("NurbsCurve2D: Bad length of control point vector");
        return false;
    }
    if (!NurbsChecks::orderSupported(k)) {
        if (reporter)
            reporter->Error("NurbsCurve2D: Unsupported order");
        return false;
    }
    if (n < k) {
        if (reporter)
            reporter->Error("NurbsCurve2D: %d control points are too few for order %d", n, k);
        return false;
    }
    // There is no fallback to default knots here, unlike in the surface base: 4 points of order 3
    // must come with exactly 7 knots or the curve is refused.
    if (curve->knot.getNum() != n + k) {
        NurbsChecks::reportKnotLength(reporter, "NurbsCurve2D", curve->knot.getNum(), n + k, false);
        return false;
    }
    if (NurbsChecks::firstDecreasingKnot(curve->knot.getValues(), curve->knot.getNum()) >= 0) {
        if (reporter)
            reporter->Error("NurbsCurve2D: nonincreasing elements!");
        return false;
    }
    const int w = curve->weight.getNum();
    // Missing weights are written into the curve node's own field as ones, so BuildShell passes n
    // weights along and a later check finds the list complete. Equal weights leave the shape of
    // the curve as it would be without any.
    if (w == 0) {
        curve->weight.editValues().Resize(n, false, true);
        for (int i = 0; i < n; ++i)
            curve->weight.editValues()[i] = 1.0f;
    } else if (w != n) {
        if (reporter)
            reporter->Error("NurbsCurve2D: Bad length of keyWeight");
        return false;
    } else if (const int bad = NurbsChecks::firstBadWeight(curve->weight.getValues(), w);
               bad >= 0) {
        if (reporter)
            reporter->Error("NurbsCurve2D: weight[%i] is %g, weights must be above 0", bad,
                            double(curve->weight[bad]));
        return false;
    }
    return true;
}

int SnTrimmedSurface::BuildShell(GTraversal& t)
{
    // The old shell goes first, so a failed build leaves none behind. The traversals judge success
    // by the shell and not by the return value, and since they also build when it is missing, a
    // failure is tried again next time.
    SetShell(nullptr);
    built = true;
    SnNurbsSurface* base = baseSurface(&t);
    if (!base)
        return -1;
    GReporter* warnings = t.getReporter();
    GReporter* errors = NurbsChecks::reporterOf(*this);
    Ref<GTrimmedNurbsShell> shell(new GTrimmedNurbsShell);
    // This call also brings the base up to date, as it pushes that node's pending changes. It
    // answers null when the base's fields are invalid.
    GNurbsShell* baseShell = base->getNurbsShell(t);
    if (!baseShell) {
        if (warnings)
            warnings->Warning("Trimmed Surface, bad surface");
        return 0;
    }
    shell->SetSurface(baseShell);
    auto addCurve = [&](SnNurbsCurve2D* c) {
        return shell->AddNurbsTrimmingCurve2D(c->order.getValue(), c->controlPoint.getNum(),
                                              &c->controlPoint.getValues()[0].x, c->weight.getNum(),
                                              c->weight.getValues(), c->knot.getNum(),
                                              c->knot.getValues(), c->tessellation.getValue()) != 0;
    };
    // The warnings name the index in the field, with empty entries counted: if entry 0 is empty, a
    // bad entry after it is reported as 1.
    for (int i = 0; i < trimmingContour.getNum(); ++i) {
        SnNode* entry = trimmingContour.get1(i);
        if (!entry)
            continue;
        SnNode* node = entry->Eval(t);
        if (node && node->IsA(SnContour2D::info)) {
            auto* contour = static_cast<SnContour2D*>(node);
            // All children between BeginTrim and EndTrim belong to one contour, so a loop may be
            // put together from several curves and polylines.
            shell->BeginTrim();
            for (int j = 0; j < contour->children.getNum(); ++j) {
                SnNode* child = contour->children.get1(j);
                if (child && child->IsA(SnNurbsCurve2D::info)) {
                    auto* curve = static_cast<SnNurbsCurve2D*>(child);
                    // A curve that fails the check, or a child of unknown type, ends only this
                    // contour: the pieces added before it stay, EndTrim still runs and the next
                    // entry follows. A piece that the shell itself refuses gives a warning, and
                    // the loop goes on with the next child.
                    if (!Verify(curve, errors)) {
                        if (warnings)
                            warnings->Warning(
                                "Trimmed Surface, bad trimming curve within contour2D#%d", i);
                        break;
                    }
                    if (!addCurve(curve) && warnings)
                        warnings->Warning("Trimmed Surface, bad trimming curve in contour2D#%d", i);
                } else if (child && child->IsA(SnPolyline2D::info)) {
                    auto* line = static_cast<SnPolyline2D*>(child);
                    // An empty polyline has no first point to take the address of, so null goes
                    // with the count 0.
                    if (!shell->AddPolyline2D(
                            line->point.getNum(),
                            line->point.getNum() > 0 ? &line->point.getValues()[0].x : nullptr) &&
                        warnings)
                        warnings->Warning("Trimmed Surface, bad trimming curve in contour2D#%d", i);
                } else {
                    if (warnings)
                        warnings->Warning(
                            "Trimmed Surface, unknown trimming curve within contour2D#%d", i);
                    break;
                }
            }
            shell->EndTrim();
        } else if (node && node->IsA(SnNurbsCurve2D::info)) {
            auto* curve = static_cast<SnNurbsCurve2D*>(node);
            // A curve standing directly in the field forms a contour of its own.
            shell->BeginTrim();
            if (!Verify(curve, errors)) {
                if (warnings)
                    warnings->Warning("Trimmed Surface, bad trimming curve #%d", i);
                // The rest of the contours would trim a surface the file did not describe.
                break;
            }
            if (!addCurve(curve) && warnings)
                warnings->Warning("Trimmed Surface, bad trimming curve #%d", i);
            shell->EndTrim();
        } else if (warnings) {
            warnings->Warning("Trimmed Surface, unknown trimming curve #%d", i);
        }
    }
    SetShell(shell);
    built = true;
    return 0;
}

int SnTrimmedSurface::Do(GglRenderTraversal& t)
{
    if (NurbsChecks::surfaceSkipsPass(t))
        return 0;
    // A missing shell and a cleared flag are separate reasons to build: OnFieldChanged leaves the
    // old shell in place and only clears the flag.
    if (!getShell() || !built)
        BuildShell(t);
    GTrimmedNurbsShell* shell = trimmedShell();
    if (!shell)
        return GDO_NOTHING;
    SnNurbsSurface* base = baseSurface(&t);
    if (!base)
        return 0;
    GNurbsShell* baseShell = base->getNurbsShell(t);
    if (!baseShell)
        return GDO_NOTHING;
    // The base node drops its shell and builds a new one after a change of its knots, for
    // instance. The trimming shell would then still refer to the old one, so it is pointed at the
    // current shell before drawing.
    if (baseShell != shell->getSurface())
        shell->SetSurface(baseShell);
    shell->SetRenderQuality(t.nurbsQuality);
    GglRenderState* rs = t.renderState;
    const int before = rs ? rs->triangles : 0;
    RenderRoadOptions options;
    // This node has no solid field of its own, so the render road is given the base's.
    options.solidField = &base->solid;
    const int answer = RenderRoad(t, options);
    // As with untrimmed surfaces, only an answer of 0 or more updates the draw record and the
    // traversal's count.
    if (answer >= 0) {
        lastDrawFrame = rs ? rs->framesDrawn : 0;
        drawn = true;
        lastDrawTriangles = rs ? rs->triangles - before : 0;
        ++t.nurbsSurfacesDrawn;
    }
    return answer;
}

int SnTrimmedSurface::Do(GBBoxTraversal& t)
{
    if (!getShell() || !built)
        BuildShell(t);
    // The build may have failed, in which case the node adds no box and answers 0.
    GShell* shell = getShell();
    return shell ? shell->Do(t) : 0;
}

int SnTrimmedSurface::Do(GRaySelectTraversal& t)
{
    // This test comes before any building and is what allows base to be dereferenced further down
    // without another check.
    if (!baseSurface(&t))
        return 0;
    if (!getShell() || !built)
        BuildShell(t);
    if (!getShell())
        return 0;
    SnNurbsSurface* base = baseSurface(&t);
    // The base's solid flag counts only for modes below COLLIDE_VOLUME; from there on the shell is
    // treated as not solid. The traversal stores winding as clockwise, hence the negated ccw.
    t.solid = t.mode < GRaySelectTraversal::COLLIDE_VOLUME && base->solid.getValue();
    t.clockwise = !base->ccw.getValue();
    return getShell()->Do(t);
}

int SnTrimmedSurface::OnFieldChanged(SnField* field)
{
    setRedraw();
    if (field == &trimmingContour)
        if (GTrimmedNurbsShell* shell = trimmedShell())
            shell->SetChanged();
    // Any field change leads to a full rebuild at the next traversal, as the shell holds curves
    // taken from the old values.
    built = false;
    return SnGeometryNode::OnFieldChanged(field);
}

int SnTrimmedSurface::OnChildChanged(SnNode* child)
{
    // The curves do not depend on the base's fields, so an existing trimming shell is kept and
    // only marked as changed; a replaced base shell is picked up in the render traversal. Without
    // a trimming shell the flag asks for a build instead.
    if (child && child->IsA(SnNurbsSurface::info) && child == surface.getValue()) {
        if (GTrimmedNurbsShell* shell = trimmedShell())
            shell->SetChanged();
        else
            built = false;
        return 1;
    }
    return 0;
}
