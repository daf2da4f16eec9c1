/*
 * Finds the frame a sensor works in by searching the recorded hit path from its innermost element
 * outwards and accumulating the matrix down to the first element that holds the sensor.
 */
#include "geometry/GHitInfo.h"

#include "nodes/grouping/SnGroupingNode.h"
#include "render/GCamera.h"
#include "scenegraph/SnKindOf.h"
#include "scenegraph/SnProtoInstance.h"

namespace {

// Whether node holds sensor among its children (a grouping node) or its nodes (an instance).
bool holds(SnNode* node, SnNode* sensor)
{
    if (!node)
        return false;
    // The sensor may itself be an element of the path, and then counts as held there.
    if (node == sensor)
        return true;
    if (SnIsKindOf(node, "SnGroupingNode"))
        return static_cast<SnGroupingNode*>(node)->children.find(sensor) >= 0;
    if (node->IsA(SnProtoInstance::info))
        return static_cast<SnProtoInstance*>(node)->getNodes().find(sensor) >= 0;
    return false;
}

}  // namespace

int GHitInfo::GetSensorMatrix(SnNode* sensor, MatrixAndInverse& out) const
{
    // Set before the search, so that a failed one leaves a usable identity pair.
    out.matrix.SetIdentity();
    out.inverse.SetIdentity();
    out.flags = 0;
    for (int i = path.getLength() - 1; i >= 0; i--) {
        const SnPathElement* e = path[i];
        if (!e || !holds(e->node, sensor))
            continue;
        path.getMatrix(out.matrix, i, 0);
        out.inverse.SetToInverse(out.matrix);
        return 1;
    }
    return 0;
}
