#pragma once
// GPlayer: the browser core, one per browser window: it owns the current world and runs it. It is
// at the same time a scene node (the "Browser" node) and its own browser.

#include "scenegraph/SnNode.h"

class GReporter;

class GPlayer : public SnNode {
    SN_NODE_DECLARE(GPlayer);

public:
    GPlayer();

    // The host window's reporter, else the current one.
    GReporter* GetReporter() const;
    void setHostReporter(GReporter* reporter) { hostReporter = reporter; }

    // Asks for the scene to be drawn again.
    void setRedraw() { redraw = true; }
    bool getRedraw() const { return redraw; }
    void clearRedraw() { redraw = false; }

    // The current simulation time in seconds.
    double getTime() const { return time; }
    void setTime(double t) { time = t; }

private:
    GReporter* hostReporter = nullptr;
    bool redraw = false;
    double time = 0;
};
