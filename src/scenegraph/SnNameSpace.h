#pragma once
// SnNameSpace: one scope of DEF names and PROTO names.
//
// The scene root has one, every PROTO body is read in its own, and a lexer starts with one of its
// own. Scopes are chained outward while they are pushed on a parser: PROTO names are found
// through the enclosing scopes, DEF names only in the innermost one. The dictionaries hold no
// references; the parsed list keeps the nodes registered while reading alive until
// the reading ends (flushParsedNodes). A later binding of a name replaces the earlier one.

#include <algorithm>

#include "base/ArrayNode.h"
#include "base/GName.h"
#include "base/SnDict.h"
#include "scenegraph/SnNode.h"

class SnMFString;
class SnProto;

class SnNameSpace : public SnNode {
    SN_NODE_DECLARE(SnNameSpace);

public:
    SnNameSpace();
    ~SnNameSpace() override;

    // DEF names.
    SnNode* findNode(const GName& name) const;
    // The same for a name given as text, without interning it.
    SnNode* findNode_NoHashTableInsert(const char* name) const;
    // Enters node under name (replacing an earlier binding); answers true for a new name.
    bool addNode(const GName& name, SnNode* node, bool addToList);
    // The same under the node's own DEF name; a node without one is not entered.
    bool addNode(SnNode* node, bool addToList);
    // Removes the binding of name only when it is bound to node; answers whether it did.
    bool removeNode(const GName& name, SnNode* node, bool removeFromList);
    bool removeNode(SnNode* node, bool removeFromList);

    // PROTO names. addProto answers true for a new name, false for a replaced one.
    bool addProto(const GName& name, SnProto* proto);
    SnProto* findProto(const GName& name, bool searchOuter) const;

    // Empties the parsed list (releasing their references); the bindings stay.
    void flushParsedNodes();
    // Clears the bindings and the parsed list.
    void deleteAll();
    // The DEF names of this scope in ascending byte order.
    void listAllNames(Array<GName>& out) const;
    // The same into a string list, each element marked non-default and notified as it is set.
    void listAllNodes(SnMFString* out) const;

    int getNumParsedNodes() const { return parsedNodes.getLength(); }
    const ArrayNode<SnNode*>& getParsedNodes() const { return parsedNodes; }
    // The most names any chain of the DEF or the PROTO dictionary holds.
    int longestChain() const { return std::max(defs.longestChain(), protos.longestChain()); }

    SnNameSpace* outer = nullptr;  // the scope below on the parser's stack; not counted

private:
    SnDict defs {251};
    SnDict protos {251};
    ArrayNode<SnNode*> parsedNodes;  // a reference on every node registered while reading
};
