#pragma once
// Small node classes and a factory for the scene reader and writer tests: a group that keeps its
// children, an item with value fields and a script with a url, under the type names "Group",
// "Item" and "Script".

#include <vector>

#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnMFString.h"
#include "scenegraph/SnMFVec.h"
#include "scenegraph/SnSFBool.h"
#include "scenegraph/SnNode.h"
#include "scenegraph/SnNodeFactory.h"
#include "scenegraph/SnSFNode.h"
#include "scenegraph/SnSFNumber.h"
#include "scenegraph/SnSFString.h"
#include "scenegraph/SnSFVec.h"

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
    SnSFFloat fraction;                    // eventOut
};

// Each script has its own field table, to which its interface declarations are added.
class XScript : public SnNode {
    RT_DECLARE_TYPE(XScript);

public:
    static SnFieldData* fieldData;
    static bool firstInstance;
    static void termClass();
    SnFieldData* getFieldData() const override { return const_cast<SnFieldData*>(&own); }

    XScript();
    const char* GetType() const override { return "Script"; }
    bool readInstance(SnTextParser* parser) override;   // fields and declarations mixed

    SnFieldData own;
    SnMFString url;
    SnSFBool directOutput;
    SnSFBool mustEvaluate;
};

class XTestFactory : public SnNodeFactory {
public:
    SnNode* createInstance(int) override { return nullptr; }
    SnNode* createInstance(const GName& typeName) override;
};
