#pragma once
// Walks that look for every occurrence of one node, or of the nodes of one class, below a start
// node, and count or change them in place: GFindAllNodeTraversal counts, GReplaceNodeTraversal
// puts another node in each place, GDeleteNodeTraversal empties each place,
// GReplaceNodeTypeTraversal replaces every node of a class, GChangeFieldOfNodeTraversal sets one
// field from text on every node of a class. Every Switch choice and every node-valued field is
// visited; a match is not entered. Deletion collects the places first and empties them after
// the walk, so that removing an entry never skips the sibling that moves into its place.

#include <vector>

#include "base/GString.h"
#include "base/Ref.h"
#include "base/SnDict.h"
#include "render/GPathTraversal.h"

class SnField;
class SnNode;

class GFindAllNodeTraversal : public GPathTraversal {
    RT_DECLARE_TYPE(GFindAllNodeTraversal);

public:
    explicit GFindAllNodeTraversal(GNode* sought = nullptr);

    // The sought node counts one more and is not entered; anything else is visited.
    int Do(GNode* node) override;
    // Ready for another walk: a new sought node, the count 0, nothing visited.
    void Reset(GNode* node);

    GNode* sought = nullptr;  // no reference held
    int count = 0;
    SnDict visited;  // nodes whose node-valued fields were entered in this walk

    // Puts node into the field place that slot names (notified); nothing for other fields.
    static void ReplaceNode(GPathElement* slot, SnNode* node);
    // Empties the field place that slot names: an SFNode is left empty and default, unnotified;
    // an MFNode entry is removed, the later ones moving down.
    static void DeleteNode(GPathElement* slot);

protected:
    // Whether node is a match; the base compares it with the sought node.
    virtual bool Matches(SnNode* node) const;
    // What is done with a match at the place the innermost path element names.
    virtual void OnMatch(SnNode* node) { }
};

class GReplaceNodeTraversal : public GFindAllNodeTraversal {
    RT_DECLARE_TYPE(GReplaceNodeTraversal);

public:
    explicit GReplaceNodeTraversal(GNode* sought = nullptr, SnNode* replacement = nullptr);

    Ref<SnNode> replacement;

protected:
    void OnMatch(SnNode* node) override;
};

class GDeleteNodeTraversal : public GFindAllNodeTraversal {
    RT_DECLARE_TYPE(GDeleteNodeTraversal);

public:
    explicit GDeleteNodeTraversal(GNode* sought = nullptr) : GFindAllNodeTraversal(sought) { }

    // Places found are emptied once the outermost visit returns: removing entries while their
    // lists are walked would skip the entry after each one removed.
    int Do(GNode* node) override;
    // Empties the places collected so far (the walk does so itself when it ends).
    void DeleteCollected();

protected:
    void OnMatch(SnNode* node) override;

private:
    int visiting = 0;  // visits in progress
    struct Place {
        Ref<SnNode> owner;
        SnField* field;
        int index;
    };
    std::vector<Place> places;
};

class GReplaceNodeTypeTraversal : public GReplaceNodeTraversal {
    RT_DECLARE_TYPE(GReplaceNodeTypeTraversal);

public:
    GReplaceNodeTypeTraversal() = default;

    GString className;  // the type-record name compared exactly
    Ref<SnNode> typeReplacement;

protected:
    bool Matches(SnNode* node) const override;
    void OnMatch(SnNode* node) override;
};

class GChangeFieldOfNodeTraversal : public GReplaceNodeTraversal {
    RT_DECLARE_TYPE(GChangeFieldOfNodeTraversal);

public:
    GChangeFieldOfNodeTraversal() = default;

    GString className;
    GString fieldName;
    GString value;  // the field's text form

protected:
    bool Matches(SnNode* node) const override;
    void OnMatch(SnNode* node) override;
};
