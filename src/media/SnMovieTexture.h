#pragma once
// SnMovieTexture: the MovieTexture node, a texture that runs on the world clock. It loads the
// first usable entry of "url": an animated GIF shows the frame the clock selects, another image
// format shows as a still picture, and any other file is a video whose frames come from
// GStreamer (and whose sound the host's media player plays, where the host has one). A frame is
// uploaded only when the selected one changed. The node serves as the source of a Sound node.

#include <memory>

#include "base/GString.h"
#include "media/SnMediaTimes.h"
#include "nodes/texture/SnTexture.h"
#include "resources/GFileFormat.h"
#include "resources/GFileRef.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnMFString.h"
#include "scenegraph/SnSFNode.h"
#include "scenegraph/SnSFVec.h"

class GImageMovie;
class GMovieFrames;
class GTraversal;
class ISoundPlayer;

class SnMovieTexture : public SnTexture {
    SN_NODE_DECLARE(SnMovieTexture);

public:
    enum MediaKind { MEDIA_NONE = 0, MEDIA_STILL = 1, MEDIA_GIF = 2, MEDIA_PLAYER = 9 };

    SnMovieTexture();
    ~SnMovieTexture() override;

    using SnTexture::Apply;
    using SnTexture::Define;
    using SnTexture::Do;
    // Moves the load on while the movie load level allows it and "load" is TRUE; answers
    // whether the media is loaded.
    int Do(GglRenderTraversal& t) override;
    // The thumbnail, the load of "url", or an empty texture without one.
    int Define(GglRenderTraversal& t) override;
    // Defines the content from a local file of the format: negative on failure.
    virtual int Define(GglRenderTraversal& t, const char* path, const char* url,
                       GFileFormat format);
    // Binds the current frame, uploading it first when it changed (0x20 added then); 0 and
    // texturing off when there is nothing to show.
    int Apply(GglRenderTraversal& t) override;

    // Drops the media and terminates the Sound nodes that hold the node.
    void Term() override;
    int OnFieldChanged(SnField* field) override;
    // Advances "isActive" and the frame for the world time; answers whether the picture
    // changed.
    int OnTimeChange(double now) override;
    // Selects the frame for the world time; answers whether it changed.
    int SetCurrentFrame(double now);
    // The load state machine of the drawing road; 1 once the media is defined.
    int Load(GglRenderTraversal& t);
    // The prefetch road: loads the file on the calling thread without defining it; 1 once the
    // file is present (or the URL is left to the media player).
    int Load(GTraversal& t);
    // A prefetch walk loads the file ahead of drawing.
    int Do(GTraversal& t) override;

    void set_startTime(SnField* value);
    void set_stopTime(SnField* value);
    void set_pause(SnField* value) { }     // accepted and ignored
    void set_seekTime(SnField* value) { }  // accepted and ignored
    void set_unload(SnField* value);

    // The parents that are Sound nodes, last parent first; answers whether there is one.
    bool GetParentSounds(SnMFNode& out);
    MediaKind getMediaKind() const { return mediaKind; }
    int getLoadState() const { return fileRef.state; }
    int getCurrentFrame() const { return currentFrame; }
    int getDefinedFrame() const { return definedFrame; }
    bool isFrameDirty() const { return frameDirty; }
    int getFrameCount() const { return frameCount; }
    GFileRef& getFileRef() { return fileRef; }

    SnSFBool loop;
    SnSFFloat speed;
    SnSFTimeAbs startTime;
    SnSFTimeAbs stopTime;
    SnMFUrl url;
    SnSFTime duration;
    SnSFBool isActive;
    SnSFBool isLoaded;
    SnSFBool isEos;
    SnSFTime mediaTime;
    SnSFVec2f imageSize;
    SnSFFloat imageAspect;
    SnSFBool scaleImage;
    SnSFBool load;
    SnSFBool thumbEnabled;
    SnSFVec2f thumbSize;
    SnSFNode thumbTexture;
    SnSFBool showThumb;
    SnSFBool stream;

private:
    class UrlLoad;

    // Refreshes the request's state when its lock is free at once; never waits.
    void RefreshState();
    // Releases the request and starts again at the first url entry.
    void ResetRequest();
    // A URL the media player takes itself, without a download.
    struct DirectMedia {
        bool direct = false;
        GString url;
        GFileFormat format = kFormatNone;
    };
    // State 0: sets the request up; answers the new state (0: wait for a later frame). The
    // prefetch road loads on the calling thread. Streamed, RealMedia and "flash:" URLs are
    // answered in direct instead of being loaded.
    int SetUp(GTraversal& t, bool prefetch, DirectMedia& direct);
    // After the request was given up: the node counts as defined, without a picture.
    void SendNotLoaded();
    int DefineGif(GglRenderTraversal& t, const char* path);
    int DefineStill(GglRenderTraversal& t, const char* path, const char* url, GFileFormat format);
    int DefineVideo(GglRenderTraversal& t, const char* path, const char* fileUrl);
    void SendImageSize(int width, int height);
    void RegisterWith(GglRenderTraversal& t);
    // Uploads the current frame, when there is one, and binds it.
    int ApplyFrame(GglRenderTraversal& t);
    int ApplyBase(GglRenderTraversal& t);

    GFileRef fileRef;  // its mutex is the load lock
    MediaKind mediaKind = MEDIA_NONE;
    std::unique_ptr<GImageMovie> gifMovie;
    std::unique_ptr<GMovieFrames> videoFrames;
    ISoundPlayer* soundPlayer = nullptr;  // one reference held
    int currentFrame = 0;
    int definedFrame = -1;
    bool frameDirty = false;
    int frameCount = 1;
    double stillFrameRate = 3.0;
    double clipLength = 1.0;  // drives activity and looping
    SnMediaTimes times;
};
