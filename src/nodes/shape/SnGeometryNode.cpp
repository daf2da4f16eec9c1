/*
 * Keeps the shell that a geometry node draws, measures and writes, and manages its life. Derived
 * classes make it in BuildShell and install it through SetShell; traversals build it when needed,
 * and a field change normally drops it so that the next use builds it again. The patch methods
 * avoid that cost by putting new coordinates, normals or texture coordinates into the existing
 * shell, and drop it when the new values do not fit.
 */
#include "nodes/shape/SnGeometryNode.h"

#include <algorithm>

#include "base/GReporter.h"
#include "base/math/Plane3.h"
#include "geometry/GShell.h"
#include "geometry/GShellI.h"
#include "geometry/GTriangulationBudget.h"
#include "io/GioTraversal.h"
#include "nodes/shape/SnCoordinate.h"
#include "nodes/shape/SnTextureCoordinate.h"
#include "nodes/shape/SnTextureCoordinateGenerator.h"
#include "render/GBBoxStack.h"
#include "render/GBBoxTraversal.h"
#include "render/GMatrixStack.h"
#include "render/GTraversal.h"
#include "scenegraph/SnField.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnGeometryNode, SnChildNode)

SnGeometryNode::SnGeometryNode()
{
    SnFieldRegistration registration(this, fieldData, &termClass, firstInstance);
    markBuiltIn();
}

SnGeometryNode::~SnGeometryNode()
{
    SetShell(nullptr);
}

// The outgoing shell leaves its topology source before the assignment, since the node may hold the
// last reference to it. Setting the same shell again skips that step and only updates it.
void SnGeometryNode::SetShell(GShell* s)
{
    if (shell && shell.get() != s && shell->TopologySource())
        shell->LeaveTopologySource();
    shell = s;
    if (shell)
        shell->Update();
}

// The base has nothing to build from; an override installs its result with SetShell.
int SnGeometryNode::BuildShell(GTraversal&)
{
    return 0;
}

// May still answer null, when BuildShell installs nothing.
GShell* SnGeometryNode::shellFor(GTraversal& t)
{
    // Lists made again from fields that changed since: the shell is built from them.
    if (!shell || shell->TopologyLost())
        BuildShell(t);
    // Costly faces fanned because the budget they share ran out: a later frame builds the shell
    // again within its own.
    if (shell && shell->fannedForBudget > 0)
        if (GTriangulationBudget* budget = GTriangulationBudget::Current()) {
            // The count is cleared once the wait is registered, so one build asks only once.
            // Without a current budget it stays, and a later call can ask.
            budget->Wait(this, shell->fannedForBudget);
            shell->fannedForBudget = 0;
        }
    return shell;
}

// The kind is tested on the evaluated node, not the one held in the field, and this test is what
// makes the callers' static casts valid. Without a traversal the node is evaluated outside any
// pass, as the patch methods do.
SnNode* SnGeometryNode::propertyNode(const SnSFNode& field, GTraversal* t,
                                     std::initializer_list<TypeId> kinds)
{
    SnNode* node = field.getValue();
    if (node)
        node = t ? node->Eval(*t) : node->Eval(false);
    if (!node)
        return nullptr;
    for (TypeId kind : kinds)
        if (node->IsA(kind))
            return node;
    return nullptr;
}

// An open stack element collects the box in local space, while worldBox takes it through the
// current matrix. An empty box changes neither, and is not counted.
void SnGeometryNode::addLocalBox(GBBoxTraversal& t, const BBox3<float>& box)
{
    if (box.IsEmpty())
        return;
    const Matrix identity = IdentityMatrix();
    if (GBBoxStack* element = GBBoxStack::Current(t)) {
        ++element->count;
        element->box.Union(identity, box);
    }
    GMatrixStack* placed = GMatrixStack::Current(t);
    t.worldBox.Union(placed ? placed->transformation : identity, box);
}

// A value of another field type is ignored. When an event and its field are the same object there
// is nothing to copy, so the marking as set and the notification are done by hand.
void SnGeometryNode::assignFromEvent(SnField& target, SnField* value)
{
    if (!value || value->Id() != target.Id())
        return;
    if (value != &target) {
        target = *value;  // notifies as set
        return;
    }
    target.setDefault(false);
    target.OnChanged();
}

int SnGeometryNode::Do(GTraversal& t)
{
    if (t.traverseAll && !t.traverseAllFields)
        return TraverseAllNodeFields(t);
    // Unlike shellFor, this builds only when the traversal asks for it, and does not look for lost
    // topology.
    if (!shell && t.buildFlag)
        BuildShell(t);
    if (!shell)
        return GDO_NOTHING;
    return shell->Traverse(t);
}

int SnGeometryNode::Do(GBBoxTraversal& t)
{
    if (GShell* s = shellFor(t))
        return s->Traverse(t);
    // The cast picks the general overload; without it this method would call itself without end.
    return Do(static_cast<GTraversal&>(t));
}

int SnGeometryNode::Do(ISceneWriter& writer)
{
    GioTraversal& t = GioTraversal::Of(writer);
    // Only a node of exactly this class writes its shell in place of itself; derived classes, and
    // any XML output, write their fields.
    if (Id() != SnGeometryNode::info || t.xmlEncoding)
        return SnChildNode::Do(writer);
    if (!shell)
        BuildShell(t);
    if (shell)
        return shell->Do(writer);
    return SnChildNode::Do(writer);
}

SnNode* SnGeometryNode::EvalAs(TypeId, int)
{
    return nullptr;
}

int SnGeometryNode::OnFieldChanged(SnField* field)
{
    setRedrawBBox();
    // Transparency quality does not shape the geometry, so the shell is kept.
    if (field == &useTransparentQuality)
        return 0;
    SetShell(nullptr);
    return SnChildNode::OnFieldChanged(field);
}

bool SnGeometryNode::getBBox(BBox3<float>& box)
{
    if (shell)
        return shell->getBBox(box);
    // With no shell the node runs a bounding pass of its own, which may build one. The box is
    // assigned even when the answer is false.
    GBBoxTraversal t;
    t.player = getBrowser();
    t.InitializeAttributes();
    Traverse(t);
    box = t.worldBox;
    return !box.IsEmpty();
}

bool SnGeometryNode::isOutside(const Point3<float>& p) const
{
    return shell && shell->isOutside(p);
}

bool SnGeometryNode::isPlanar() const
{
    Plane3<float> plane;
    return shell && shell->isPlanar(plane) == 1;
}

bool SnGeometryNode::isSolid() const
{
    // The kernel keeps no one-sidedness mark on its shells, so a shell never claims it.
    return false;
}

bool SnGeometryNode::isConvex() const
{
    return shell && shell->isConvex();
}

bool SnGeometryNode::getModeCCW() const
{
    return true;
}

int32_t SnGeometryNode::getTransparentQuality() const
{
    return useTransparentQuality.getValue();
}

// Answers 1 when the node was a generator or a multi-texture node and has been applied, and 0 when
// the caller must deal with the coordinates itself.
int SnGeometryNode::SetTexGen(GTraversal& t, GShell* s, SnNode* texCoordNode)
{
    if (texCoordNode && texCoordNode->IsA(SnTexCoordGenerator::info)) {
        s->SetVP(0, 0, nullptr, 2);
        s->SetTexGen(0, static_cast<SnTexCoordGenerator*>(texCoordNode));
        return 1;
    }
    if (!texCoordNode || !texCoordNode->IsA(SnMultiTextureCoordinate::info))
        return 0;
    const SnMFNode& entries = static_cast<SnMultiTextureCoordinate*>(texCoordNode)->coord;
    const int n = std::min(entries.getNum(), 8);
    GReporter* reporter = t.getReporter();
    // Becomes the highest unit bound plus one, not a count: a coordinate, an empty entry and a
    // generator give 3.
    int units = 0;
    for (int unit = 0; unit < n; ++unit) {
        SnNode* entry = entries.get1(unit);
        if (!entry)
            continue;  // the unit keeps what it had
        entry = entry->Eval(t);
        if (entry && entry->IsA(SnTexCoordGenerator::info)) {
            s->SetTexGen(unit, static_cast<SnTexCoordGenerator*>(entry));
            units = unit + 1;
        } else if (entry && entry->IsA(SnTextureCoordinate::info)) {
            const SnMFVec2f& points = static_cast<SnTextureCoordinate*>(entry)->point;
            PointArray coords;
            points.getPoint(coords);
            // An indexed shell needs as many entries as its indices reach, any other shell one per
            // vertex. With 8 required and 3 given, the list is lengthened to 8, whether or not
            // warnings are on.
            const int required = s->IsA(GShellI::info) ? s->GetMaxI()->texCoord : s->GetVertexCnt();
            if (coords.getLength() < required) {
                if (reporter && !reporter->noWarnings)
                    reporter->Warning(" to few texture coordinates %d  Required : %d",
                                      points.getNum(), required);
                coords.Resize(required, true);
            }
            s->SetTexGen(unit, nullptr);
            s->SetVP(unit, coords, 2);
            units = unit + 1;
        } else {
            s->SetTexGen(unit, nullptr);
            s->SetVP(unit, 0, nullptr, 2);
        }
    }
    // The edit mark is raised only when the number of units really changes.
    if (units != s->numTexUnits) {
        s->edit_flags |= GShell::EditVertexAttributes;
        s->numTexUnits = units;
    }
    return 1;
}

// A null result tells the patch method to return answer at once. That is 1 when there was no shell
// to patch, as the next build reads the new values anyway, and rules.dropped when the shell had to
// go.
GShell* SnGeometryNode::patchableShell(const PropertyChangeRules& rules, int& answer)
{
    answer = 1;
    if (!shell)
        return nullptr;
    if (partNodes.getNum() > 0) {
        answer = dropShell(rules);
        return nullptr;
    }
    // Lists the shell let go come back before the patch reads them; made from values the
    // change already reached, they may not, and the shell is built again instead.
    if (shell->flags & GShell::TopologyLeftFlag)
        shell->Faces();
    if (shell->TopologyLost()) {
        answer = dropShell(rules);
        return nullptr;
    }
    return shell;
}

void SnGeometryNode::clearColours(GShell& s)
{
    s.SetVC(0, nullptr);
    s.SetFC(0, nullptr);
    s.SetVCRGBA(0, nullptr);
    s.SetFCRGBA(0, nullptr);
}

int SnGeometryNode::dropShell(const PropertyChangeRules& rules)
{
    SetShell(nullptr);
    setRedrawBBox();
    return rules.dropped;
}

// The number of values a patch must supply. The member pointer picks which index maximum counts
// for an indexed shell; otherwise it is one per vertex.
int SnGeometryNode::valuesRead(GShell& s, int32_t GVertexI::*kind, const PropertyChangeRules& rules)
{
    if (rules.coverIndices && s.IsA(GShellI::info))
        return s.GetMaxI()->*kind;
    return s.v.getLength();
}

int SnGeometryNode::patchCoord(const SnSFNode& coord, const PropertyChangeRules& rules)
{
    int answer = 0;
    GShell* s = patchableShell(rules, answer);
    if (!s)
        return answer;
    auto* points = static_cast<SnCoordinate*>(propertyNode(coord, nullptr, {SnCoordinate::info}));
    // Fewer points than the shell has vertices could leave its faces pointing past the end, so it
    // is dropped; extra points are accepted.
    if (!points || points->point.getNum() < s->v.getLength() || s->GetFaceCount() == 0) {
        dropShell(rules);
        return coord.getValue() ? rules.dropped : 1;
    }
    s->SetVByRef(points->point.getNum(), points->point.getValues());
    s->MarkDynamic();
    s->UpdateActions();
    // Moved points change the bounds, so the box is marked too; the normal and texture patches
    // only ask for a redraw.
    setRedrawBBox();
    return 1;
}

int SnGeometryNode::patchNormals(const SnSFNode& normal, bool perVertex, bool ccw,
                                 const PropertyChangeRules& rules)
{
    int answer = 0;
    GShell* s = patchableShell(rules, answer);
    if (!s)
        return answer;
    auto* normals = static_cast<SnNormal*>(propertyNode(normal, nullptr, {SnNormal::info}));
    // Normals that are missing or not given per vertex are not patched, and the shell stays as it
    // is.
    if (!normals || !perVertex)
        return rules.unchanged;
    if (normals->vector.getNum() < valuesRead(*s, &GVertexI::normal, rules))
        return dropShell(rules);
    s->SetVNByRef(normals->vector.getNum(), normals->vector.getValues(), true, !ccw);
    s->MarkDynamic();
    setRedraw();
    return 1;
}

int SnGeometryNode::patchTexCoords(const SnSFNode& texCoord, const PropertyChangeRules& rules)
{
    int answer = 0;
    GShell* s = patchableShell(rules, answer);
    if (!s)
        return answer;
    SnNode* held = texCoord.getValue();
    // An empty field clears the coordinates of unit 0, whereas a held node that evaluates to
    // nothing leaves the shell alone.
    if (!held) {
        s->SetVP(0, 0, nullptr, 2);
        setRedraw();
        return 1;
    }
    SnNode* node = held->Eval(false);
    if (!node)
        return rules.unchanged;
    // Generators and multi-texture nodes need the full set-up, so the shell is dropped.
    if (!node->IsA(SnTextureCoordinate::info))
        return dropShell(rules);
    const SnMFVec2f& points = static_cast<SnTextureCoordinate*>(node)->point;
    if (points.getNum() < valuesRead(*s, &GVertexI::texCoord, rules))
        return dropShell(rules);
    PointArray coords;
    points.getPoint(coords);
    s->SetVP(0, coords, 2);
    s->MarkDynamic();
    setRedraw();
    return 1;
}
