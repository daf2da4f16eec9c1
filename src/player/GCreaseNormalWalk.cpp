/*
 * Queues the crease-normal work of indexed face sets ahead of the drawing passes. For a node it
 * meets, Do prunes the branch, walks it itself or hands it to the node's own Do, which carries the
 * walk on. Jobs go to the caller's queue and their nodes into held, so the caller starts the
 * workers after the walk and clears held only once Finish has returned.
 */
#include "player/GCreaseNormalWalk.h"

#include "geometry/GCreaseNormalJobs.h"
#include "nodes/grouping/SnLOD.h"
#include "nodes/shape/SnGeometryNode.h"
#include "nodes/shape/SnIndexedFaceSet.h"
#include "nodes/shape/SnShape.h"
#include "player/SnInline.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnNode.h"
#include "scenegraph/SnProtoInstance.h"

RT_IMPLEMENT_TYPE(GCreaseNormalWalk, GTraversal)

GCreaseNormalWalk::GCreaseNormalWalk(GCreaseNormalJobs* jobs) : GCreaseNormalWalk()
{
    this->jobs = jobs;
}

GCreaseNormalWalk::GCreaseNormalWalk()
{
    loadingAllowed = false;
    scriptSwitch = false;
    walkUserInterface = false;
    loopSaid = true;  // the draw says so
}

int GCreaseNormalWalk::Do(GNode* gnode)
{
    if (!gnode)
        return GDO_NOTHING;
    auto* node = static_cast<SnNode*>(gnode);
    if (node->IsA(SnShape::info)) {
        // Only the geometry: the appearance's textures would start loads.
        SnNode* geometry = static_cast<SnShape*>(node)->geometry.getValue();
        if (geometry)
            geometry = geometry->Eval(false);
        // Tested again because the evaluated node replaces the field's and may be null.
        if (geometry && geometry->IsA(SnIndexedFaceSet::info)) {
            GCreaseNormalJob job;
            // Without a queue, or when the face set gives no job, nothing is filed or held.
            if (jobs && static_cast<SnIndexedFaceSet*>(geometry)->CreaseNormalJob(job)) {
                jobs->Add(geometry, job);
                held.emplace_back(geometry);
            }
        }
        return GDO_NOTHING;
    }
    if (node->IsA(SnGeometryNode::info))
        return GDO_NOTHING;
    if (node->IsA(SnProtoInstance::info) && !static_cast<SnProtoInstance*>(node)->isExpanded())
        return GDO_NOTHING;
    if (node->IsA(SnInline::info)) {
        auto* world = static_cast<SnInline*>(node);
        if (!world->IsLoaded() || world->IsParsing())
            return GDO_NOTHING;
    }
    // The draw picks a level by the viewer's distance: every level is filed, and the jobs of the
    // levels it does not draw are passed.
    const SnMFNode* levels = node->IsA(SnLOD::info) ? &static_cast<SnLOD*>(node)->level
        : node->IsA(SnLODX3D::info)                 ? &static_cast<SnLODX3D*>(node)->children
                                                    : nullptr;
    // With levels A, null and B, A and B are walked in that order; returning before node->Do
    // leaves the node no turn to choose a level itself.
    if (levels) {
        for (int i = 0; i < levels->getNum(); ++i)
            if (SnNode* level = levels->get1(i))
                level->Traverse(*this);
        return GDO_NOTHING;
    }
    return node->Do(static_cast<GTraversal&>(*this));
}
