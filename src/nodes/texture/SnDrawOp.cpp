/*
 * Walks a list of integer pairs and turns them into render-state changes, taking float arguments
 * from a second list through one shared cursor. Depending on its code, an operation goes through
 * the traversal or straight to the render state. The cursor is not rewound during a walk, so one
 * float too many or too few shifts the arguments of the operations after it.
 */
#include "nodes/texture/SnDrawOp.h"

#include "base/GReporter.h"
#include "render/GglRenderState.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnDrawOp, SnNode)

namespace {

constexpr int kClipPlaneOp = 41;

// Codes that hand exactly four floats to the render state.
bool TakesFourFloats(int code)
{
    switch (code) {
    case 64:
    case 69:
    case 70:
    case 71:
    case 72:
    case 73:
    case 74:
    case 88:
    case 94:
    case 96:
    case 97:
    case 103:
    case 104:
        return true;
    default:
        return false;
    }
}

}  // namespace

SnDrawOp::SnDrawOp()
{
    SnFieldRegistration registration(this, fieldData, &termClass, firstInstance);
    registration.field("op", op, SnFieldKindExposedField);
    registration.field("args", args, SnFieldKindExposedField);
    clearFlags(interfaceFixed);
}

int SnDrawOp::Apply(GglRenderTraversal& t)
{
    GglRenderState* rs = t.renderState;
    const int n = op.getNum();
    const int argCount = args.getNum();
    int k = 0;
    // The next float argument, or fallback when they are used up.
    auto next = [&](float fallback) { return k < argCount ? args[k++] : fallback; };
    for (int i = 0; i < n;) {
        const int code = op[i];
        // A last code without a partner gets value 0 and i moves by one: for op = [7, 1, 9] the
        // second pass reads code 9 with value 0 and ends at i = 3.
        const int value = i + 1 < n ? op[i + 1] : 0;
        i += i + 1 < n ? 2 : 1;
        // A negative code skips its pair and uses up no float.
        if (code < 0)
            continue;
        const GRenderOp renderOp = GRenderOp(code);
        // Saved only for a group that gives back what its operations changed; without one the
        // change stays in force after it.
        if (t.restoreRenderOps)
            t.PushRenderOp(renderOp);
        float v[4] = {0, 0, 0, 0};
        if (code == GROP_LODSCALE) {
            v[0] = next(1.0f);
            t.SetRenderOp(renderOp, v);
        } else if (code == kClipPlaneOp) {
            // Braced initializers run left to right, so the floats land in argument order. They
            // are taken before the plane number is tested, so a refused plane still uses up its
            // four and later operations stay aligned.
            const float plane[4] = {next(1.0f), next(0.0f), next(0.0f), next(0.0f)};
            // Scene content names the plane: only planes the device has are defined.
            if (rs && value >= 0 && value < rs->maxClipPlanes) {
                rs->SetClipPlane(unsigned(value), plane);
            } else if (GReporter* reporter = t.getReporter()) {
                reporter->Warning("DrawOp: clip plane %d is not available", value);
            }
        } else if (code == GROP_CLIPPLANES) {
            if (rs)
                rs->SetClipPlaneEnable(unsigned(value));
        } else if (TakesFourFloats(code)) {
            // All four or none: with fewer left nothing is set and the cursor stays where it is.
            // Without a render state the four are still used up.
            if (argCount - k >= 4) {
                for (float& x : v)
                    x = next(0.0f);
                if (rs)
                    rs->SetRenderOp(renderOp, v);
            }
        } else if (code == 75 || code == 77 || code == GROP_FOGSTART || code == GROP_FOGEND ||
                   code == GROP_FOGDENSITY) {
            v[0] = next(0.0f);
            t.SetRenderOp(renderOp, v);
        } else if (code == 76) {
            v[0] = next(0.0f);
            v[1] = next(0.0f);
            t.SetRenderOp(renderOp, v);
        } else if (code == GROP_VISIBILITYLIMIT) {
            // A missing argument leaves the limit as it is, where the fog codes above would fall
            // back to 0.
            if (k < argCount)
                t.SetVisibilityLimit(next(0.0f));
        } else if (code == GROP_VISIBILITYLIMIT2) {
            // Scales the limit in force: 200 with an argument of 0.5 becomes 100.
            if (k < argCount)
                t.SetVisibilityLimit(next(0.0f) * t.GetVisibilityLimit());
        } else {
            t.SetRenderOp(renderOp, value);
        }
    }
    return 1;
}
