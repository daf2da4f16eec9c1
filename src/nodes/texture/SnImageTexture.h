#pragma once
// SnImageTexture: the ImageTexture node, a texture whose picture comes from the first usable
// entry of "url"; the base of the Image, tiled, LOD and mipmap-LOD image textures. Its load state
// machine sets the file request up, hands it to the resource manager (whose workers download
// and decode the picture), and defines the texture from the decoded picture once the file is
// local, trying the next entry after a failure. The GUI thread never waits: it only tries the
// request's lock.

#include "nodes/texture/GImageFile.h"
#include "nodes/texture/SnTexture.h"
#include "scenegraph/SnMFString.h"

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
    // Refreshes the request's state from its file when the request's lock is free at once.
    void RefreshState();
    // URLs whose pictures are never shared between nodes.
    static bool NeverShared(const GString& url);
    // Releases the request and restarts at the first url entry.
    void ResetRequest();
    void SendLoaded(bool loaded);
    // The request's load flags: the traversal's, "nocache" and "stream".
    int RequestFlags() const;
    // Finishes by taking over a texture object held for the same URL and options.
    int TakenOver();
    // State 0: sets the request up and decides how it loads; answers the new state.
    int SetUp(GglRenderTraversal& t, bool& finished);
    // State 9: defines the texture from the decoded picture or the local file.
    int DefineFromFile(GglRenderTraversal& t, bool& finished);
    // The load machine of the prefetch walk: sets the request up and leaves the definition to
    // the drawing; 1 once the local file is present.
    int LoadAhead(GTraversal& t);

    GImageFileRef fileRef;
    int32_t unloadedApplyCount = 0;
    bool warned = false;  // a failure of this round of url entries was reported
};
