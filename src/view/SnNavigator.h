#pragma once
// SnNavigator and SnGeoNavigator: nodes without fields that the player hands to scripts as
// handles on its navigation, one of each per player. No world file creates them. A GeoNavigator
// offers scripts no methods (the script engine reports every call).

#include "scenegraph/SnNode.h"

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
};
