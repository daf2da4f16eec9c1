#pragma once
// GNode: the root of everything a traversal visits.
//
// A traversal reaches a node by double dispatch: GTraversal::Do(GNode*) calls the node's Do
// overload for the traversal's class. A node class overrides the Do of the traversals it takes
// part in; the others fall back on Do(GTraversal&). Results are a GDoResult, or 0 or more when
// the node was handled; a group answers its last child's result. The scene writer visits scene
// nodes through the model's own writer visit and lets other objects write themselves with io.

#include "base/TypeInfo.h"

class AStream;
class GBBoxTraversal;
class GglRenderTraversal;
class GOptimizeTraversal;
class GPathTraversal;
class GPovIoTraversal;
class GRaySelectTraversal;
class GTraversal;

class GNode : public RTRoot {
    RT_DECLARE_ABSTRACT_TYPE(GNode);

public:
    virtual int Do(GTraversal& t);           // the generic visit: -1
    virtual int Do(GBBoxTraversal& t);       // forwards to Do(GTraversal&)
    virtual int Do(GglRenderTraversal& t);   // forwards to Do(GTraversal&)
    virtual int Do(GPathTraversal& t);       // forwards to Do(GTraversal&)
    virtual int Do(GPovIoTraversal& t);      // a writer that writes nothing by itself: 0
    virtual int Do(GOptimizeTraversal& t);   // forwards to Do(GTraversal&)
    virtual int Do(GRaySelectTraversal& t);  // forwards to Do(GPathTraversal&)

    // Writes "(Gnode)"; a bare node cannot be read. Answers the stream's status.
    virtual int io(AStream& stream);
};

// Result codes of Do below 0; 0 or more means handled (drawn).
enum GDoResult : int {
    GDO_NOTHING = -1,   // nothing done (the default, or an empty group)
    GDO_DEFERRED = -3,  // drawing queued as a transparent or layer element, or no geometry yet
    GDO_CULLED = -4,    // outside the view volume or occluded
};
