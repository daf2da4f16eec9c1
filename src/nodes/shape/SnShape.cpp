/*
 * Passes a traversal on to the appearance and geometry held by a Shape and reports the geometry's
 * answer. Each Do sets t.currentShape before it visits a child and clears it before it returns, so
 * nodes below can find their shape only during the visit. The appearance goes first because the
 * geometry works with whatever appearance is current by then. Outside traversals, getBBox measures
 * the shape, addChild sorts unnamed children into the two fields, and the change handlers decide
 * between a new box and a mere redraw.
 */
#include "nodes/shape/SnShape.h"

#include "nodes/shape/ShapeFieldFlags.h"
#include "nodes/shape/SnAppearance.h"
#include "nodes/shape/SnGeometryNode.h"
#include "nodes/shape/SnMaterial.h"
#include "render/GBBoxTraversal.h"
#include "render/GPathElement.h"
#include "render/GPathTraversal.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldRegistration.h"
#include "scenegraph/SnKindOf.h"
#include "scenegraph/SnMetadata.h"

SN_NODE_IMPLEMENT(SnShape, SnChildNode)

SnShape::SnShape()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("appearance", appearance, SnFieldKindExposedField, kVrml97Field);
    r.field("geometry", geometry, SnFieldKindExposedField, kVrml97Field);
    r.field("bboxSize", bboxSize, SnFieldKindExposedField, kX3dOnlyField);
    r.field("bboxCenter", bboxCenter, SnFieldKindExposedField, kX3dOnlyField);
    addMetadataField(r);
    setFlags(interfaceFixed);
}

int SnShape::visitGeometry(GTraversal& t)
{
    SnNode* node = geometry.getValue();
    return node ? node->Traverse(t) : 0;
}

int SnShape::Do(GTraversal& t)
{
    t.currentShape = this;
    if (SnNode* node = appearance.getValue())
        node->Traverse(t);
    const int answer = visitGeometry(t);
    t.currentShape = nullptr;
    return answer;
}

// The appearance is not visited, since it adds nothing to the extent.
int SnShape::Do(GBBoxTraversal& t)
{
    t.currentShape = this;
    const int answer = visitGeometry(t);
    t.currentShape = nullptr;
    return answer;
}

int SnShape::Do(GglRenderTraversal& t)
{
    t.currentShape = this;
    // Render op 12 is off while a render method draws with a state of its own (edge passes,
    // shadow maps): the appearance current before the Shape then stays current.
    if (t.facesFilled) {
        SnNode* node = appearance.getValue();
        // An empty field falls back on the player's default appearance, which may itself be null.
        if (!node)
            node = t.playerNodes[GTraversal::defaultAppearanceNode];
        if (node) {
            node->Traverse(t);
        } else if (t.currentAppearance) {
            // With no appearance at all, one left by an earlier shape must not colour this one.
            // Clearing appearanceApplied makes the next drawn geometry set up its state again;
            // when nothing was current, the flag can stay.
            t.currentAppearance = nullptr;
            t.appearanceApplied = false;
        }
    }
    const int answer = visitGeometry(t);
    t.currentShape = nullptr;
    // Reported whatever the geometry answered, so a culled shape counts too.
    t.ShapeDrawn(getWalkTally().weight.load(std::memory_order_relaxed));
    return answer;
}

int SnShape::Do(GPathTraversal& t)
{
    // This path element lives on the stack, so it must be unlinked before the return. Its field is
    // switched before each visit, so that the path tells which field leads to the node being
    // visited.
    GPathElement here(this, t.currentPath);
    t.currentPath = &here;
    t.currentShape = this;
    if (SnNode* node = appearance.getValue()) {
        here.field = &appearance;
        node->Traverse(t);
    }
    int answer = 0;
    if (SnNode* node = geometry.getValue()) {
        here.field = &geometry;
        answer = node->Traverse(t);
    }
    t.currentShape = nullptr;
    t.currentPath = here.next;
    return answer;
}

bool SnShape::getBBox(BBox3<float>& box)
{
    const Point3<float>& size = bboxSize.getValue();
    // For example, size (2, 4, 6) with center (1, 0, 0) gives the box from (0, -2, -3) to (2, 2,
    // 3), and the geometry is not asked.
    if (size.x > 0 || size.y > 0 || size.z > 0) {
        const Point3<float>& center = bboxCenter.getValue();
        const Point3<float> half = size * 0.5f;
        box = BBox3<float>(center - half, center + half);
        return true;
    }
    SnNode* node = geometry.getValue();
    if (!node)
        return false;
    if (node->IsA(SnGeometryNode::info))
        return static_cast<SnGeometryNode*>(node)->getBBox(box);
    // Any other node (a prototype instance) is measured by a box walk.
    GBBoxTraversal t;
    t.InitializeAttributes();
    node->Traverse(t);
    // An empty walk leaves the caller's box as it was.
    if (t.worldBox.IsEmpty())
        return false;
    box = t.worldBox;
    return true;
}

int SnShape::addChild(SnNode* child)
{
    if (!child)
        return 0;
    if (child->IsA(SnMetadataObject::info))
        return SnChildNode::addChild(child);
    if (child->IsA(SnAppearanceNode::info)) {
        appearance.set(child, true);
        return 1;
    }
    if (child->IsA(SnGeometryNode::info)) {
        geometry.set(child, true);
        return 1;
    }
    if (child->IsA(SnMaterial::info) || SnIsKindOf(child, "SnTexture") ||
        SnIsKindOf(child, "SnTextureTransform")) {
        if (!appearance.getValue())
            appearance.set(new SnAppearance, true);
        SnNode* holder = appearance.getValue();
        // Another kind of appearance node in the field is not replaced: the child is refused with
        // 0.
        return holder->IsA(SnAppearance::info) ? holder->addChild(child) : 0;
    }
    return 0;
}

int SnShape::checkForDefaultValues(int)
{
    if (!appearance.getValue())
        appearance.setDefault(true);
    if (!geometry.getValue())
        geometry.setDefault(true);
    return 0;
}

int SnShape::OnFieldChanged(SnField* field)
{
    if (field == &geometry)
        setRedrawBBox();
    else
        setRedraw();
    return SnChildNode::OnFieldChanged(field);
}

int SnShape::OnChildChanged(SnNode* child)
{
    setRedraw();
    return SnChildNode::OnChildChanged(child);
}
