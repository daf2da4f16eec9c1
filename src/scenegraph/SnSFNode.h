#pragma once
// SnSFNode: the field that holds one child node (a shape's geometry, a node's metadata, an SFNode
// field of a script or prototype). It keeps one reference on the node and, while it has an
// owner, enters that owner in the node's owner list.

#include "scenegraph/SnSField.h"

class GDisplayTreeTraversal;
class SnCopyContext;
class SnNode;

using SnNodeHandle = SnNode*;

class SnSFNode : public SnSField {
    RT_DECLARE_TYPE(SnSFNode);

public:
    SnSFNode() = default;
    explicit SnSFNode(SnNode* node);  // references node; no owner link yet
    ~SnSFNode() override;             // removes the owner link, releases the node

    SnNode* getValue() const { return node; }
    // Holds node (or none), moving the owner link; clears default; notifies when asked.
    void set(SnNode* node, bool notify);
    using SnSField::set;

    SnFieldClass getFieldType() const override { return SnSFNodeClass; }
    // A node with DEF, USE or NULL; sets it with notification, also when the read failed.
    bool readValue(SnTextParser* parser) override;
    // "NULL" empties the field; any other text is read as a node in the classic encoding.
    bool set(const char* text) override;
    // The type name followed by "{ }" (false), or "NULL" (true).
    bool get(GString& text) const override;
    SnField& operator=(const SnField& other) override;
    SnSFNode& operator=(const SnSFNode& other)
    {
        *this = static_cast<const SnField&>(other);
        return *this;
    }
    int InterpolateFrom(SnField* from, SnField* to, float t) override;

    // Whether a prototype instance must copy the held node.
    bool computeCopyOnInstance(SnCopyContext& ctx);

private:
    SnNode* node = nullptr;
};
