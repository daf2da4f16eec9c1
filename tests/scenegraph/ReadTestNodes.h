#pragma once
// Node classes and a reading harness for the node-reading, node-list and path tests. The node
// classes stand in for the grouping, light, Switch and layer nodes of later subsystems; the
// harness parser creates them by type name without the node factories.

#include <map>
#include <string>
#include <vector>

#include "base/GReporter.h"
#include "base/math/Matrix.h"
#include "player/SnScene.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnNode.h"
#include "scenegraph/SnNodeMetadata.h"
#include "scenegraph/SnSFBool.h"
#include "scenegraph/SnSFNode.h"
#include "scenegraph/SnSFNumber.h"
#include "scenegraph/SnSFString.h"
#include "scenegraph/SnSFVec.h"
#include "scenegraph/SnTextParser.h"

// Group { children [...] }
class RGroup : public SnChildNode {
    SN_NODE_DECLARE(RGroup);

public:
    RGroup();
    SnMFNode children;
};

// Transform { translation x y z  children [...] }: its matrix is the translation.
class RTransform : public SnChildNode {
    SN_NODE_DECLARE(RTransform);

public:
    RTransform();
    bool getMatrix(Matrix& m) override;
    SnSFVec3f translation;
    SnMFNode children;
};

// Pair { left NODE right NODE flag TRUE count 0 text "" }; "fraction" is an eventIn,
// "flag_out" an eventOut.
class RPair : public SnNode {
    SN_NODE_DECLARE(RPair);

public:
    RPair();
    SnSFNode left, right;
    SnSFBool flag;
    SnSFInt32 count;
    SnSFString text;
    SnSFInt32 fraction;
    SnSFInt32 countOut;
};

// Stand-ins under the class names that lists, paths and route records test for.
namespace rtest {

class SnLightNode : public SnChildNode {
    SN_NODE_DECLARE(SnLightNode);

public:
    SnLightNode();
    SnSFBool on;
};

class SnSwitch : public SnChildNode {
    SN_NODE_DECLARE(SnSwitch);

public:
    SnSwitch();
    SnNode* Eval(bool self) override;
    SnMFNode choice;
    SnSFInt32 whichChoice;
};

class SnLayer3D : public RGroup {
    SN_NODE_DECLARE(SnLayer3D);

public:
    SnLayer3D();
};

// A Script keeps a field table of its own, which its interface declarations extend.
class SnScript : public SnChildNode {
    RT_DECLARE_TYPE(SnScript);

public:
    static SnFieldData* fieldData;
    static bool firstInstance;
    static void termClass();
    SnFieldData* getFieldData() const override { return const_cast<SnFieldData*>(&own); }

    SnScript();
    SnFieldData own;
    bool readInstance(SnTextParser* parser) override;  // mixed fields and declarations
    SnSFString url;
};

}  // namespace rtest

// A text parser that makes the nodes above by type name: Group, Transform, Pair, Light, Switch,
// Layer3D, Script and the Metadata nodes.
class RParser : public SnTextParser {
public:
    SnNode* createInstance(const GName& typeName) override;
};

class RReporter : public GReporter {
public:
    int Error1(const char* text) override
    {
        errors.push_back(text);
        return 0;
    }
    int Status1(const char*) override { return 0; }
    bool has(const std::string& part) const;
    std::string all() const;
    std::vector<std::string> errors;
};

// Reads a world text as the file reader does: the nodes of the top level into a list, the DEF
// names into a scene.
class RWorld {
public:
    explicit RWorld(const char* text, const char* fileName = "world.wrl");
    ~RWorld();

    SnNode* def(const char* name) const;  // the node registered under a DEF name
    SnNode* top(int i) const { return root.get1(i); }

    RReporter reporter;
    RParser parser;
    SnScene* scene;
    SnMFNode root;
    bool ok;
};
