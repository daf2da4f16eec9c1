#pragma once
// IViewpointRegistry: where a ViewpointGroup files the viewpoints it shows while the scene
// information is rebuilt. The scene information implements it.

class GPathTraversal;
class SnNode;

class IViewpointRegistry {
public:
    // Lists a viewpoint met at the traversal's place (path, matrix).
    virtual void fileViewpoint(GPathTraversal& t, SnNode* node) = 0;

protected:
    ~IViewpointRegistry() = default;
};
