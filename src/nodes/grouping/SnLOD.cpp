/*
 * Picks one of several versions of an object by the viewer's distance and passes the traversal to
 * it. Both node classes hand their level list and currentLevel to the static SnLODLevels
 * functions: choose turns distance into an index, and render draws from that index and stores the
 * level it reached. Evaluation, and for SnLOD the path walk, then read currentLevel, so they
 * follow the last drawing and find nothing before the first one. Ray queries choose afresh when
 * they have a camera and leave currentLevel unchanged.
 */
#include "nodes/grouping/SnLOD.h"

#include <cmath>
#include <cstring>

#include "render/GCamera.h"
#include "render/GMatrixStack.h"
#include "render/GglRenderTraversal.h"

#include "geometry/GRaySelectTraversal.h"
#include "render/GBBoxTraversal.h"
#include "render/GNode.h"
#include "render/GPathElement.h"
#include "render/GPathTraversal.h"
#include "scenegraph/SnFieldRegistration.h"
#include "scenegraph/SnMetadata.h"
#include "scenegraph/SnNodeFieldTypes.h"

SN_NODE_IMPLEMENT(SnLOD, SnChildNode)
SN_NODE_IMPLEMENT(SnLODX3D, SnGroup)

SnNode* SnLODLevels::eval(const SnMFNode& levels, int currentLevel)
{
    return currentLevel >= 0 ? levels.get1(currentLevel) : nullptr;
}

int SnLODLevels::traverse(const SnMFNode& levels, GTraversal& t)
{
    // Levels are alternatives, so a plain walk takes one of them; visiting all would count the
    // same object several times.
    if (!t.traverseAll) {
        SnNode* first = levels.get1(0);
        return first ? first->Traverse(t) : 0;
    }
    int result = 0;
    for (int i = 0; i < levels.getNum(); i++)
        if (SnNode* child = levels.get1(i))
            result = child->Traverse(t);
    return result;
}

// With ranges 10 and 50 and three levels, distance 10 gives level 0 (the limit is inclusive), 30
// gives 1 and 60 gives 2.
int SnLODLevels::choose(GGeometryTraversal& t, const Point3<float>& center, const SnMFFloat& range,
                        int n, bool scaled)
{
    const GCamera* camera = t.camera;
    // An explicit lodViewer takes precedence over the camera, so a walk may choose levels for
    // another viewpoint, even with no camera at all.
    const Point3<float>* viewer = t.lodViewer ? t.lodViewer : camera ? &camera->position : nullptr;
    if (!viewer || n <= 0)
        return 0;
    GMatrixStack* placed = GMatrixStack::Current(t);
    const bool useScale = scaled && t.distanceScaled;
    const int r = range.getNum();
    int index = 0;
    if (r > 0) {
        float d;
        if (placed) {
            // Ranges are compared in the node's own frame, so the viewer is brought into it rather
            // than the center into world space.
            const Matrix& inverse = placed->GetInverse();
            d = (center - inverse * *viewer).Length();
            if (useScale)
                d = d * (1 / t.distanceScale) * inverse.ScaleFactor();
        } else {
            d = (center - *viewer).Length();
            if (useScale)
                d = d * (1 / t.distanceScale);
        }
        // Beyond the last range, or with a NaN distance, no comparison succeeds and the count of
        // ranges stands.
        index = r;
        for (int i = 0; i < r; i++)
            if (d <= range[i]) {
                index = i;
                break;
            }
    } else {
        const Point3<float> world = placed ? placed->transformation * center : center;
        float d = (world - *viewer).Length();
        if (useScale)
            d = d * (1 / t.distanceScale);
        // Without a camera the limit is 0, the division gives infinity or NaN, and level 0
        // results. With zFar 100 and four levels, distance 50 gives 1.5, hence level 1; the last
        // level starts at 100.
        const double limit = camera ? camera->zFar : 0;
        const double spread = double(d) / limit * (n - 1);
        // Clamped before the conversion: a huge, NaN or infinite spread has no int value.
        if (!(spread >= 0) || !std::isfinite(spread))
            index = 0;
        else
            index = spread >= n - 1 ? n - 1 : int(spread);
    }
    // There may be more ranges than levels: with two ranges and two levels, index 2 becomes 1.
    return index < n ? index : n - 1;
}

// Starts at level i and moves to coarser ones only while a loading level answers negative. If
// level 0 is an Inline answering -1 and level 1 a Group, level 1 is drawn and currentLevel ends at
// 1.
int SnLODLevels::render(const SnMFNode& levels, int i, int& currentLevel, GglRenderTraversal& t,
                        SnSFInt32* levelOut, bool textures, bool force)
{
    static const TypeInfo* const inlineRecord = SnGroup::recordNamed("SnInline");
    static const TypeInfo* const textureRecord = SnGroup::recordNamed("SnImageTexture");
    int result = 0;
    for (; i < levels.getNum(); i++) {
        SnNode* child = levels.get1(i);
        // A null entry ends the search; the answer is 0, or the negative one of the level tried
        // before it.
        if (!child)
            return result;
        if (currentLevel != i) {
            // The walks' count weighs an LOD by the level it draws: another is a change there.
            currentLevel = i;
            SnNode::noteStructureChange(levels.getOwner());
        }
        SnNode* node = child->Eval(t);
        if (!node)
            return result;
        // The output starts at 0, so a first drawing of level 0 sends nothing.
        if (levelOut && levelOut->getValue() != i)
            levelOut->setValue(i);
        // A record is null when its class is not linked, hence the test before each IsA.
        const bool loading = (inlineRecord && node->IsA(inlineRecord)) ||
            (textures && textureRecord && node->IsA(textureRecord));
        result = node->Traverse(t);
        if (force || !loading || result >= 0)
            return result;
    }
    return result;
}

int SnLODLevels::chooseForRay(GRaySelectTraversal& t, const Point3<float>& center,
                              const SnMFFloat& range, int n, bool scaled, int currentLevel)
{
    int index;
    if (range.getNum() == 0)
        index = 0;
    else if (!t.camera)
        index = currentLevel;
    else
        index = choose(t, center, range, n, scaled);
    // A currentLevel of -1 passes through unchanged, and raySelect then visits nothing.
    return index < n ? index : n - 1;
}

int SnLODLevels::raySelect(SnNode* self, SnMFNode& levels, int i, GRaySelectTraversal& t)
{
    static const TypeInfo* const inlineRecord = SnGroup::recordNamed("SnInline");
    // The element lives on this stack frame, so the loop leaves by break, never by return:
    // currentPath must be restored before the function ends.
    GPathElement here(self, t.currentPath);
    here.field = &levels;
    t.currentPath = &here;
    int result = 0;
    for (; i >= 0 && i < levels.getNum(); i++) {
        SnNode* child = levels.get1(i);
        if (!child)
            break;
        // Set again for each level tried, so that a recorded hit names the level actually walked.
        here.index = i;
        SnNode* node = child->Eval(t);
        if (!node)
            break;
        result = node->Traverse(t);
        if (!(inlineRecord && node->IsA(inlineRecord)) || result >= 0)
            break;
    }
    t.currentPath = here.next;
    return result;
}

SnLOD::SnLOD()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("level", level, SnFieldKindExposedField);
    r.field("center", center, SnFieldKindField);
    r.field("range", range, SnFieldKindField);
    addMetadataField(r);
    // SnLOD does not derive from SnGroupingNode, so it sets that class's flag itself.
    setFlags(SnGroupingNode::standardNode);
}

int SnLOD::Do(GTraversal& t)
{
    return SnLODLevels::traverse(level, t);
}

int SnLOD::Do(GglRenderTraversal& t)
{
    const int n = level.getNum();
    if (n == 0)
        return 0;
    const int i = SnLODLevels::choose(t, center.getValue(), range, n, true);
    return SnLODLevels::render(level, i, currentLevel, t, nullptr, true, false);
}

// Taking every level keeps the box valid whichever one is drawn, with no new measuring when the
// level switches.
int SnLOD::Do(GBBoxTraversal& t)
{
    int result = 0;
    for (int i = 0; i < level.getNum(); i++)
        if (SnNode* child = level.get1(i))
            result = child->Traverse(t);
    return result;
}

int SnLOD::Do(GPathTraversal& t)
{
    GPathElement here(this, t.currentPath);
    t.currentPath = &here;
    here.field = &level;
    int result = 0;
    if (t.traverseAll) {
        for (int i = 0; i < level.getNum(); i++) {
            here.index = i;
            if (SnNode* child = level.get1(i))
                result = child->Traverse(t);
        }
    } else if (const int last = level.getNum() - 1; currentLevel >= 0 && last >= 0) {
        // The list may have shrunk since the last drawing: with currentLevel 5 and three levels,
        // index 2 is used.
        here.index = currentLevel < last ? currentLevel : last;
        if (SnNode* child = level.get1(here.index))
            result = child->Traverse(t);
    }
    t.currentPath = here.next;
    return result;
}

int SnLOD::Do(GRaySelectTraversal& t)
{
    if (t.traverseAll)
        return Do(static_cast<GPathTraversal&>(t));
    const int n = level.getNum();
    if (n == 0)
        return 0;
    const int i = SnLODLevels::chooseForRay(t, center.getValue(), range, n, true, currentLevel);
    return SnLODLevels::raySelect(this, level, i, t);
}

SnField* SnLOD::getField(const char* name) const
{
    // The node's own table is asked first; the alias lets code written for groups find the levels
    // under the name it expects.
    SnField* field = SnChildNode::getField(name);
    if (!field && name && std::strcmp(name, "children") == 0)
        return const_cast<SnMFNode*>(&level);
    return field;
}

int SnLOD::addChild(SnNode* child)
{
    if (!child)
        return 0;
    if (child->IsA(SnMetadataObject::info))
        return SnNodeMetadata::addChild(child);
    if (!SnFieldTakesNode(this, &level, child))
        return 0;
    level.append(child);
    level.OnChanged();
    return 1;
}

bool SnLOD::computeCopyOnInstance(SnCopyContext& ctx)
{
    // Instances sharing one node would overwrite each other's currentLevel when seen from
    // different distances.
    setFlags(copyOnInstance);
    return SnChildNode::computeCopyOnInstance(ctx);
}

SnNode* SnLOD::Eval(GTraversal&)
{
    return SnLODLevels::eval(level, currentLevel);
}

int SnLOD::OnChanged()
{
    setRedrawBBox();
    return SnChildNode::OnChanged();
}

SnLODX3D::SnLODX3D() : forceTransitions(false), levelChanged(0)
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    // The box fields carry the x3dOnly mark here, unlike in the plain groups.
    registerBBoxFields(r, SnFieldEntry::x3dOnly);
    addMetadataField(r);
    r.field("center", center, SnFieldKindExposedField);
    r.field("range", range, SnFieldKindExposedField);
    r.field("forceTransitions", forceTransitions, SnFieldKindExposedField);
    r.field("level", levelChanged, SnFieldKindEventOut);
    registerChildrenField(r);
    registerChildEvents(r);
    setStandardNode(true);
}

int SnLODX3D::Do(GTraversal& t)
{
    return SnLODLevels::traverse(children, t);
}

SnNode* SnLODX3D::Eval(GTraversal&)
{
    return SnLODLevels::eval(children, currentLevel);
}

int SnLODX3D::OnFieldChanged(SnField* field)
{
    // An LOD drawn at several places (one node under DEF/USE) sends a level for each, so this
    // changes on every frame of a world at rest; a frame asked for here would never stop.
    if (field == &levelChanged)
        return 0;
    return SnGroup::OnFieldChanged(field);
}

int SnLODX3D::Do(GglRenderTraversal& t)
{
    const int n = children.getNum();
    if (n == 0)
        return 0;
    if (!(status & statusComputed))
        computeStatusFlags(t);
    const bool viewCulling = t.viewCulling;
    const bool culled = cullDeclaredBox(t, false);
    // Restored before the level is drawn, so the box test cannot change how the levels below are
    // culled.
    t.viewCulling = viewCulling;
    if (culled)
        return GDO_CULLED;
    const bool force = forceTransitions.getValue();
    // Forced transitions ignore the distance scale, and render then keeps to the chosen level even
    // while it is loading.
    const int i = SnLODLevels::choose(t, center.getValue(), range, n, !force);
    return SnLODLevels::render(children, i, currentLevel, t, &levelChanged, false, force);
}

int SnLODX3D::Do(GRaySelectTraversal& t)
{
    if (t.traverseAll)
        return Do(static_cast<GTraversal&>(t));
    const int n = children.getNum();
    if (n == 0)
        return 0;
    // status starts at 0, so without this step a declared box would look absent and the cull test
    // would be skipped.
    if (!(status & statusComputed))
        computeStatusFlags(t);
    if ((status & hasDeclaredBox) && !t.CullCheck(bboxCenter, bboxSize))
        return GDO_CULLED;
    const int i = SnLODLevels::chooseForRay(t, center.getValue(), range, n,
                                            !forceTransitions.getValue(), currentLevel);
    return SnLODLevels::raySelect(this, children, i, t);
}
