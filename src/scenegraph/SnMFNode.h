#pragma once
// SnMFNode: the list of nodes: the children of grouping nodes, addChildren and removeChildren,
// the node lists of scripts and prototypes, and the registries of the player.
//
// Every non-empty element holds one reference on its node (a node listed twice holds two). The
// list does not enter its owner in the nodes' owner lists; it only hands its owner's player to
// nodes that have none. Structural changes (append, add, remove, delete..., CheckLights) only
// mark the field changed; the caller notifies once after a batch. Every change of a list a node
// holds is noted as a change of the scene's structure (SnNode::noteStructureChange).

#include "base/ArrayNode.h"
#include "base/GName.h"
#include "base/math/BBox3.h"
#include "scenegraph/MF.h"
#include "scenegraph/SnSFNode.h"

class SnCopyContext;

// The template's element operations, counting the references of the nodes they store.
using SnMFNodeBase = MF<SnSFNode, SnNodeHandle, ArrayNode<SnNode*>>;
template <> int SnMFNodeBase::set(SnSField* value);
template <> int SnMFNodeBase::set1(int index, SnSField* value);
template <> SnSField* SnMFNodeBase::get1Field(int index);
template <> SnField& SnMFNodeBase::operator=(const SnField& other);

class SnMFNode : public SnMFNodeBase {
    RT_DECLARE_TYPE(SnMFNode);

public:
    using SnMField::set;

    SnMFNode() = default;

    SnFieldClass getSFFieldType() const override { return SnSFNodeClass; }
    SnFieldClass getFieldType() const override { return SnMFNodeClass; }
    virtual int getNodeType() const { return 38; }
    virtual int MapNodeType(int i) const { return i; }

    // Storage, noted as structure changes.
    void makeRoom(int n, bool zero) override;
    void makeRoomExpand(int n, bool zero, bool exact) override;
    void allocValues(int n, bool zero) override;

    // Access.
    SnNode* get1(int index) const;          // null out of range or for an empty element
    SnNode* find(const GName& name) const;  // the first node with that DEF name
    int find(const SnNode* node) const;     // the first element equal to node; -1 for none
    bool getBBox(BBox3<float>& box);        // false when the box is empty
    bool computeCopyOnInstance(SnCopyContext& ctx);

    // Changes that notify.
    bool set1(int index, SnNode* node);
    bool SetAt(int index, SnNode* node, bool notify);
    bool set(const char* text) override;  // the whole list from text; "[]" empties it
    int set1(int index, SnSField* value) override { return SnMFNodeBase::set1(index, value); }
    using SnMFNodeBase::operator=;

    // Structural changes: changed is set, nothing is notified.
    void append(SnNode* node);
    bool add(SnNode* node);  // no duplicates, no null; lights go first
    bool add(SnMFNode* other);
    bool remove(SnNode* node);
    void remove(SnMFNode* other);
    bool deleteElement(int index);
    bool deleteElementSwap(int index);
    void deleteAll();
    int removeUnused(int limit);  // drops empty elements and nodes held <= limit times
    bool CheckLights();           // lights and region sensors to the front

    // Text.
    // A list; a node the field does not take is reported and left out.
    bool readValue(SnTextParser* parser) override;
    bool read1Value(SnTextParser* parser, int index) override;
    bool get1String(GString& text, int index) const override;
    SnSFNode* get1Field(int index) override;  // a new unowned field; the caller owns it

    // Notes a change of the scene's structure when a node holds the list.
    void structureChanged() const;

private:
    void markChanged()
    {
        setDefault(false);
        setFlags(SnField::changed);
        structureChanged();
    }
    void removeAt(int index);  // keeps the order of the rest
    void insertAt(int index, SnNode* node);
};
