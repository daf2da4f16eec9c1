/*
 * Gives the NURBS nodes one way to find a reporter, refill a knot field, word a knot length error
 * and recognise the pass they sit out.
 */
#include "nodes/nurbs/NurbsChecks.h"

#include "base/GReporter.h"
#include "geometry/NurbsBasis.h"
#include "render/GglRenderState.h"
#include "render/GglRenderTraversal.h"
#include "render/IBrowserContext.h"
#include "scenegraph/SnMFNumber.h"
#include "scenegraph/SnNode.h"

namespace NurbsChecks {

GReporter* reporterOf(const SnNode& node)
{
    // A node outside a world still reports, to the reporter of whatever code handles it.
    IBrowserContext* player = node.getBrowser();
    return player ? player->GetReporter() : GReporter::current;
}

bool surfaceSkipsPass(const GglRenderTraversal& t)
{
    constexpr int32_t kSkippedPass = 3;
    const GRenderState* rs = t.renderState;
    return rs && rs->passValue == kSkippedPass;
}

void fillDefaultKnots(SnMFFloat& knot, int points, int order)
{
    // The field needs points + order entries, while ComputeKnotVector takes the last point index
    // and the degree: 4 points of order 3 give 7 knots, computed from 3 and 2.
    knot.editValues().Resize(points + order, false, true);
    ComputeKnotVector(points - 1, order - 1, knot.editValues().getData());
}

void reportKnotLength(GReporter* reporter, const char* node, int count, int expected, bool replaced)
{
    // A null reporter means a silent check.
    if (!reporter)
        return;
    reporter->Error("%s: Bad length of knot vector", node);
    reporter->Error("Got %i, Expected %i", count, expected);
    if (replaced)
        reporter->Error("take default knot vector instead!");
}

}  // namespace NurbsChecks
