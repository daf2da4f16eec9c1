#pragma once
// SnScene: the root of a world, of an Inline's world and of a string read by
// createVrmlFromString.
//
// It keeps what belongs to the file as a whole: the DEF name space, the routes, the X3D profile,
// components and META statements, the world's URL and base URL, and the scene lock that a worker
// thread holds while it parses into the scene and that traversals take.

#include <mutex>

#include "base/GName.h"
#include "base/GString.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnMFString.h"
#include "scenegraph/SnNode.h"
#include "scenegraph/SnSFBool.h"
#include "scenegraph/SnSFNumber.h"
#include "scenegraph/SnSFString.h"
#include "scenegraph/SnSFVec.h"

class SnExport;
class SnImport;
class SnNameSpace;
class SnProto;
class SnTextParser;

class SnScene : public SnNode {
    SN_NODE_DECLARE(SnScene);

public:
    SnScene();
    ~SnScene() override;

    // URLs: the texts of worldUrl and baseUrl. The setters mark the field non-default and
    // notify; url may point into the current value.
    const char* GetUrl() const { return worldUrl.getValue().getString(); }
    const char* GetHomeUrl() const { return baseUrl.getValue().getString(); }
    void SetUrl(const char* url);
    void SetBaseUrl(const char* url);

    // Names.
    SnNameSpace* getNameSpace() const { return nameSpace; }
    SnNode* getNode(const GName& name) const;
    bool setNodeName(SnNode* node, const GName& name);

    // Routes.
    // Makes the live route between the two node fields; answers whether one was made.
    bool addRoute(SnNode* from, int fromIndex, SnNode* to, int toIndex, bool trace);
    // Records nothing: answers false.
    bool addDelayedRoute(SnNode* from, const GName& eventOut, SnNode* to, const GName& eventIn);

    // Reads the rest of the parser's input (after the header) into children; ROUTE and PROTO
    // statements between the nodes reach the scene through the parser. Answers the node list
    // reader's answer; what was read before a failure stays.
    virtual bool read(SnTextParser* parser);
    int addChild(SnNode* child) override;  // appends to children (the XML reader's way in)

    // PROTO declarations of the file's top level, each held once; nested ones stay in their
    // enclosing body's scope. An EXTERNPROTO takes baseUrl as the base of its URLs.
    bool addProto(SnProto* proto);
    const SnMFNode& getProtos() const { return protos; }
    // The PROTO of that name in this scene's own scope; with an empty name the first of protos
    // that is not external (the first when all are).
    SnProto* getProto(const char* name) const;
    // Empties what the scene shows (children, imports, exports) and keeps the PROTOs, the names
    // and the URLs: for a scene kept only for its declarations.
    void deleteSceneGraph();

    // IMPORT and EXPORT statements: each makes a record holding the names, appends it to imports
    // or exports (repeats allowed), hands it out and answers true.
    bool addImport(const GName& inlineName, const GName& exportedName, const GName& localName,
                   SnImport*& out);
    bool addExport(const GName& localName, const GName& exportedName, SnExport*& out);
    const SnMFNode& getImports() const { return imports; }
    const SnMFNode& getExports() const { return exports; }

    // X3D header statements.
    void setProfile(const GName& name);    // non-default and notified
    // Records the component (non-default and changed, not notified); answers false for the
    // Geospatial components, which are not supported.
    bool addComponent(const GString& name, int level);
    bool addMeta(const GString& name, const GString& content);
    int getNumMeta() const { return metaNames.getLength(); }
    const GString& getMetaName(int i) const { return metaNames[i]; }
    const GString& getMetaContent(int i) const { return metaContents[i]; }

    // The scene lock, and the number of parses running into the scene on worker threads.
    std::recursive_mutex& getLock() { return lock; }
    int parseCount = 0;
    int pendingNestedLoads = 0;            // written by the Inline node only

    // Fields, in the order of the field table.
    SnSFVec3f bboxSize;
    SnSFVec3f bboxCenter;
    SnSFString profile;                    // the X3D PROFILE statement
    SnMFString components;                 // names of the COMPONENT statements
    SnMFNode children;                     // the top-level nodes (not yet in the field table)
    SnSFString worldUrl;
    SnSFString baseUrl;                    // the URL against which relative URLs resolve
    SnSFTime worldStartTime;
    SnSFTime worldEndTime;
    SnSFBool vrml2;                        // the last file read followed the VRML97 rules
    SnSFBool x3d;                          // the last file read was X3D
    SnSFBool is2D;                         // a flat picture world
    SnSFBool traceRoutes;                  // routes that scripts add trace their events

private:
    ArrayNew<GString> metaNames;
    ArrayNew<GString> metaContents;
    std::recursive_mutex lock;
    SnNameSpace* nameSpace;                // counted
    SnMFNode protos;
    SnMFNode imports;
    SnMFNode exports;
};
