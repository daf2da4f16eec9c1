#pragma once
// ISceneScope: what the node model, the readers and writers and the node families below the
// player ask of a scene root: its URLs, the X3D header statements, the PROTO declarations, the
// routes, the IMPORT and EXPORT records and the timed updates; its DEF names and top-level nodes;
// its lock; and reading into it.
//
// The scene root (SnScene) is a grouping node of the player and implements it; code below the
// player holds and calls it through these virtuals and makes scene roots by class name
// (NewScene), so the scene core does not link against the player. A root is counted like any
// node, so Ref<ISceneScope> holds one.

#include <atomic>
#include <cstddef>
#include <mutex>

#include "base/GString.h"
#include "resources/GFileFormat.h"

class GFile;
class GName;
class GReporter;
class SnExport;
class SnImport;
class SnMFNode;
class SnMFString;
class SnNameSpace;
class SnNode;
class SnProto;
class SnTextParser;

class ISceneScope {
public:
    // A new scene root with no reference counted yet; null when the player's classes are not
    // linked in.
    static ISceneScope* NewScene();
    // The scope a node is when it is a scene root, else null.
    static ISceneScope* From(SnNode* node);

    // --- The root as a node ---
    virtual SnNode* getSceneNode() = 0;
    virtual int AddRef() = 0;
    virtual int Release() = 0;

    // --- URLs ---
    // The world's URL and the base relative URLs resolve against.
    virtual const char* GetUrl() const = 0;
    virtual const char* GetHomeUrl() const = 0;
    virtual void SetUrl(const char* url) = 0;
    virtual void SetBaseUrl(const char* url) = 0;

    // --- X3D header statements ---
    virtual void setProfile(const GName& name) = 0;
    virtual bool addComponent(const GString& name, int level) = 0;
    virtual bool addMeta(const GString& name, const GString& content) = 0;
    virtual const GString& getProfile() const = 0;
    virtual const SnMFString& getComponents() const = 0;
    // The MetadataSet that keeps the META statements (or whatever metadata the root holds).
    virtual SnNode* getMetadata() const = 0;

    // --- Declarations, statements and the top-level nodes ---
    virtual bool addProto(SnProto* proto) = 0;
    virtual bool addRoute(SnNode* from, int fromIndex, SnNode* to, int toIndex, bool trace) = 0;
    virtual bool addDelayedRoute(SnNode* from, const GName& eventOut, SnNode* to,
                                 const GName& eventIn) = 0;
    virtual bool deleteRoutesOf(SnNode* node) = 0;
    virtual bool addImport(const GName& inlineName, const GName& exportedName,
                           const GName& localName, SnImport*& out) = 0;
    virtual bool addExport(const GName& localName, const GName& exportedName, SnExport*& out) = 0;
    virtual const SnMFNode& getChildren() const = 0;
    virtual const SnMFNode& getProtos() const = 0;
    virtual const SnMFNode& getRoutes() const = 0;
    virtual const SnMFNode& getImports() const = 0;
    virtual const SnMFNode& getExports() const = 0;
    virtual const SnMFNode& getUpdates() const = 0;  // timed update commands

    // The DEF names of the file (scripts look nodes up in it).
    virtual SnNameSpace* getNameSpace() const = 0;

    // --- Reading ---
    // The lock a worker holds while it parses into the scene, and the count of such parses,
    // raised before the lock is taken so that walks skip the scene meanwhile.
    virtual std::recursive_mutex& getLock() = 0;
    virtual std::atomic<int>& getParseCount() = 0;
    // Reads the rest of the parser's input (after the header) into the top-level nodes.
    virtual bool read(SnTextParser* parser) = 0;
    // Reads the local file at path into the scene (the background parse of a scene file, under
    // the scene's lock). Below 0 is failure.
    virtual int ReadSceneFile(const char* path, GFileFormat format, GFile* file,
                              GReporter* reporter) = 0;
    // A new scene (not counted yet) read from text, with this scene's browser, URLs and PROTOs;
    // length (unless npos) covers binary text such as gzip data.
    static constexpr size_t npos = static_cast<size_t>(-1);
    virtual ISceneScope* createVrmlFromString(const char* text, GReporter* reporter,
                                              const char* context, size_t length = npos) = 0;

protected:
    ~ISceneScope() = default;
};
