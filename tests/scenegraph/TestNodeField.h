#pragma once
// A test field that holds one node the way node-valued fields do: one reference on the node, and
// its owner entered in the node's owner list.

#include "scenegraph/SnNode.h"
#include "scenegraph/SnSField.h"

class TestSFNode : public SnSField {
    RT_DECLARE_TYPE(TestSFNode);

public:
    ~TestSFNode() override { setNode(nullptr); }

    SnFieldClass getFieldType() const override { return SnSFNodeClass; }
    bool readValue(SnTextParser*) override { return false; }
    SnField& operator=(const SnField& other) override
    {
        setNode(static_cast<const TestSFNode&>(other).node);
        return *this;
    }
    void setNode(SnNode* n)
    {
        if (n) {
            n->AddRef();
            n->addOwner(getOwner());
        }
        SnNode* old = node;
        node = n;
        if (old) {
            old->removeOwner(getOwner());
            old->Release();
        }
    }

    SnNode* node = nullptr;
};

// A node with two node fields.
class TestGroup : public SnNode {
    SN_NODE_DECLARE(TestGroup);

public:
    TestGroup();
    int OnChildChanged(SnNode* child) override;

    TestSFNode left, right;
    std::vector<SnNode*> childChanges;
    static std::vector<TestGroup*> notified;  // across groups, in the order they were told
};
