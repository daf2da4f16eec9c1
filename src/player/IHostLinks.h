#pragma once
// IHostLinks: where the player hands what leaves the world being shown: links from Anchors and
// scripts, the world's title, viewpoints set by value, the end of navigation, the world saved
// to a file, and a request to quit.

#include "base/math/Point3.h"
#include "base/math/Rotation.h"

class SnMFString;
class SnMFUrl;
class SnNode;

class IHostLinks {
public:
    // Follows the first usable URL; non-zero when a URL was accepted.
    virtual int loadURLfromFields(const char* description, SnMFUrl* url, SnMFString* parameter,
                                  const char* baseUrl) = 0;
    virtual int ExecuteAnchorNode(SnNode* node) = 0;
    virtual int SetViewpointByValue(const Point3<float>& position, const Rotation& orientation,
                                    float fieldOfView, int flags) = 0;
    virtual void OnStopNavigation() = 0;
    virtual void WorldTitleMightHaveChanged(const char* title, const char* url) = 0;
    virtual int QuitPlayer() = 0;
    // Saves the world to path; 0 when the host saved nothing.
    virtual int saveWorld_internal(const char* path) = 0;

protected:
    ~IHostLinks() = default;
};
