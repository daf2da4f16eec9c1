#pragma once
// SnCopyContext: while one prototype instance is made, the map from each node of the prototype
// body to its copy (or to itself when the node is only marked as seen), and the player the
// copies get.

#include "base/SnDict.h"

class IBrowserContext;
class SnNode;

class SnCopyContext {
public:
    explicit SnCopyContext(IBrowserContext* context = nullptr) : browser(context) { }

    void setSeen(SnNode* node);              // maps the node to itself
    void put(SnNode* source, SnNode* copy);  // replaces an existing entry
    bool alreadySeen(SnNode* node) const;
    SnNode* get(SnNode* source) const;  // the mapped node, or none

    SnDict dict;
    IBrowserContext* browser;
};
