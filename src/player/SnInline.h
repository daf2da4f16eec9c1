#pragma once
// SnInline: embeds another world file. It is a scene root of its own: the world named by url is
// read into it, its root nodes become the Inline's children, with their own DEF names, routes and
// prototypes. Loading is driven by the traversals that reach the node: the first one that may
// load starts the request (on the resource manager's workers when the player loads in the
// background), a later one adopts the parsed world. A worker reads into a world of its own that
// no walk reaches; the GUI thread moves it into the Inline, so the Inline's fields, flags and
// notifications belong to the GUI thread alone. A walk never waits for a worker's parse.

#include <string>
#include <vector>

#include "player/SnScene.h"
#include "resources/GFileFormat.h"
#include "scenegraph/GSceneFileRef.h"
#include "scenegraph/SnMFString.h"
#include "scenegraph/SnSFBool.h"

class GFile;
class GLoadInlinesTraversal;
class GPlayer;
class GReporter;

class SnInline : public SnScene {
    SN_NODE_DECLARE(SnInline);

public:
    SnInline();
    ~SnInline() override;

    // A metadata node goes into metadata; any other node is appended to children (notified).
    int addChild(SnNode* child) override;

    // Advances the load: sets up the current url entry, queues or reads it, adopts a parsed
    // world, or moves on to the next entry. Answers 1 once the world is in place, else 0.
    int Load(GTraversal& t);
    // Reads a local file into target: scene formats through the scene reader, a zip file adds
    // nothing. Below 0 is failure. Runs on the GUI thread, or on a worker into a world not yet
    // adopted (under target's lock).
    static int ReadFile(const char* path, GFileFormat format, GFile* file, GReporter* reporter,
                        SnScene* target, int quiet);
    // The same into this scene, for the background parse of a world not yet adopted.
    int ReadSceneFile(const char* path, GFileFormat format, GFile* file,
                      GReporter* reporter) override;
    // Drops the loaded world and the request: the next traversal loads again. When there were
    // children, empties them and sends children and isLoaded FALSE; answers whether there were.
    virtual bool Unload();
    // Starts the loads of the Inlines nested in freshly adopted children; answers the walk's
    // answer. The number of nested loads still running goes to pendingNestedLoads.
    virtual int PrepareChildren(GTraversal& caller, GPlayer* player);
    // The children inside this Inline's URL scope; 0 (nothing) unless the world is in place.
    int TraverseChildren(GTraversal& t) override;
    int TraverseChildren(GPathTraversal& t) override;

    // Handler of set_unload: TRUE unloads, FALSE does nothing.
    void set_unload(SnField* value);
    // A new url, or load set FALSE, unloads before the group's handling; isLoaded is not the
    // group's business.
    int OnFieldChanged(SnField* field) override;

    // Traversal entries. While a worker parses the Inline's world they skip it (-1) as a running
    // load; the render entry then draws the declared box only.
    using SnScene::Do;
    int Do(GTraversal& t) override;
    int Do(GPathTraversal& t) override;
    int Do(GglRenderTraversal& t) override;
    int Do(GBBoxTraversal& t) override;
    // The load-inlines walk: starts the load when eligible, walks a loaded world's children;
    // with the walk's stop-after-first flag, answers -10 at the first Inline that started.
    int Do(GLoadInlinesTraversal& t);

    // The refresh time of the loaded children: requests made inside take no older copies.
    Poco::Timestamp GetChildrenRefreshTime() const { return fileRef.expiry; }
    void WalkRefreshTime(Poco::Timestamp& stamp) override { stamp = GetChildrenRefreshTime(); }

    bool IsLoaded() const { return fileRef.state == kFileProcessed; }
    // A worker is reading the world this Inline will adopt.
    bool IsParsing() const { return incoming && incoming->parseCount.load() > 0; }

    SnMFUrl url;        // candidate URLs, tried in order
    SnSFBool load;      // TRUE; FALSE unloads and keeps the Inline unloaded
    SnSFBool isLoaded;  // eventOut, FALSE

    GSceneFileRef fileRef;    // the request of the url entry in use
    GString requestBase;      // when set, url entries resolve against it instead of the walk's
    double lastUsedTime = 0;  // player time of the last frame that drew the Inline

private:
    // Whether t may start a load here: within the nesting limit, Inline loading asked for. An
    // eligible Inline is registered with the walk's player.
    bool eligible(GTraversal& t);
    // Remembers the URLs of the worlds enclosing this Inline in t's walk.
    void noteEnclosingWorlds(GTraversal& t);
    class UrlLoad;

    // Requests the url entry in use; answers the new state. An entry that cannot be used
    // without asking a worker (empty, or a missing file on this machine) fails at once, with
    // why and the name it went by.
    int setUp(GTraversal& t, GString& why, GString& entryName);
    // The world a worker reads the file into: an Inline that only the request holds, with this
    // one's player and URLs.
    Ref<SnInline> newWorld(GTraversal& t);
    // Takes the world in: the one a worker read, else the file read now.
    int adopt(GTraversal& t);
    // Drawing the children threw: reports it, unloads and marks the url entry failed.
    void failedWhileDrawing(GTraversal& t, const char* what);
    // Gives up on every url entry: state, isLoaded FALSE; answers 0.
    int giveUp(int state);
    void sendIsLoaded(bool value);
    void copyUrls();
    bool hasDeclaredBox() const;

    // URLs of the worlds this Inline sits in, outermost first; a url entry naming one of them
    // would include the Inline in itself.
    std::vector<std::string> enclosingWorlds;
    // The world the current background request reads into, until it is adopted or dropped.
    Ref<SnInline> incoming;
};
