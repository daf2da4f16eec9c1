#pragma once
// Small node classes and a factory for the scene reader and writer tests: a group that keeps its
// children and an item with value fields under the type names "Group" and "Item", and the real
// Script node under "Script".

#include <vector>

#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnMFString.h"
#include "scenegraph/SnMFVec.h"
#include "scenegraph/SnNode.h"
#include "scenegraph/SnNodeFactory.h"
#include "scenegraph/SnSFBool.h"
#include "scenegraph/SnSFNode.h"
#include "scenegraph/SnSFNumber.h"
#include "scenegraph/SnSFString.h"
#include "scenegraph/SnSFVec.h"
#include "script/SnScript.h"

class XGroup : public SnNode {
    SN_NODE_DECLARE(XGroup);

public:
    XGroup();
    const char* GetType() const override { return "Group"; }
    int addChild(SnNode* child) override;

    SnSFVec3f translation;
    SnSFString label;
    SnMFNode children;
    SnSFNode geometry;
};

class XItem : public SnNode {
    SN_NODE_DECLARE(XItem);

public:
    XItem();
    const char* GetType() const override { return "Item"; }

    SnSFFloat value;
    SnMFVec3f point;
    SnMFString string;
    SnSFFloat fraction;  // eventOut
};

// The reader and writer tests read scripts into the real Script node.
using XScript = SnScript;

class XTestFactory : public SnNodeFactory {
public:
    SnNode* createInstance(int) override { return nullptr; }
    SnNode* createInstance(const GName& typeName) override;
};
