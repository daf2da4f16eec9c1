#pragma once
// A node for registry tests that wants the time on every tick: it counts its ticks, runs an
// optional action when ticked, and counts destructions of its class.

#include <functional>

#include "scenegraph/SnNode.h"

class TickNode : public SnNode {
    SN_NODE_DECLARE(TickNode);

public:
    TickNode();
    ~TickNode() override;

    int OnTimeChange(double time) override;

    int ticks = 0;
    std::function<void()> onTick;
    static int destroyed;
};
