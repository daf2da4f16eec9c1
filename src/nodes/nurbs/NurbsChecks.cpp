#include "nodes/nurbs/NurbsChecks.h"

#include "base/GReporter.h"
#include "geometry/NurbsBasis.h"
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

void fillDefaultKnots(SnMFFloat& knot, int points, int order)
{
    knot.editValues().Resize(points + order, false, true);
    ComputeKnotVector(points - 1, order - 1, knot.editValues().getData());
}

void reportKnotLength(GReporter* reporter, const char* node, int count, int expected, bool replaced)
{
    if (!reporter)
        return;
    reporter->Error("%s: Bad length of knot vector", node);
    reporter->Error("Got %i, Expected %i", count, expected);
    if (replaced)
        reporter->Error("take default knot vector instead!");
}

}  // namespace NurbsChecks
