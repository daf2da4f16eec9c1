#pragma once
// SnNavigator and SnGeoNavigator: nodes without fields that the player hands to scripts as
// handles on its navigation, one of each per player. No world file creates them.

#include "scenegraph/SnNode.h"

class GName;
class VsExprList;
class VsValue;
struct VsContext;

class SnNavigator : public SnNode {
    SN_NODE_DECLARE(SnNavigator);

public:
    SnNavigator();
    int OnChanged() override;  // nothing to tell: 0
};

class SnGeoNavigator : public SnNode {
    SN_NODE_DECLARE(SnGeoNavigator);

public:
    SnGeoNavigator();
    int OnChanged() override;  // nothing to tell: 0
    // A GeoNavigator offers scripts no methods: every call is reported and answers undefined
    // (defined with the script engine, script/values/SnGeoNavigatorScripting.cpp).
    static VsValue ScriptingMethodEvaluate(const GName& name, VsExprList* args, VsContext* ctx);
};
