#pragma once
// The LOD nodes: alternative versions of one object, finest first, of which a render draws the
// one chosen by the viewer's distance. SnLOD is the VRML97 node (a child node, levels in level),
// SnLODX3D the X3D one (a group, levels in children, with forceTransitions and a level output).
// Both keep the index of the level last drawn, so that evaluation and paths follow the drawing.

#include "nodes/grouping/SnGroup.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnMFNumber.h"
#include "scenegraph/SnNodeMetadata.h"
#include "scenegraph/SnSFBool.h"
#include "scenegraph/SnSFNumber.h"

class GBBoxTraversal;
class GGeometryTraversal;
class GglRenderTraversal;
class GRaySelectTraversal;

// What both LOD classes share over their level list and current level.
class SnLODLevels {
public:
    // The level last drawn, null when none was or it is out of range.
    static SnNode* eval(const SnMFNode& levels, int currentLevel);
    // With the visit-all flag every non-null level, else level 0 alone.
    static int traverse(const SnMFNode& levels, GTraversal& t);
    // The level for the viewer's distance from center, 0 .. n-1 (0 without a viewer). With
    // ranges: the first i with distance <= range[i], else the count of ranges. Without: the
    // levels spread evenly from 0 to the camera's visibility limit; a distance too large, NaN
    // or infinite never reaches the integer conversion. scaled: the LOD scale applies.
    static int choose(GGeometryTraversal& t, const Point3<float>& center, const SnMFFloat& range,
                      int n, bool scaled);
    // Draws level i; a level standing for an Inline whose scene has not arrived (or, with
    // textures, an image texture) answering a negative result lets the next coarser level
    // stand in, unless force. levelOut (when given) is sent each level drawn that differs from
    // its value, before the level draws.
    static int render(const SnMFNode& levels, int i, int& currentLevel, GglRenderTraversal& t,
                      SnSFInt32* levelOut, bool textures, bool force);
    // The level a ray query walks: 0 without ranges, the level last drawn when the walk has no
    // camera, else the one the distance chooses; at most n-1, -1 when none was drawn yet.
    static int chooseForRay(GRaySelectTraversal& t, const Point3<float>& center,
                            const SnMFFloat& range, int n, bool scaled, int currentLevel);
    // Walks level i under a path element for self naming levels; an Inline whose scene has not
    // arrived answering a negative result lets the next coarser level stand in.
    static int raySelect(SnNode* self, SnMFNode& levels, int i, GRaySelectTraversal& t);
};

class SnLOD : public SnChildNode {
    SN_NODE_DECLARE(SnLOD);

public:
    SnLOD();

    using SnChildNode::Do;
    int Do(GTraversal& t) override;
    int Do(GBBoxTraversal& t) override;  // the union of every level
    // The level chosen by the viewer's distance (0 without levels).
    int Do(GglRenderTraversal& t) override;
    // Under one path element: every level with the visit-all flag, else the current level
    // (the last one when it lies beyond the list).
    int Do(GPathTraversal& t) override;
    // With the visit-all flag the path walk; else the level chosen as for drawing.
    int Do(GRaySelectTraversal& t) override;

    // "children" names level when the table has no field of that name.
    SnField* getField(const char* name) const override;
    using SnChildNode::getField;
    // A metadata node goes into metadata; any other node is appended to level (notified).
    int addChild(SnNode* child) override;
    // The current level is per node: an LOD is never shared between PROTO instances.
    bool computeCopyOnInstance(SnCopyContext& ctx) override;
    SnNode* Eval(GTraversal& t) override;
    int OnChanged() override;  // the box is recomputed

    SnMFNode level;
    SnSFVec3f center;
    SnMFFloat range;
    int currentLevel = -1;  // the level chosen by the last render
};

class SnLODX3D : public SnGroup {
    SN_NODE_DECLARE(SnLODX3D);

public:
    SnLODX3D();

    using SnGroup::Do;
    int Do(GTraversal& t) override;
    // Culled by the declared box (-4), else the level chosen by the viewer's distance, level
    // sent first when it changes (0 without children).
    int Do(GglRenderTraversal& t) override;
    // With the visit-all flag every child; else culled by the declared box (-4), then the
    // level chosen as for drawing. level is not sent.
    int Do(GRaySelectTraversal& t) override;
    SnNode* Eval(GTraversal& t) override;
    // level only reports what the drawing chose: sending it asks for no new frame.
    int OnFieldChanged(SnField* field) override;

    SnSFVec3f center;
    SnMFFloat range;
    SnSFBool forceTransitions;  // FALSE
    SnSFInt32 levelChanged;     // eventOut "level", 0
    int currentLevel = -1;
};
