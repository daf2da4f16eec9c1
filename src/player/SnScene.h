#pragma once
// SnScene: the root of a world, of an Inline's world and of a string read by
// createVrmlFromString.
//
// It keeps what belongs to the file as a whole: the DEF name space, the routes, the X3D profile,
// components and META statements, the world's URL and base URL, and the scene lock that a worker
// thread holds while it parses into the scene and that traversals take.

#include <atomic>
#include <memory>
#include <mutex>

#include "base/GName.h"
#include "base/GString.h"
#include "base/Ref.h"
#include "nodes/grouping/SnGroup.h"
#include "render/GNodeRoles.h"
#include "scenegraph/ISceneScope.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnMFString.h"
#include "scenegraph/SnSFBool.h"
#include "scenegraph/SnSFNumber.h"
#include "scenegraph/SnSFString.h"
#include "scenegraph/SnSFVec.h"

class GFile;
class GPathTraversal;
class GPolicy;
class GReporter;
class GTraversal;
class GglRenderTraversal;
class SnExport;
class SnImport;
class SnInline;
class SnMetadataSet;
class SnNameSpace;
class SnProto;
class SnRoute;
class SnTextParser;
struct IStream;
class UnpackFolderHold;

class SnScene : public SnGroup, public GUrlScopeRole, public ISceneScope {
    SN_NODE_DECLARE(SnScene);

public:
    SnScene();
    ~SnScene() override;

    // The root as a node, counted as one.
    SnNode* getSceneNode() override { return this; }
    int AddRef() override { return SnGroup::AddRef(); }
    int Release() override { return SnGroup::Release(); }

    // URLs: the texts of worldUrl and baseUrl. The setters mark the field non-default and
    // notify; url may point into the current value.
    const char* GetUrl() const override { return worldUrl.getValue().getString(); }
    const char* GetHomeUrl() const override { return baseUrl.getValue().getString(); }
    void SetUrl(const char* url) override;
    void SetBaseUrl(const char* url) override;
    // The same URLs for the walks through the scene.
    const char* WalkUrl() override { return GetUrl(); }
    const char* WalkHomeUrl(GString&) override { return GetHomeUrl(); }

    // Top-level nodes and names.
    bool addNode(SnNode* node);            // false when null or already a child
    bool removeNode(SnNode* node);         // false when not a child
    int addChild(SnNode* child) override;  // appends to children (the XML reader's way in)
    const SnMFNode& getChildren() const override { return children; }
    SnNameSpace* getNameSpace() const override { return nameSpace; }
    SnNode* getNode(const GName& name) const;
    bool setNodeName(SnNode* node, const GName& name);

    // Routes. The records live in routes; the live connection is made by instanceRoute.
    virtual bool instanceRoute(SnNode* from, int fromIndex, SnNode* to, int toIndex, bool trace);
    bool addRoute(SnRoute* route, bool alreadyConnected, bool trace);
    bool addRoute(SnNode* from, int fromIndex, SnNode* to, int toIndex, bool trace) override;
    bool deleteRoute(SnRoute* route);
    SnRoute* findRoute(SnRoute* route) const;
    // Records nothing: answers false.
    bool addDelayedRoute(SnNode* from, const GName& eventOut, SnNode* to,
                         const GName& eventIn) override;
    // Disconnects and drops the routes of which an end is held by nothing but the route.
    bool removeUnusedRoutes();
    // Disconnects and drops every route from or to node (a node that did not enter the scene).
    bool deleteRoutesOf(SnNode* node) override;
    const SnMFNode& getRoutes() const override { return routes; }

    // PROTO declarations of the file's top level, each held once; nested ones stay in their
    // enclosing body's scope. An EXTERNPROTO takes baseUrl as the base of its URLs.
    bool addProto(SnProto* proto) override;
    // By name in this scene's own scope; without a name the first PROTO (an EXTERNPROTO only
    // when there is nothing else).
    SnProto* getProto(const char* name) const;
    const SnMFNode& getProtos() const override { return protos; }

    // IMPORT and EXPORT statements: each makes a record holding the names, appends it to imports
    // or exports (repeats allowed), hands it out and answers true.
    bool addImport(const GName& inlineName, const GName& exportedName, const GName& localName,
                   SnImport*& out) override;
    bool addExport(const GName& localName, const GName& exportedName, SnExport*& out) override;
    const SnMFNode& getImports() const override { return imports; }
    const SnMFNode& getExports() const override { return exports; }
    const SnMFNode& getUpdates() const override { return updates; }

    // X3D header statements.
    void setProfile(const GName& name) override;  // non-default and notified
    // Records the component (non-default and changed, not notified); answers false for the
    // Geospatial components, which are not supported.
    bool addComponent(const GString& name, int level) override;
    // A META statement becomes a MetadataString in the MetadataSet of metadata; false when
    // metadata already holds another kind of metadata node.
    bool addMeta(const GString& name, const GString& content) override;
    const GString& getProfile() const override { return profile.getValue(); }
    const SnMFString& getComponents() const override { return components; }
    SnNode* getMetadata() const override { return metadata.getValue(); }

    // Reading.
    // Reads the rest of the parser's input (after the header) into children; ROUTE and PROTO
    // statements between the nodes reach the scene through the parser. Answers the node list
    // reader's answer; what was read before a failure stays.
    bool read(SnTextParser* parser) override;
    // Classic text (gzip unwrapped) from a byte stream into target, with this scene's PROTOs in
    // scope. No policy restricts the reading yet; callers pass none.
    bool read(SnScene* target, IStream* stream, GPolicy* policy, GReporter* reporter);
    // A new scene read from text; length (when not npos) covers binary text such as gzip data.
    // Null for a null text, an empty scene for XML text.
    SnScene* createVrmlFromString(const char* text, GReporter* reporter, const char* context,
                                  size_t length = npos) override;
    // Reads text into target's children (this scene's without a target).
    virtual bool addVrmlFromString(const char* text, GReporter* reporter, SnNode* target,
                                   size_t length = npos);
    // A scene file through the scene reader.
    int ReadSceneFile(const char* path, GFileFormat format, GFile* file,
                      GReporter* reporter) override;
    virtual SnNameSpace* GetODNameSpace() { return nullptr; }

    // Lifetime of the contents.
    void deleteSceneGraph();  // keeps protos, names, worldInfo, metadata and URLs
    void deleteAll(bool alsoMetadata);
    // Moves what a read put into from (top-level nodes, DEF and PROTO names, declarations,
    // routes, IMPORT, EXPORT and update statements, header statements) into this scene, emptied
    // for it, without notifying; META statements join this scene's metadata as addMeta would
    // have them. from is left empty.
    void takeContents(SnScene& from);

    // Pending createVrmlFromURL requests; each answers whether the list changed (then notified).
    bool addCreateVrmlFromUrl(SnInline* request);
    bool removeCreateVrmlFromUrl(SnInline* request);

    int OnTimeChange(double time) override;
    // Runs the update commands due at world time t in list order and drops those that are done.
    void TriggerUpdateCommands(double t);

    // Traversals run under the scene lock, one attribute level deeper, over the children in
    // order, and answer the last child's answer (0 without children). The render traversal
    // first brings lights and region sensors to the front when the children changed.
    using SnGroup::Do;
    int Do(GTraversal& t) override;
    int Do(GPathTraversal& t) override;
    int Do(GglRenderTraversal& t) override;
    // The scene writer: declarations, nodes, statements and routes of the world.
    int Do(ISceneWriter& writer) override;

    // The scene lock, and the number of parses running into the scene on worker threads. The
    // count is raised before a worker takes the lock, so a walk that finds it above 0 skips the
    // scene instead of waiting for the parse.
    std::recursive_mutex& getLock() override { return lock; }
    std::atomic<int>& getParseCount() override { return parseCount; }
    std::atomic<int> parseCount {0};
    int pendingNestedLoads = 0;  // written by the Inline node only

    // Fields, in the order of the field table after the group's bboxSize, bboxCenter and
    // metadata; children (the top-level nodes) is the group's.
    SnSFString profile;     // the X3D PROFILE statement
    SnMFString components;  // names of the COMPONENT statements
    SnMFNode protos;        // PROTO and EXTERNPROTO declarations of the file
    SnMFNode routes;        // ROUTE statements as SnRoute records
    SnMFNode timeSensors;   // nodes whose OnTimeChange the scene's calls
    SnMFNode viewpoints;
    SnMFNode createVrmlFromUrls;  // pending createVrmlFromURL requests
    SnSFString worldUrl;
    SnSFString baseUrl;  // the URL against which relative URLs resolve
    SnSFNode worldInfo;
    SnSFTime worldStartTime;
    SnSFTime worldEndTime;
    SnSFBool vrml2;        // the last file read followed the VRML97 rules
    SnSFBool x3d;          // the last file read was X3D
    SnSFBool is2D;         // a flat picture world
    SnSFBool traceRoutes;  // routes that scripts add trace their events
    SnMFNode updates;      // timed update commands
    SnMFNode imports;      // IMPORT statements as SnImport records
    SnMFNode exports;      // EXPORT statements as SnExport records

protected:
    // addChildren / removeChildren.
    void onAddChildren(SnField* field);
    void onRemoveChildren(SnField* field);

private:
    // The unpacked archive that baseUrl lies in: what the scene names there stays while it does.
    std::shared_ptr<UnpackFolderHold> archiveHold;
    // The MetadataSet that keeps META statements, made when metadata holds nothing; null when
    // it holds another kind of metadata node.
    SnMetadataSet* metaStatements();
    // Reads a node list to the end of the parser's input into list, then marks it non-default.
    static bool readNodeList(SnTextParser& parser, SnMFNode& list);
    // Nodes of the world that hold themselves; their loops are broken once the world lets go.
    void findReferenceLoops(SnMFNode& loops);
    // Once the scene let go of its nodes: flushes the loops that only hold themselves and hands
    // those still held from outside to the player.
    void releaseReferenceLoops(SnMFNode& loops);

    // Guards the scene's nodes while a worker parses into it. Recursive: an Inline's traversal
    // holds it across Load, whose adopting the world and preparing its children take it again.
    std::recursive_mutex lock;
    SnSFNode nameSpaceNode;  // holds the name space outside the field table
    Ref<SnNameSpace> nameSpace;
};
