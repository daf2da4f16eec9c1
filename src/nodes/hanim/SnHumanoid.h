#pragma once
// SnHumanoid: the node "Humanoid" ("HAnimHumanoid"): the root of an articulated figure. Its
// skeleton of Joints, Segments and Sites is drawn under its transformation; every drawn frame
// the Joints deform the skin's rest pose (taken once from skinCoord and skinNormal) and the
// result is written back into that Coordinate and Normal before the skin is drawn.

#include <vector>

#include "nodes/grouping/SnTransform.h"
#include "scenegraph/SnMFString.h"
#include "scenegraph/SnSFString.h"

class GBBoxTraversal;
class SnCoordinate;

class SnHumanoid : public SnTransform {
    SN_NODE_DECLARE(SnHumanoid);

public:
    SnHumanoid();

    using SnTransform::Do;
    // skeleton, then skin, then viewpoints; the answer is the skeleton's.
    int Do(GTraversal& t) override;
    int Do(GPathTraversal& t) override;
    // The skeleton and skin under the local matrix; never a hit of its own.
    int Do(GRaySelectTraversal& t) override;
    // The skeleton's and the skin's boxes, or the declared one; viewpoints never count.
    int Do(GBBoxTraversal& t) override;
    // Culled by the declared box (-4, nothing deformed); otherwise the skeleton deforms the skin,
    // the result is written back and the skin is drawn.
    int Do(GglRenderTraversal& t) override;

    // Segment, Site, Joint, viewpoint, Coordinate, Normal, metadata, then any child node to
    // skin; anything else is refused (0).
    int addChild(SnNode* child) override;
    // A new skinCoord or skinNormal makes the next frame take the rest pose anew.
    int OnFieldChanged(SnField* field) override;

    // Event handlers.
    void set_fraction(SnField* value);
    void set_joints(SnField* value);
    void set_skeleton(SnField* value);
    void set_skinCoord(SnField* value);
    void set_skinNormal(SnField* value);

    SnMFString infoText;  // the field "info"
    SnMFNode joints;
    SnSFString name;
    SnMFNode segments;
    SnMFNode sites;
    SnMFNode skin;
    SnSFNode skinCoord;
    SnSFNode skinNormal;
    SnSFString version;
    SnMFNode viewpoints;

    // The skin's rest pose, kept until skinCoord (skinNormal) changes, and this frame's result.
    const std::vector<Point3<float>>& getRestCoords() const { return restCoords; }
    const std::vector<Point3<float>>& getDeformedCoords() const { return deformedCoords; }

private:
    static void takeList(SnMFNode& target, SnField* value);
    int renderSkeleton(GglRenderTraversal& t);
    // The skin pass with coordinates P: rest pose, skeleton, write-back, skin.
    int renderSkin(GglRenderTraversal& t, SnCoordinate& coordinate);
    // One message per rest pose for skinCoordIndex entries outside it and for listed points whose
    // weights do not sum to one.
    void reportSkinProblems(GTraversal& t, int skipped, int unbalanced);

    std::vector<Point3<float>> restCoords, restNormals, deformedCoords, deformedNormals;
    bool checkRestPose = true;  // the rest pose was taken anew: look at its weights once
};
