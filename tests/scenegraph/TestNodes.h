#pragma once
// Small node classes for the scene-graph tests.

#include <vector>

#include "TestFields.h"
#include "scenegraph/SnNode.h"

// A node with one field of every kind, a handled eventIn and records of what it was told.
class TestNode : public SnNode {
    SN_NODE_DECLARE(TestNode);

public:
    TestNode();
    ~TestNode() override;

    int OnFieldChanged(SnField* field) override;
    int OnChildChanged(SnNode* child) override;
    void onFraction(SnField* value);

    TestSFInt value {1};  // exposedField
    TestSFInt out;        // eventOut
    TestSFInt fixed {7};  // field
    TestSFInt in;         // eventIn
    TestMFInt list;       // exposedField
    TestSFInt handled;    // exposedField whose changes arrive through a handler

    std::vector<SnField*> fieldChanges;
    std::vector<SnNode*> childChanges;
    std::vector<float> fractions;
    std::vector<int> handledValues;
    void onHandled(SnField* value);

    static int destroyed;
};

// Another class with a field of the same name, for copies between unrelated classes.
class TestOtherNode : public SnNode {
    SN_NODE_DECLARE(TestOtherNode);

public:
    TestOtherNode();
    TestSFInt value;
};

// A class derived from TestNode.
class TestDerivedNode : public TestNode {
    SN_NODE_DECLARE(TestDerivedNode);

public:
    TestDerivedNode();
    TestSFInt extra;
};
