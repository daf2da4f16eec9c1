#include "player/GWalkCountTraversal.h"

#include <algorithm>
#include <atomic>

#include "io/SnServiceVisit.h"
#include "nodes/grouping/SnGroup.h"
#include "nodes/grouping/SnGroupingNode.h"
#include "nodes/grouping/SnLOD.h"
#include "nodes/grouping/SnSwitch.h"
#include "nodes/shape/SnCone.h"
#include "nodes/shape/SnCylinder.h"
#include "nodes/shape/SnGeometryNode.h"
#include "nodes/shape/SnPointSet.h"
#include "nodes/shape/SnShape.h"
#include "nodes/shape/SnSphere.h"
#include "nodes/shape/SnText.h"
#include "render/SnElement.h"
#include "scenegraph/SnFieldData.h"
#include "scenegraph/SnFieldType.h"
#include "scenegraph/SnMFString.h"
#include "scenegraph/SnMField.h"
#include "scenegraph/SnMetadata.h"
#include "scenegraph/SnNode.h"
#include "scenegraph/SnSFString.h"

RT_IMPLEMENT_TYPE(GWalkCountTraversal, GPathTraversal)

namespace {

std::atomic<uint32_t> countsMade {0};

int64_t saturatedSum(int64_t a, int64_t b)
{
    return std::min(a + b, GWalkCountTraversal::kSaturated);
}

// What a count asks of a node's class, found once for each class: a type test walks the chain of
// its bases, and a count asks a dozen of every node it enters.
struct NodeKind {
    enum Choices : uint8_t { none, vrmlSwitch, x3dSwitch, vrmlLod, x3dLod };
    Choices choices = none;
    bool group = false;  // a grouping node, Switch or LOD: a passed group's weight
    bool shape = false;
    bool script = false;  // its values are no part of the walks
    bool geometry = false;
    bool pointSet = false;
    bool text = false;
    bool metadata = false;  // read by no drawing
    int64_t drawn = 0;      // a Sphere's, Cone's or Cylinder's own weight more
};

NodeKind findKind(const SnNode* node)
{
    NodeKind kind;
    static const TypeInfo* const scriptRecord = SnGroup::recordNamed("SnScript");
    if (node->IsA(SnSwitch::info))
        kind.choices = NodeKind::vrmlSwitch;
    else if (node->IsA(SnSwitchX3D::info))
        kind.choices = NodeKind::x3dSwitch;
    else if (node->IsA(SnLOD::info))
        kind.choices = NodeKind::vrmlLod;
    else if (node->IsA(SnLODX3D::info))
        kind.choices = NodeKind::x3dLod;
    kind.group =
        node->IsA(SnGroupingNode::info) || node->IsA(SnSwitch::info) || node->IsA(SnLOD::info);
    kind.shape = node->IsA(SnShape::info);
    kind.script = !kind.group && scriptRecord && node->IsA(scriptRecord);
    kind.geometry = node->IsA(SnGeometryNode::info);
    kind.pointSet = node->IsA(SnPointSet::info);
    kind.text = node->IsA(SnText::info);
    kind.metadata = node->IsA(SnMetadataObject::info);
    if (node->IsA(SnSphere::info))
        kind.drawn = GWalkCountTraversal::kSphereWeight;
    else if (node->IsA(SnCone::info) || node->IsA(SnCylinder::info))
        kind.drawn = GWalkCountTraversal::kConeWeight;
    return kind;
}

// A count asks it of every node several times: a world's few classes answer from a small table
// of the classes met last, in place of a map.
NodeKind kindOf(const SnNode* node)
{
    struct Known {
        const TypeInfo* record = nullptr;
        NodeKind kind;
    };
    constexpr int kKnown = 64;
    thread_local Known known[kKnown];
    const TypeInfo* record = node->Id().get();
    Known& slot = known[(reinterpret_cast<uintptr_t>(record) >> 4) % kKnown];
    if (slot.record != record)
        slot = {record, findKind(node)};
    return slot.kind;
}

// Whether a frame's drawing reads the node's values: a geometry's and those of the nodes it
// holds, never metadata.
bool readByDrawing(const NodeKind& kind, int32_t insideGeometry)
{
    return (kind.geometry || insideGeometry > 0) && !kind.metadata;
}

// Counts the geometry nodes open around a visit (their coordinates, normals... are weighed by
// their lists too), and the point sets among them (drawn a point at a time).
struct GeometryScope {
    GeometryScope(int32_t& open, int32_t& points, const NodeKind& kind)
        : open(open), points(points), geometry(kind.geometry), pointSet(kind.pointSet)
    {
        open += geometry;
        points += pointSet;
    }
    ~GeometryScope()
    {
        open -= geometry;
        points -= pointSet;
    }
    int32_t &open, &points;
    const bool geometry, pointSet;
};

}  // namespace

GWalkCountTraversal::GWalkCountTraversal()
{
    traverseAll = true;
    traverseAllFields = true;
    scriptSwitch = true;
    loadingAllowed = false;
    // A node met again inside itself is one whose count is under way: it adds nothing, as the
    // walks do not enter it there.
    revisitsPath = true;
    cutNodes = CutNodes::entered;
    nodeVisitLimit = INT64_MAX;  // one visit per node and reference
}

void GWalkCountTraversal::InitializeAttributes()
{
    InitializeSnAttributes(*this, 0);
    GGeometryTraversal::InitializeAttributes();
}

int64_t GWalkCountTraversal::Count(SnNode* const* roots, int n, GWalkCountCache* with)
{
    table = with ? with : &ownTable;
    if (!with)
        ownTable.Clear();
    table->entered = 0;
    number = ++countsMade;
    if (number == 0)  // 0 is no count's
        number = ++countsMade;
    selecting = false;
    metCut = false;
    counting.clear();
    counting.push_back({nullptr, {}, {}});
    for (int i = 0; i < n; i++)
        if (roots[i])
            roots[i]->Traverse(*this);
    Entered top = std::move(counting.back());
    counting.clear();
    total = top.work;
    GWalkCountCache::Record& root = table->records[nullptr];
    metCut = metCut || (root.holdsCut && !(root.children == top.children));
    root.drawnReferences = 1;  // what the roots hold is drawn
    table->SetChildren(nullptr, root, std::move(top.children));
    table->Release();
    reach = total.all;
    drawnReach = total.drawn;
    return total.drawn;
}

int GWalkCountTraversal::Select(SnNode* const* roots, int n, int64_t drawnBound,
                                int64_t hiddenBound, const SnNode* parent)
{
    selecting = true;
    drawnBudget = drawnBound;
    hiddenBudget = hiddenBound;
    // A walk that files what is left out meets each node there once.
    reach = int64_t(table->records.size());
    drawnReach = 0;
    cuts = 0;
    entered.assign(1, parent);
    uses.clear();
    marked.clear();
    markedParents.clear();
    usesMet = 0;
    for (int i = 0; i < n; i++)
        if (roots[i])
            roots[i]->Traverse(*this);
    // Then the choices a Switch hides, with what the drawn parts left.
    drawnLeft = drawnBudget;
    inHidden = true;
    drawnBudget = kSaturated;
    for (size_t i = 0; i < hidden.size(); i++) {
        entered.assign(1, hidden[i].first);
        hidden[i].second->Traverse(*this);
    }
    inHidden = false;
    hidden.clear();
    selecting = false;
    return cuts;
}

int GWalkCountTraversal::Do(GNode* object)
{
    auto* node = RTCast<SnNode>(object);
    if (!node)
        return 0;
    return selecting ? selectVisit(node) : countVisit(node);
}

void GWalkCountTraversal::measureValues(SnNode* node, int64_t& elements, int64_t& characters)
{
    elements = characters = 0;
    const SnFieldData* fields = node->getFieldData();
    const int n = fields ? fields->getNumFields() : 0;
    for (int i = 0; i < n; i++) {
        SnField* field = node->getField(i);
        if (!field)
            continue;
        // By the field's class code: one call, where a type test walks the class chain.
        switch (field->getFieldType()) {
        case SnSFStringClass:
            characters += static_cast<SnSFString*>(field)->getValue().getLength();
            break;
        case SnMFStringClass: {
            const auto* strings = static_cast<SnMFString*>(field);
            const int num = strings->getNum();
            elements += num;
            for (int k = 0; k < num; k++)
                characters += (*strings)[k].getLength();
            break;
        }
        case SnMFColorClass:
        case SnMFFloatClass:
        case SnMFInt32Class:
        case SnMFRotationClass:
        case SnMFVec2fClass:
        case SnMFVec3fClass:
        case SnMFLongClass:
        case SnMFTimeClass:
        case SnMFVec4fClass:
        case SnMFBoolClass:
        case SnMFDoubleClass:
        case SnMFVec2dClass:
        case SnMFVec3dClass:
        case SnMFColorRGBAClass:
            elements += static_cast<SnMField*>(field)->getNum();
            break;
        default:  // single values, and node lists (walked, not weighed)
            break;
        }
    }
}

int64_t GWalkCountTraversal::ownWeight(SnNode* node, int64_t elements, int64_t chars) const
{
    const NodeKind kind = kindOf(node);
    if (kind.group)
        return kGroupWeight;
    int64_t weight = 1;
    if (kind.shape) {
        if (static_cast<SnShape*>(node)->geometry.getValue())
            weight += kShapeWeight;
        return weight;
    }
    if (!readByDrawing(kind, insideGeometry))
        return weight;
    weight += kind.drawn;
    if (kind.text)
        weight += kCharacterWeight * chars;
    if (insidePoints > 0 || kind.pointSet)
        weight += elements * kPointWeight;
    else
        weight += elements / kElementsPerWeight;
    return weight;
}

const SnMFNode* GWalkCountTraversal::choicesOf(SnNode* node, int& which)
{
    // An LOD draws the level it drew last; one not drawn yet its coarsest, until it is.
    const SnMFNode* levels = nullptr;
    int drawn = -1;
    switch (kindOf(node).choices) {
    case NodeKind::none:
        return nullptr;
    case NodeKind::vrmlSwitch:
        which = static_cast<SnSwitch*>(node)->whichChoice.getValue();
        return &static_cast<SnSwitch*>(node)->choice;
    case NodeKind::x3dSwitch:
        which = static_cast<SnSwitchX3D*>(node)->whichChoice.getValue();
        return &static_cast<SnSwitchX3D*>(node)->children;
    case NodeKind::vrmlLod:
        levels = &static_cast<SnLOD*>(node)->level;
        drawn = static_cast<SnLOD*>(node)->currentLevel;
        break;
    case NodeKind::x3dLod:
        levels = &static_cast<SnLODX3D*>(node)->children;
        drawn = static_cast<SnLODX3D*>(node)->currentLevel;
        break;
    }
    which = drawn >= 0 && drawn < levels->getNum() ? drawn : levels->getNum() - 1;
    return levels;
}

int GWalkCountTraversal::countVisit(SnNode* node)
{
    // Whether the walks that draw take this way down now (not a choice a Switch hides).
    const bool drawn = !hiddenChoice;
    hiddenChoice = false;
    counting.back().children.push_back(node, drawn);
    auto [found, fresh] = table->records.try_emplace(node);
    GWalkCountCache::Record& record = found->second;
    table->AddReference(record, counting.back().node);
    SnNode::WalkTally& tally = node->getWalkTally();
    tally.shared.store(record.references > 1, std::memory_order_relaxed);
    // Met again in this count (its work known, or under way: met inside itself), or entered by
    // an earlier count of this world and unchanged since: as that count found it.
    if (!fresh && (record.count == number || (!record.stale && record.count != 0))) {
        if (record.all >= 0)
            counting.back().work.Add({record.all, record.drawn, record.shapes}, drawn);
        return 0;
    }
    record.count = number;
    record.stale = false;
    table->entered++;
    tally.counted.store(true, std::memory_order_relaxed);
    metCut = metCut || tally.cut.load(std::memory_order_relaxed);  // its cuts are taken back
    tally.ClearCuts();
    int64_t elements = 0, chars = 0;
    measureValues(node, elements, chars);
    const int64_t own = ownWeight(node, elements, chars);
    table->SetOwn(record, own);
    // What the world holds for a frame is what its drawing reads: a geometry's values, not a
    // WorldInfo's strings, metadata or a Script's text.
    table->SetHeld(record, readByDrawing(kindOf(node), insideGeometry) ? elements + chars : 0);
    const NodeKind kind = kindOf(node);
    const bool shape = kind.shape && static_cast<SnShape*>(node)->geometry.getValue();
    table->SetShape(record, shape);
    record.all = -1;  // under way
    counting.push_back({node, {own, own, shape}, {}});
    int result = 0;
    int which = 0;
    bool choice = false;
    const SnMFNode* choices = choicesOf(node, which);
    tally.choices.store(choices && which != SnSwitchChoice::all, std::memory_order_relaxed);
    if (choices) {
        // A frame takes the chosen child, or the level drawn; the rest are hidden.
        choice = true;
        tally.setDrawnChoice(choices->get1(which));
        for (int i = 0; i < choices->getNum(); i++)
            if (SnNode* choice = choices->get1(i)) {
                hiddenChoice = which != SnSwitchChoice::all && which != i;
                result = choice->Traverse(*this);
                hiddenChoice = false;
            }
    } else if (!kindOf(node).script) {  // a Script's values are no part of the walks
        GeometryScope geometry(insideGeometry, insidePoints, kindOf(node));
        result = SnServiceEnter(*this, node);
    }
    Entered done = std::move(counting.back());
    counting.pop_back();
    record.all = done.work.all;
    record.drawn = done.work.drawn;
    record.shapes = done.work.shapes;
    if (shape)  // what its drawing sends the driver, for a frame to time by
        tally.weight.store(int32_t(std::min<int64_t>(done.work.all, INT32_MAX)),
                           std::memory_order_relaxed);
    // Cuts held by use from here, or ways a frame takes from here, that changed.
    if (!fresh && (record.holdsCut || choice) && !(record.children == done.children))
        metCut = true;
    table->SetChildren(node, record, std::move(done.children));
    counting.back().work.Add(done.work, drawn);
    return result;
}

int GWalkCountTraversal::selectVisit(SnNode* node)
{
    const GWalkCountCache::Record* record = table->Find(node);
    if (!record || record->all < 0)  // not counted, or met again inside itself
        return 0;
    const SnNode* parent = entered.back();
    const bool shared = record->references > 1;
    usesMet++;
    const uint32_t use = shared ? uses[{parent, node}]++ : 0;
    // What a frame spends here, and what only the walks through every choice do.
    const int64_t drawn = inHidden ? 0 : record->drawn;
    const int64_t hiddenWork = record->all - drawn;
    // A Shape is kept or left out whole, with its appearance and geometry; a node held once
    // that hides choices is entered, so that they come after everything drawn.
    const NodeKind kind = kindOf(node);
    const bool shape = kind.shape || kind.script;
    const bool enter = !shared && !shape && hiddenWork > 0 && !inHidden;
    // A use that costs no more than passing a group draws nothing itself (a light, a sensor,
    // a binding node, metadata): it is kept wherever its parent is, so that a kept shape
    // keeps its lights.
    if (shared && record->all <= kGroupWeight) {
        drawnBudget = std::max<int64_t>(drawnBudget - drawn, 0);
        hiddenBudget = std::max<int64_t>(hiddenBudget - hiddenWork, 0);
        reach = saturatedSum(reach, record->all);
        drawnReach = saturatedSum(drawnReach, drawn);
        return 0;
    }
    if (!enter && drawn <= drawnBudget && hiddenWork <= hiddenBudget) {
        drawnBudget -= drawn;
        hiddenBudget -= hiddenWork;
        reach = saturatedSum(reach, record->all);
        drawnReach = saturatedSum(drawnReach, drawn);
        return 0;
    }
    if (shared) {
        if (node->getWalkTally().CutFrom(parent, use))
            marked.push_back(node);
        if (GWalkCountCache::Record& holder = table->records[parent]; !holder.holdsCut) {
            holder.holdsCut = true;
            markedParents.push_back(parent);
        }
        cuts++;
        return 0;
    }
    // Held once: a Shape is kept whole (its work is the file's); what anything else holds is
    // weighed child by child.
    if (shape) {
        drawnBudget = std::max<int64_t>(drawnBudget - drawn, 0);
        hiddenBudget = std::max<int64_t>(hiddenBudget - hiddenWork, 0);
        reach = saturatedSum(reach, record->all);
        drawnReach = saturatedSum(drawnReach, drawn);
        return 0;
    }
    const int64_t own = record->own;
    if (inHidden)
        hiddenBudget = std::max<int64_t>(hiddenBudget - own, 0);
    else
        drawnBudget = std::max<int64_t>(drawnBudget - own, 0);
    reach = saturatedSum(reach, own);
    drawnReach = saturatedSum(drawnReach, inHidden ? 0 : own);
    GeometryScope geometry(insideGeometry, insidePoints, kind);
    entered.push_back(node);
    int result = 0;
    int which = 0;
    if (const SnMFNode* choices = choicesOf(node, which)) {
        for (int i = 0; i < choices->getNum(); i++)
            if (SnNode* choice = choices->get1(i)) {
                if (inHidden || which == SnSwitchChoice::all || which == i)
                    result = choice->Traverse(*this);
                else
                    hidden.emplace_back(node, choice);
            }
    } else {
        result = SnServiceEnter(*this, node);
    }
    entered.pop_back();
    return result;
}
