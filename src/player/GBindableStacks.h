#pragma once
// GBindableStacks: the player's bindable stacks. Per kind (viewpoint, NavigationInfo,
// background, fog, Camera) the bound node and a stack of the nodes bound before it: the
// Browser node publishes the bound nodes and their stacks in its fields, the Camera's are kept
// here. Binding sends isBound (and a viewpoint's bindTime) as nodes come and go, and marks the
// kinds whose bound node the next frame applies again.

#include "base/math/Point3.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnPath.h"
#include "scenegraph/SnSFNode.h"

class GPlayer;
class SnBackgroundNode;
class SnCamera;
class SnFog;
class SnNavigationInfo;
class SnNode;
class SnViewpointNode;

class GBindableStacks {
public:
    explicit GBindableStacks(GPlayer& player) : player(player) { }
    GBindableStacks(const GBindableStacks&) = delete;
    GBindableStacks& operator=(const GBindableStacks&) = delete;

    // Makes the node (or none) the bound node of its kind at once; the node leaves its stack.
    void BindViewpoint(SnViewpointNode* node);
    void BindNavigationInfo(SnNavigationInfo* node);
    void BindBackground(SnBackgroundNode* node);
    void BindFog(SnFog* node);
    void BindCamera(SnCamera* node);
    // The set_bind events: TRUE pushes the bound node and binds this one; FALSE on the bound
    // node binds the top of the stack, on any other node takes it off the stack.
    void BindViewpoint(SnViewpointNode* node, bool bind);
    void BindNavigationInfo(SnNavigationInfo* node, bool bind);
    void BindBackground(SnBackgroundNode* node, bool bind);
    void BindFog(SnFog* node, bool bind);
    void BindCamera(SnCamera* node, bool bind);
    // Unbinds every kind and empties every stack.
    void FlushBoundedNodes();
    // A field change of a bound node marks its kind for re-applying.
    void MarkChanged(SnNode* child);
    // A background node drawn instead of the bound one (none: the bound one draws); true for a
    // node.
    bool SetBackground(SnNode* node);
    // The clear colour, handed to the render state.
    int SetBackgroundColor(const Point3<float>& color);

    // The bound Camera node and those bound before it (not Browser fields).
    SnSFNode boundCamera;
    SnMFNode boundCameraStack;
    // The path from the world's root to the bound viewpoint.
    SnPath boundViewpointPath;
    // Changed marks of the bindable kinds: the next frame or tick re-applies the bound node.
    bool viewpointChanged = false;
    bool navigationChanged = false;
    bool backgroundChanged = false;
    bool fogChanged = false;
    // The viewpoint scale the bound fog was last applied under: fog distances follow it.
    float fogScale = 1;
    SnSFNode activeBackground;
    Point3<float> backgroundColor {0, 0, 0};

private:
    GPlayer& player;
};
