#pragma once
// SnImageTexture: the ImageTexture node, a texture whose picture comes from the first usable
// entry of "url"; the base of the Image, tiled, LOD and mipmap-LOD image textures. Its load state
// machine sets the file request up, hands it to the resource manager (whose workers download
// and decode the picture), and defines the texture from the decoded picture once the file is
// local, trying the next entry after a failure. The GUI thread never waits: it only tries the
// request's lock.

#include <Poco/Timestamp.h>

#include "nodes/texture/GImageFile.h"
#include "nodes/texture/SnTexture.h"
#include "scenegraph/SnMFString.h"

class GResourceManager;
class GTraversal;

class SnImageTexture : public SnTexture {
    SN_NODE_DECLARE(SnImageTexture);

public:
    SnImageTexture();
    ~SnImageTexture() override;

    using SnTexture::Apply;
    using SnTexture::Define;
    using SnTexture::Do;
    // Moves the load on while the texture is not processed; answers 0.
    int Do(GglRenderTraversal& t) override;
    // -1 while image loading is off for the traversal; an empty url defines the node without a
    // texture; otherwise the load state machine.
    int Define(GglRenderTraversal& t) override;
    // Binds the texture object, or moves the load on when there is none.
    int Apply(GglRenderTraversal& t) override;
    // The texture object failed, or the request was given up.
    bool CantLoad() override;
    // A new url or parameter starts the load again from the first entry; the outputs are not
    // changes of the node.
    int OnFieldChanged(SnField* field) override;
    // Whether the node may load through the resource manager.
    virtual bool UseResourceManager() { return true; }

    // The load state machine on the GUI thread; answers 1 once the texture is defined from a
    // loaded file.
    int Load(GglRenderTraversal& t);
    // The "set_unload" handler: TRUE drops the texture and the request and sends "isLoaded"
    // FALSE.
    void set_unload(SnField* value);
    // Dropping what was loaded, as "set_unload" TRUE: the next drawing loads again.
    void Unload();
    // The prefetch walk's step: starts the request ahead of drawing where the walk's image load
    // level allows; answers whether the texture is processed.
    virtual int Prefetch(GTraversal& t);

    int getLoadState() const { return fileRef.state; }
    GImageFileRef& getFileRef() { return fileRef; }

    SnMFUrl url;
    SnSFBool isLoaded;

protected:
    class UrlLoad;

    // Load levels of a traversal: the second governs image textures.
    static constexpr int kImageLoadLevel = 1;
    // From this priority on, textures load on the drawing thread at once.
    static constexpr float kUrgentPriority = 100;

    // Refreshes the request's state from its file when the request's lock is free at once.
    void RefreshState();
    // URLs whose pictures are never shared between nodes.
    static bool NeverShared(const GString& url);
    // Releases the request and restarts at the first url entry.
    void ResetRequest();
    void SendLoaded(bool loaded);
    // The request's load flags: the traversal's, "nocache" and "stream".
    int RequestFlags(const GTraversal& t) const;
    // The walk's URL, against which entries resolve; stamp becomes the time a cached copy must
    // not be older than: the walk's, or the "lastModified" word of "parameter" when it reads.
    const char* ParentUrl(GTraversal& t, Poco::Timestamp& stamp) const;
    // Finishes by taking over a texture object held for the same URL and options.
    int TakenOver();
    // What the request for the entry in use is made with.
    struct Request {
        GString entry;
        int flags = 0;
        Poco::Timestamp stamp {0};
        const char* parentUrl = nullptr;
        GResourceManager* manager = nullptr;
    };
    // Sets the request for the entry in use up (home URL, read options, flags, the walk's URL
    // and time); answers the state SetupUrl left.
    int SetUpRequest(GglRenderTraversal& t, Request& r);
    // Loads the request on this thread; answers the new state.
    int LoadHere(GTraversal& t, const Request& r);
    // State 0: sets the request up and decides how it loads; answers the new state.
    int SetUp(GglRenderTraversal& t, bool& finished);
    // State 9: defines the texture from the decoded picture or the local file.
    int DefineFromFile(GglRenderTraversal& t, bool& finished);
    // Whether this frame has defined as many textures as it may, for a walk whose image load
    // level waits for later frames.
    static bool BudgetSpent(GglRenderTraversal& t);
    // Defines the texture from the picture a worker decoded into file (dropping it afterwards
    // when asked), else from the local file; the definition's answer.
    int DefineFromRequest(GglRenderTraversal& t, GImageFile* file, const GString& fileUrl,
                          bool noShare, bool dropPicture);
    // After a definition from the request: state 11 and "isLoaded" TRUE, or the warning, the
    // cached copy deleted, state 4 and "isLoaded" FALSE; the request is released and the
    // definition counted.
    void Settle(GglRenderTraversal& t, int answer, GImageFile* file, const GString& fileUrl);
    // The load machine of the prefetch walk: sets the request up and leaves the definition to
    // the drawing; 1 once the local file is present.
    int LoadAhead(GTraversal& t);
    // State 0 of the prefetch walk: queues the request or loads it here; the new state.
    int SetUpAhead(GTraversal& t);

    GImageFileRef fileRef;
    int32_t unloadedApplyCount = 0;
    bool warned = false;  // a failure of this round of url entries was reported
};
