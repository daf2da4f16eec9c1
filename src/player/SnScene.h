#pragma once
// SnScene: the root of a world, of an Inline's world and of a string read by
// createVrmlFromString.
//
// It keeps what belongs to the file as a whole: the DEF name space, the routes, the X3D profile,
// components and META statements, the world's URL and base URL, and the scene lock that a worker
// thread holds while it parses into the scene and that traversals take.

#include <mutex>

#include "base/ArrayNew.h"
#include "base/GName.h"
#include "base/GString.h"
#include "scenegraph/SnNode.h"

class SnNameSpace;

class SnScene : public SnNode {
    SN_NODE_DECLARE(SnScene);

public:
    SnScene();
    ~SnScene() override;

    // URLs.
    const char* GetUrl() const { return worldUrl.getString(); }
    const char* GetHomeUrl() const { return baseUrl.getString(); }
    void SetUrl(const char* url);
    void SetBaseUrl(const char* url);      // url may point into the current value

    // Names.
    SnNameSpace* getNameSpace() const { return nameSpace; }
    SnNode* getNode(const GName& name) const;
    bool setNodeName(SnNode* node, const GName& name);

    // Routes.
    // Makes the live route between the two node fields; answers whether one was made.
    bool addRoute(SnNode* from, int fromIndex, SnNode* to, int toIndex, bool trace);
    // Records nothing: answers false.
    bool addDelayedRoute(SnNode* from, const GName& eventOut, SnNode* to, const GName& eventIn);

    // X3D header statements.
    void setProfile(const GName& name) { profile = name; }
    const GName& getProfile() const { return profile; }
    // Records the component; answers false for the Geospatial components, which are not
    // supported.
    bool addComponent(const GString& name, int level);
    const ArrayNew<GString>& getComponents() const { return components; }
    bool addMeta(const GString& name, const GString& content);
    int getNumMeta() const { return metaNames.getLength(); }
    const GString& getMetaName(int i) const { return metaNames[i]; }
    const GString& getMetaContent(int i) const { return metaContents[i]; }

    // The scene lock, and the number of parses running into the scene on worker threads.
    std::recursive_mutex& getLock() { return lock; }
    int parseCount = 0;
    int pendingNestedLoads = 0;            // written by the Inline node only

    bool vrml2 = true;                     // the last file read followed the VRML97 rules
    bool x3d = true;                       // the last file read was X3D

private:
    GString worldUrl;
    GString baseUrl;
    GName profile;
    ArrayNew<GString> components;
    ArrayNew<GString> metaNames;
    ArrayNew<GString> metaContents;
    std::recursive_mutex lock;
    SnNameSpace* nameSpace;                // counted
};
