#pragma once
// SnSegment: the node "Segment" ("HAnimSegment"): a body part of a humanoid, a group of the
// shapes that draw it with its mass data, an optional Coordinate and displacers. Draws, picks and
// bounds as a Group.

#include "nodes/grouping/SnGroup.h"
#include "scenegraph/SnMFNumber.h"
#include "scenegraph/SnSFNumber.h"
#include "scenegraph/SnSFString.h"
#include "scenegraph/SnSFVec.h"

class SnSegment : public SnGroup {
    SN_NODE_DECLARE(SnSegment);

public:
    SnSegment();

    using SnGroup::Do;
    int Do(GTraversal& t) override;
    int Do(GPathTraversal& t) override;
    // Displacer to displacers, Coordinate to coord, metadata, then Segment, Joint or any child
    // node to children; anything else is refused (0).
    int addChild(SnNode* child) override;

    SnSFVec3f centerOfMass;
    SnSFNode coord;
    SnMFNode displacers;
    SnSFFloat mass;
    SnMFFloat momentsOfInertia;
    SnSFString name;
};
