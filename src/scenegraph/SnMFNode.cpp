/*
 * Stores, reorders and reads nodes while keeping their reference counts in step with the pointers.
 * Edits that shift elements go through insertAt and removeAt, which move raw pointers and let the
 * array count only the node that enters or leaves. Edits also call noteStructureChange for the
 * owner, directly or through structureChanged. Reading fills one slot at a time in read1Value; a
 * refused node leaves its slot empty, and readValue clears such slots once the whole list is in.
 */
#include "scenegraph/SnMFNode.h"

#include <cstring>

#include "base/Ref.h"
#include "render/GBBoxTraversal.h"
#include "scenegraph/SnCopyContext.h"
#include "scenegraph/SnKindOf.h"
#include "scenegraph/SnNode.h"
#include "scenegraph/SnNodeFieldTypes.h"
#include "scenegraph/SnParser.h"
#include "scenegraph/SnTextParser.h"

RT_IMPLEMENT_TYPE(SnMFNode, SnMField)

static bool isLight(const SnNode* node)
{
    return SnIsKindOf(node, "SnLightNode");
}

SnNode* SnMFNode::get1(int index) const
{
    return index >= 0 && index < getNum() ? values[index] : nullptr;
}

SnNode* SnMFNode::find(const GName& name) const
{
    for (int i = 0; i < getNum(); i++)
        if (values[i] && values[i]->getName() == name)
            return values[i];
    return nullptr;
}

// A null argument finds the first empty element, so removing a null node takes out one empty slot.
int SnMFNode::find(const SnNode* node) const
{
    for (int i = 0; i < getNum(); i++)
        if (values[i] == node)
            return i;
    return -1;
}

bool SnMFNode::getBBox(BBox3<float>& box)
{
    GBBoxTraversal t;
    SnNode* owner = getOwner();
    t.PrepareMeasure(owner ? owner->getBrowser() : nullptr, false);
    for (int i = 0; i < getNum(); i++)
        if (SnNode* node = values[i])
            node->Traverse(t);
    // Overwritten even when nothing was measured; the result tells whether the box is usable.
    box = t.worldBox;
    return !box.IsEmpty();
}

bool SnMFNode::computeCopyOnInstance(SnCopyContext& ctx)
{
    bool result = false;
    SnNode* owner = getOwner();
    for (int i = 0; i < getNum(); i++) {
        SnNode* node = values[i];
        if (!node)
            continue;
        // For a list that holds its own owner, the owner's present flag is used instead of calling
        // back into the owner. The loop goes on after a hit, so the remaining nodes still compute
        // theirs.
        if (owner && node == owner) {
            if (owner->getFlags() & SnNode::copyOnInstance)
                result = true;
        } else if (node->computeCopyOnInstance(ctx)) {
            result = true;
        }
    }
    return result;
}

void SnMFNode::structureChanged() const
{
    if (SnNode* owner = getOwner())
        SnNode::noteStructureChange(owner);
}

void SnMFNode::makeRoom(int n, bool zero)
{
    SnMFNodeBase::makeRoom(n, zero);
    structureChanged();
}

void SnMFNode::makeRoomExpand(int n, bool zero, bool exact)
{
    SnMFNodeBase::makeRoomExpand(n, zero, exact);
    structureChanged();
}

void SnMFNode::allocValues(int n, bool zero)
{
    SnMFNodeBase::allocValues(n, zero);
    structureChanged();
}

bool SnMFNode::set1(int index, SnNode* node)
{
    if (index < 0 || index >= getNum())
        return false;
    values.Set(index, node);
    structureChanged();
    SnNode* owner = getOwner();
    if (node && owner && !node->getBrowser())
        node->setBrowser(owner->getBrowser());
    changed();
    return true;
}

// Unlike set1, this grows the list: index 5 on two elements gives a length of six. It hands the
// node no browser, and with notify false the caller has to notify.
bool SnMFNode::SetAt(int index, SnNode* node, bool notify)
{
    if (index < 0)
        return false;
    if (index >= getNum())
        values.Resize(index + 1, false, false);
    values.Set(index, node);
    setDefault(false);
    structureChanged();
    if (notify)
        OnChanged();
    return true;
}

bool SnMFNode::set(const char* text)
{
    // The old nodes go before the text is parsed, so a failed read doesn't bring them back.
    makeRoom(0, false);
    if (text && std::strcmp(text, "[]") == 0) {
        setDefault(true);
        OnChanged();
        return true;
    }
    const bool ok = SnNode::readFieldFromString(*this, text);
    setDefault(false);
    OnChanged();
    return ok;
}

template <> int SnMFNodeBase::set(SnSField* value)
{
    makeRoom(0, false);
    // A null field gives a list of one empty element, not an empty list.
    values.Append(value ? static_cast<SnSFNode*>(value)->getValue() : nullptr);
    if (SnNode* owner = getOwner())
        SnNode::noteStructureChange(owner);
    changed();
    return 1;
}

template <> int SnMFNodeBase::set1(int index, SnSField* value)
{
    if (index >= 0 && index < getNum())
        values.Set(index, value ? static_cast<SnSFNode*>(value)->getValue() : nullptr);
    if (SnNode* owner = getOwner())
        SnNode::noteStructureChange(owner);
    changed();
    return 1;
}

template <> SnSField* SnMFNodeBase::get1Field(int index)
{
    if (index < 0 || index >= getNum())
        return nullptr;
    auto* field = new SnSFNode;
    field->set(values[index], true);
    return field;
}

template <> SnField& SnMFNodeBase::operator=(const SnField& other)
{
    // Self-assignment skips the copy but still counts as a change.
    if (&other != this)
        values = static_cast<const SnMFNodeBase&>(other).values;
    if (SnNode* owner = getOwner())
        SnNode::noteStructureChange(owner);
    changed();
    return *this;
}

// Takes null and duplicates, which add refuses.
void SnMFNode::append(SnNode* node)
{
    values.Append(node);
    markChanged();
}

// Needs an index from 0 to the length. Inserting X at 1 in [A, B, C] appends a slot, shifts two
// pointers to get [A, B, B, C], then puts X over the first B.
void SnMFNode::insertAt(int index, SnNode* node)
{
    const int n = getNum();
    values.Append(nullptr);
    // Fetched after the append, which may move the storage.
    SnNode** data = const_cast<SnNode**>(values.getData());
    // Shifting moves the references with the pointers; the slot is then filled counted.
    std::memmove(data + index + 1, data + index, sizeof(SnNode*) * size_t(n - index));
    // B's reference now belongs to the next slot, so the stale pointer is cleared without a
    // release before the counted store.
    data[index] = nullptr;
    values.Set(index, node);
    structureChanged();
}

// Callers check the index. Removing 1 from [A, B, C] shifts to [A, C, C], then parks B at the end,
// so that the resize releases B and not the C that stays.
void SnMFNode::removeAt(int index)
{
    const int n = getNum();
    SnNode** data = const_cast<SnNode**>(values.getData());
    SnNode* node = data[index];
    std::memmove(data + index, data + index + 1, sizeof(SnNode*) * size_t(n - index - 1));
    data[n - 1] = node;  // released by the resize below, after the move
    values.Resize(n - 1, false, false);
    structureChanged();
}

bool SnMFNode::add(SnNode* node)
{
    if (!node || find(node) >= 0)
        return false;
    // Each light goes before earlier ones: adding L1 and then L2 to [S] gives [L2, L1, S].
    if (isLight(node) && getNum() > 0)
        insertAt(0, node);
    else
        values.Append(node);
    markChanged();
    return true;
}

bool SnMFNode::add(SnMFNode* other)
{
    bool result = false;
    if (!other)
        return false;
    for (int i = 0; i < other->getNum(); i++)
        result = add(other->values[i]);
    return result;
}

bool SnMFNode::remove(SnNode* node)
{
    const int index = find(node);
    if (index < 0)
        return false;
    removeAt(index);
    setFlags(SnField::changed);
    return true;
}

void SnMFNode::remove(SnMFNode* other)
{
    if (!other)
        return;
    // The loop below would skip elements while shortening the list it reads: from [A, B, C] it
    // would take A, then C, and leave B.
    if (other == this) {
        values.Resize(0, false, true);
        structureChanged();
        return;
    }
    for (int i = 0; i < other->getNum(); i++)
        remove(other->values[i]);
}

bool SnMFNode::deleteElement(int index)
{
    if (index < 0 || index >= getNum())
        return false;
    removeAt(index);
    setFlags(SnField::changed);
    return true;
}

// Avoids the shift but loses the order: deleting index 0 of [A, B, C, D] leaves [D, B, C].
bool SnMFNode::deleteElementSwap(int index)
{
    const int n = getNum();
    if (index < 0 || index >= n)
        return false;
    SnNode** data = const_cast<SnNode**>(values.getData());
    SnNode* node = data[index];
    data[index] = data[n - 1];
    data[n - 1] = node;
    values.Resize(n - 1, false, false);
    setFlags(SnField::changed);
    structureChanged();
    return true;
}

void SnMFNode::deleteAll()
{
    values.Resize(0, false, true);
    setFlags(SnField::changed);
    structureChanged();
}

// The list's own reference counts too, so a limit of 1 drops nodes held by nothing but one element
// here, and 0 drops just the empty elements.
int SnMFNode::removeUnused(int limit)
{
    int removed = 0;
    // Runs backwards, so a removal shifts only elements already checked.
    for (int i = getNum() - 1; i >= 0; i--) {
        SnNode* node = values[i];
        if (node && node->getRefCount() > limit)
            continue;
        removeAt(i);
        setFlags(SnField::changed);
        removed++;
    }
    return removed;
}

bool SnMFNode::CheckLights()
{
    const int n = getNum();
    bool moved = false;
    for (int i = 1; i < n; i++) {
        SnNode* node = values[i];
        if (!node ||
            !(isLight(node) || SnIsKindOf(node, "SnProximitySensor") ||
              SnIsKindOf(node, "SnVisibilitySensor")))
            continue;
        // Holds the node between removal and insertion, when the list's reference, perhaps the
        // last, is gone.
        Ref<SnNode> moving = node;
        removeAt(i);
        // Elements after i keep their places, so the forward loop misses none. Moved nodes end up
        // reversed: [S, L1, L2] becomes [L2, L1, S].
        insertAt(0, moving);
        markChanged();
        moved = true;
    }
    return moved;
}

namespace {
// Slots left empty by refused nodes, counted on the reading thread: the list they belong to
// drops them once its value is read.
thread_local int refusedSlots = 0;
}  // namespace

bool SnMFNode::readValue(SnTextParser* parser)
{
    // The counter is never reset, only compared, so lists nested in this one can add to it. A
    // refusal in a nested list also makes this list drop its empty elements.
    const int before = refusedSlots;
    bool ok;
    {
        const SnVolumeFieldScope volume(*this);
        ok = SnMField::readValue(parser);
    }
    if (refusedSlots != before)
        removeUnused(0);
    return ok;
}

bool SnMFNode::read1Value(SnTextParser* parser, int index)
{
    SnNode* node = nullptr;
    const bool ok = SnNode::read(parser, node);
    const Ref<SnNode> read(node);  // a refused node is released here once nothing holds it
    const bool refused = ok && !SnReadNodeTaken(parser, *this, node);
    if (refused) {
        refusedSlots++;
        node = nullptr;
    }
    // Stored before the statements that follow the node are read, so the list already holds it
    // while they are processed.
    values.Set(index, node);
    structureChanged();
    if (ok) {
        if (SnNode::readRoutesOrProtos(parser))
            return true;
        // The list leaves out a node whose following statement failed: its loops go with it.
        parser->dropNode(node);
        values.Set(index, nullptr);
        return false;
    }
    // A node that failed partway may already have its DEF name entered, so the name is withdrawn
    // before the node is dropped.
    if (node && !node->getName().isEmpty())
        parser->removeReference(node->getName(), node);
    parser->dropNode(node);
    values.Set(index, nullptr);
    return false;
}

// An empty or out-of-range element gives NULL and true. A node gives false, with its type name and
// empty braces in place of its fields.
bool SnMFNode::get1String(GString& text, int index) const
{
    SnNode* node = get1(index);
    if (!node) {
        text = "NULL";
        return true;
    }
    GString result(node->GetType());
    result += "{ }";
    text = result;
    return false;
}

SnSFNode* SnMFNode::get1Field(int index)
{
    // The cast holds because the specialised base method creates an SnSFNode or returns null.
    return static_cast<SnSFNode*>(SnMFNodeBase::get1Field(index));
}
