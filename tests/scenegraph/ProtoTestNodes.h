#pragma once
// Small node classes for the prototype tests: a group, a shape with appearance and material,
// a geometry, and a node standing for a Script (its type record carries that class name).

#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnNode.h"
#include "scenegraph/SnSFColor.h"
#include "scenegraph/SnSFNode.h"
#include "scenegraph/SnSFNumber.h"

class ProtoTestGroup : public SnNode {
    SN_NODE_DECLARE(ProtoTestGroup);

public:
    ProtoTestGroup();
    SnMFNode children;
};

class ProtoTestShape : public SnNode {
    SN_NODE_DECLARE(ProtoTestShape);

public:
    ProtoTestShape();
    SnSFNode appearance;
    SnSFNode geometry;
};

class ProtoTestAppearance : public SnNode {
    SN_NODE_DECLARE(ProtoTestAppearance);

public:
    ProtoTestAppearance();
    SnSFNode material;
};

class ProtoTestMaterial : public SnNode {
    SN_NODE_DECLARE(ProtoTestMaterial);

public:
    ProtoTestMaterial();
    SnSFColor diffuseColor;  // exposedField
    SnSFFloat shininess;     // field
    SnSFFloat fraction;      // eventIn
    SnSFFloat level;         // eventOut
};

class ProtoTestGeometry : public SnNode {
    SN_NODE_DECLARE(ProtoTestGeometry);

public:
    ProtoTestGeometry();
    SnSFFloat size;
};

// Registered under the class name "SnScript", which the route rules of prototypes look for.
class ProtoTestScript : public SnNode {
    SN_NODE_DECLARE(ProtoTestScript);

public:
    ProtoTestScript();
    SnSFFloat value_changed;  // eventOut
};
