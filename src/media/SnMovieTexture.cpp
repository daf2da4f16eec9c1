/*
 * Shows a still picture, an animated GIF or a video as a texture whose frame follows the world
 * clock. Loading runs from Do or Define through Load and UrlLoad to the Define that takes a path,
 * which picks the road for the format and sets mediaKind. OnTimeChange derives isActive, then
 * SetCurrentFrame chooses the frame and raises frameDirty, and Apply uploads a dirty frame when
 * the shape is drawn. Term drops the decoded media but not the request; ResetRequest is what lets
 * the url load from its first entry again.
 */
#include "media/SnMovieTexture.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

#include <Poco/Timestamp.h>

#include "base/GReporter.h"
#include "base/Ref.h"
#include "media/GMovieFrames.h"
#include "media/ISoundPlayer.h"
#include "media/SnSoundNode.h"
#include "media/image/GImage.h"
#include "media/image/GImageMovie.h"
#include "nodes/texture/SnImageTexture.h"
#include "player/GLoadInlinesTraversal.h"
#include "render/GglRenderState.h"
#include "render/GglRenderTraversal.h"
#include "render/IBrowserContext.h"
#include "resources/FormatClasses.h"
#include "resources/GFile.h"
#include "resources/GResourceManager.h"
#include "resources/GUrlLoad.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnMovieTexture, SnTexture)

namespace {

// Load levels of a traversal: the third governs movie textures; loads start from level 2.
constexpr int kMovieLoadLevel = 2;
constexpr int kMovieLoadsFrom = 2;
// Upload options of a frame: animated, no mipmaps, and a sub-texture unless both repeat.
constexpr int kFrameOptions = 0x360;
constexpr int kFrameOptionsClamped = 0x760;
// The read failed without saying why: no frame or a picture of no size.
constexpr int kNoPixels = -10;

}  // namespace

// startTime and stopTime begin equal, so OnTimeChange sees no stop in force, and any world time
// from -1 on counts as after the start.
SnMovieTexture::SnMovieTexture()
    : speed(1), startTime(-1), stopTime(-1), duration(0), mediaTime(-1), imageAspect(1),
      scaleImage(true), load(true)
{
    imageSize.editValue() = Point2d<float>(-1, -1);
    SnFieldRegistration registration(this, fieldData, &termClass, firstInstance);
    registration.field("loop", loop, SnFieldKindExposedField);
    registration.field("speed", speed, SnFieldKindExposedField);
    registration.field("startTime", startTime, SnFieldKindExposedField,
                       SN_FIELD_HANDLER(SnMovieTexture::set_startTime));
    registration.field("stopTime", stopTime, SnFieldKindExposedField,
                       SN_FIELD_HANDLER(SnMovieTexture::set_stopTime));
    registration.field("url", url, SnFieldKindExposedField);
    registration.field("repeatS", repeatS, SnFieldKindField);
    registration.field("repeatT", repeatT, SnFieldKindField);
    registration.field("duration", duration, SnFieldKindEventOut);
    registration.field("isActive", isActive, SnFieldKindEventOut);
    registration.eventIn("set_pause", SN_FIELD_HANDLER(SnMovieTexture::set_pause), &SnSFBool::info,
                         SnSFBoolClass);
    registration.eventIn("set_unload", SN_FIELD_HANDLER(SnMovieTexture::set_unload),
                         &SnSFBool::info, SnSFBoolClass);
    registration.eventIn("set_seekTime", SN_FIELD_HANDLER(SnMovieTexture::set_seekTime),
                         &SnSFTime::info, SnSFTimeClass);
    registration.field("isLoaded", isLoaded, SnFieldKindEventOut);
    registration.field("isFlipped", isFlipped, SnFieldKindEventOut);
    registration.field("isEos", isEos, SnFieldKindEventOut);
    registration.field("mediaTime", mediaTime, SnFieldKindEventOut);
    registration.field("imageSize", imageSize, SnFieldKindEventOut);
    registration.field("imageAspect", imageAspect, SnFieldKindEventOut);
    registration.field("scaleImage", scaleImage, SnFieldKindExposedField);
    registration.field("parameter", parameter, SnFieldKindExposedField);
    registration.field("load", load, SnFieldKindExposedField);
    registration.field("thumbEnabled", thumbEnabled, SnFieldKindExposedField);
    registration.field("thumbSize", thumbSize, SnFieldKindExposedField);
    registration.field("thumbTexture", thumbTexture, SnFieldKindExposedField);
    registration.field("showThumb", showThumb, SnFieldKindExposedField);
    registration.field("stream", stream, SnFieldKindExposedField);
    addMetadataField(registration);
}

SnMovieTexture::~SnMovieTexture()
{
    // The decoders and the sound player are closed before the file reference they were opened from
    // is given up.
    Term();
    fileRef.Release(true);
    fileRef.ReleaseResoureManager(true);
}

void SnMovieTexture::Term()
{
    ReleaseTexture();
    gifMovie.reset();
    videoFrames.reset();
    // The parents are gathered into a list first, so the loop does not depend on the owner list
    // while each Sound node runs its own Term.
    SnMFNode sounds;
    if (GetParentSounds(sounds))
        for (int i = 0; i < sounds.getNum(); ++i)
            if (SnNode* sound = sounds.get1(i))
                sound->Term();
    if (soundPlayer) {
        // The member is cleared before Stop, so code reached from Stop or Release finds no player
        // here and cannot release it a second time.
        ISoundPlayer* player = soundPlayer;
        soundPlayer = nullptr;
        player->Stop();
        player->Release();
    }
    mediaKind = MEDIA_NONE;
    definedFrame = -1;
    frameDirty = false;
    SnTexture::Term();
}

void SnMovieTexture::RefreshState()
{
    fileRef.GetState();
}

// Puts the request back to the first url entry without loading anything; the load itself comes
// with a later pass. definedFlag is left alone, so a caller that still holds a defined texture
// clears the flag itself.
void SnMovieTexture::ResetRequest()
{
    fileRef.Release(true);
    fileRef.urlIndex = 0;
    fileRef.state = kFileSetUp;
}

void SnMovieTexture::RegisterWith(GglRenderTraversal& t)
{
    if (t.player && !(getFlags() & registered))
        t.player->RegisterNode(this);
}

void SnMovieTexture::SendImageSize(int width, int height)
{
    imageSize.setValue(Point2d<float>(float(width), float(height)));
    // A height of 0 leaves the last aspect in place instead of dividing by zero. A picture of 640
    // by 480 gives 1.333.
    if (height > 0)
        imageAspect.setValue(float(width) / float(height));
}

// ---- Loading ----

int SnMovieTexture::Do(GglRenderTraversal& t)
{
    // The load field and the traversal's load level must both allow it; otherwise the state stays
    // as it is and the answer is 0 until the movie has been loaded some other way.
    if (fileRef.state != kFileProcessed && t.loadModes[kMovieLoadLevel] >= kMovieLoadsFrom &&
        load.getValue())
        Load(t);
    return fileRef.state == kFileProcessed;
}

int SnMovieTexture::Define(GglRenderTraversal& t)
{
    SnNode* thumb = thumbTexture.getValue() ? thumbTexture.getValue()->Eval(true) : nullptr;
    if (thumb && thumb->IsA(SnImageTexture::info)) {
        auto* picture = static_cast<SnImageTexture*>(thumb);
        // The thumbnail is defined even while showThumb is off, so it is ready when it is switched
        // on. Until its texture is Ok, the movie goes on loading below.
        if (!picture->isDefined())
            picture->Define(t);
        if (showThumb.getValue() && picture->getTexture() && picture->getTexture()->Ok())
            return 0;  // the movie is not loaded while its thumbnail shows
    }
    if (url.getNum() > 0) {
        // Movies switched off by option never request their file.
        if (!load.getValue() || t.loadModes[kMovieLoadLevel] < kMovieLoadsFrom)
            return 0;
        return Load(t);
    }
    // Without a url there is nothing to wait for: the texture is defined from a null image and the
    // answer is 1.
    mediaKind = MEDIA_NONE;
    SnTexture::Define(t, static_cast<SnSFImage*>(nullptr));
    return 1;
}

namespace {

// The cached-media URNs of the media namespace: the rest of the URL is loaded like any file.
std::string CachedMediaUrn(const char* kind)
{
    return std::string("urn:inet:") + kMediaUrnDomain + kind;
}

// The text after prefix when url starts with it (compared over its whole length), else null.
const char* AfterPrefix(const GString& url, const std::string& prefix)
{
    // The result points into the buffer of url, so it holds only while that string is unchanged.
    // For "flash:intro" and the prefix "flash:" it is "intro".
    return std::strncmp(url.c_str(), prefix.c_str(), prefix.size()) == 0
        ? url.c_str() + prefix.size()
        : nullptr;
}

}  // namespace

// Resolves the current url entry and decides who reads it. The result is either a load state for
// UrlLoad to act on, or kFileSetUp with direct filled in when the media player is to open the URL
// itself. The order matters: the entry is resolved first, then matched against the special
// prefixes, and the format is consulted only if none of them fits.
int SnMovieTexture::SetUp(GTraversal& t, bool prefetch, DirectMedia& direct)
{
    direct = DirectMedia();
    TakeHomeUrl(fileRef, t);
    const GString entry = fileRef.urlIndex < url.getNum() ? url[fileRef.urlIndex] : GString();
    Poco::Timestamp stamp(0);
    const char* parentUrl = t.GetUrl(stamp);
    std::time_t modified = 0;
    // stamp ends as the latest of the parent's time, the node's own modification time and the
    // expiry of the file reference. With 100, 250 and 200 it is 250.
    if (GetLastModified(modified) && Poco::Timestamp::fromEpochTime(modified) > stamp)
        stamp = Poco::Timestamp::fromEpochTime(modified);
    if (fileRef.expiry > stamp)
        stamp = fileRef.expiry;
    // The prefetch road loads here, on the walk's thread.
    GResourceManager* manager = prefetch ? nullptr : t.getResourceManager();
    GString resolved;
    // Called a second time when a prefix is stripped, with the same settings but another name.
    // Each call passes resolved to be filled again.
    auto setUp = [&](const char* name, GResourceManager* with) {
        return fileRef.SetupUrl(fileRef.baseUrl.c_str(), name, parentUrl, "MovieTexture",
                                kFileReportErrors | t.loadFlags, t.player, fileRef.urlIndex, stamp,
                                t.getReporter(), t.WorldFile(), resolved, with);
    };
    int state = setUp(entry.c_str(), manager);
    // Any other state, such as a failure, goes back to the loader at once, because the checks
    // below need a resolved URL.
    if (state != kFileSetUp)
        return state;

    // Streamed media, RealMedia and Flash go to the media player by URL, without a download;
    // the cached-media URNs name a file that is downloaded like any other.
    bool decided = false;
    GString name = entry;
    if (const char* rest = AfterPrefix(resolved, CachedMediaUrn(":rma_cached:"))) {
        // rest points into resolved, which the next setUp call may write again, so name takes the
        // text before that call.
        name = rest;
        state = setUp(name.c_str(), nullptr);
        decided = true;
    } else if (const char* rest = AfterPrefix(resolved, CachedMediaUrn(":wm_cached:"))) {
        name = rest;
        state = setUp(name.c_str(), nullptr);
        if (prefetch)
            fileRef.format = kFormatMpeg;
        decided = true;
    } else if (const char* rest = prefetch ? nullptr : AfterPrefix(resolved, "flash:")) {
        name = rest;
        state = setUp(name.c_str(), nullptr);
        direct.direct = true;
        direct.format = kFormatFlash;
        decided = true;
    }
    // Tested again because the set-up of a stripped name may have ended in another state than the
    // first one.
    if (state != kFileSetUp)
        return state;
    if (!decided) {
        const GFileFormat format = fileRef.GetLocalFileFmt();
        // The stream field sends any format to the media player; without it only the formats
        // recognised as RealMedia or streamed Windows Media go there.
        if (stream.getValue() || IsRmaFmt(resolved.c_str(), format) ||
            IsWmStreamedFmt(resolved.c_str(), format)) {
            direct.direct = true;
            direct.format = format;
        }
    }
    if (direct.direct) {
        direct.url = resolved;
        return kFileSetUp;
    }
    // A rewritten URN was set up without the workers: it loads here, as does a request that
    // no worker takes.
    if (manager && t.loadingAllowed && !decided)
        return manager->Add(&fileRef, priority.getValue());
    fileRef.Release(false);
    // Loads by name rather than entry, so a cached-media URN is read under its stripped form.
    return fileRef.Load(fileRef.baseUrl.c_str(), name.c_str(), parentUrl, "MovieTexture",
                        kFileReportErrors | t.loadFlags, t.player, fileRef.urlIndex, stamp,
                        t.getReporter(), t.WorldFile());
}

void SnMovieTexture::SendNotLoaded()
{
    // The flag is raised although there is no picture: it marks the attempt as settled until a new
    // url, an unload or an expired file clears it.
    statusFlags |= definedFlag;
    if (isLoaded.getValue())
        isLoaded.setValue(false);
}

// The movie's road. Drawing defines the texture from the file, or hands a streamed URL to the
// media player; the prefetch walk loads the file on its own thread and leaves the rest to the
// drawing.
class SnMovieTexture::UrlLoad final : public GUrlLoad {
public:
    // A null drawing marks the prefetch road, and the hooks below test it to leave texture work to
    // a later drawing pass.
    UrlLoad(SnMovieTexture& node, GTraversal& t, GglRenderTraversal* drawing)
        : GUrlLoad(node.fileRef, node.url.getNum(), t.requestsStarted, t.getReporter()), node(node),
          t(t), drawing(drawing)
    {
        kind = "MovieTexture";
        if (!drawing)
            countedWaits = kCountLoading | kCountPending;
    }

private:
    void NoUrl() override
    {
        GUrlLoad::NoUrl();
        if (node.isLoaded.getValue())
            node.isLoaded.setValue(false);
    }
    int SetUp() override
    {
        DirectMedia media;
        const int state = node.SetUp(t, !drawing, media);
        if (!media.direct)
            return state;
        // The media player opens the URL itself, so the reference to a local file is not needed on
        // this road.
        ref.Release(true);
        if (!drawing) {
            // The drawing road hands the URL to the media player.
            ref.state = kFileSetUp;
            Finish(1);
            return kFileSetUp;
        }
        // The URL stands in for both the path and the file URL, since no local copy exists.
        const int answer =
            node.Define(*drawing, media.url.c_str(), media.url.c_str(), media.format);
        if (answer < 0) {
            if (reporter)
                reporter->Warning("Missing or bad media file \"%s\" (%d)", media.url.c_str(),
                                  answer);
            ref.state = kFileUnusable;
        } else {
            ref.state = kFileProcessed;
            node.isLoaded.setValue(true);
        }
        node.RefreshState();
        // The state is read again here because RefreshState works on the same file reference and
        // may have moved it.
        return ref.state;
    }
    int UseFile() override
    {
        // Defining the texture needs a render traversal, so the prefetch road stops with the file
        // local and leaves the state for the drawing road to pick up.
        if (!drawing) {
            Finish(1);
            return kFileLocal;
        }
        // Both names are taken while the reference still holds the file. The release after Define
        // would come too early for them, and the warning still needs the URL.
        const GString fileUrl = ref.GetUrl();
        const GString localFile = ref.GetLocalFile();
        const int answer =
            node.Define(*drawing, localFile.c_str(), fileUrl.c_str(), ref.GetLocalFileFmt());
        ref.Release(true);
        if (answer < 0) {
            if (reporter)
                reporter->Warning("Missing or bad MovieTexture file \"%s\" (%d)", fileUrl.c_str(),
                                  answer);
            ref.state = kFileUnusable;
            node.RefreshState();
            return ref.state;
        }
        ref.state = kFileProcessed;
        node.isLoaded.setValue(true);
        if (t.player)
            t.player->CountTextureDefinition(false);
        Finish(1);
        return kFileProcessed;
    }
    int Processed() override
    {
        // Content dropped by an unload walk is loaded again rather than lost.
        if (drawing && node.mediaKind == MEDIA_NONE && !node.isDefined()) {
            // ResetRequest leaves the state at kFileSetUp, and the same value is answered, so the
            // request starts over from the first url entry.
            node.ResetRequest();
            return kFileSetUp;
        }
        if (!drawing)
            Finish(1);
        return kFileProcessed;
    }
    void GaveUp(bool everyEntryFailed, int) override
    {
        node.SendNotLoaded();
        // A zero expiry switches off the timed reload in SetCurrentFrame and no longer raises the
        // stamp in SetUp. The prefetch road leaves the expiry untouched.
        if (drawing && everyEntryFailed)
            ref.expiry = Poco::Timestamp(0);
    }

    SnMovieTexture& node;
    GTraversal& t;
    GglRenderTraversal* drawing;
};

int SnMovieTexture::Load(GglRenderTraversal& t)
{
    return UrlLoad(*this, t, &t).Run();
}

int SnMovieTexture::Load(GTraversal& t)
{
    // A file already known as RealMedia is not prefetched, as the drawing road hands that format
    // to the media player.
    if (fileRef.GetLocalFileFmt() == kFormatRealMedia)
        return 1;
    return UrlLoad(*this, t, nullptr).Run();
}

int SnMovieTexture::Do(GTraversal& t)
{
    if (t.IsA(GLoadInlinesTraversal::info)) {
        // A base URL set earlier wins; the home URL of the walk only fills an empty one.
        if (fileRef.baseUrl.isEmpty())
            if (const char* home = t.GetHomeUrl())
                fileRef.baseUrl = home;
        if (fileRef.state != kFileProcessed && t.loadModes[kMovieLoadLevel] >= kMovieLoadsFrom &&
            load.getValue())
            Load(t);
        return 0;
    }
    return SnTexture::Do(t);
}

// ---- Defining from a file ----

int SnMovieTexture::Define(GglRenderTraversal& t, const char* path, const char* fileUrl,
                           GFileFormat format)
{
    stillFrameRate = 3.0;
    frameCount = 1;
    definedFrame = -1;
    // The old decoders and sound player must go before a road below creates new ones. Term also
    // ends with mediaKind at MEDIA_NONE, which is what a failed GIF or video leaves behind.
    Term();
    mediaKind = MEDIA_NONE;
    int answer;
    // GIF has a road of its own because it may hold many frames; the other image formats give a
    // single still, and whatever is no image format is tried as video.
    if (isImageTextureFmt(format))
        answer = format == kFormatGif ? DefineGif(t, path) : DefineStill(t, path, fileUrl, format);
    else
        answer = DefineVideo(t, path, fileUrl);
    RegisterWith(t);
    return answer;
}

int SnMovieTexture::DefineGif(GglRenderTraversal& t, const char* path)
{
    gifMovie = std::make_unique<GImageMovie>();
    // The size rules and accepted formats are put in place before ReadGif, so they are known when
    // the frames are read. Without a render state the reader keeps its own defaults.
    if (t.renderState)
        if (const GImageReadOptions* rules = t.renderState->GetTextureParameters()) {
            gifMovie->powerOfTwo = rules->powerOfTwo;
            gifMovie->square = rules->square;
            gifMovie->minWidth = rules->minWidth;
            gifMovie->minHeight = rules->minHeight;
            gifMovie->maxWidth = rules->maxWidth;
            gifMovie->maxHeight = rules->maxHeight;
            gifMovie->acceptedFormats = t.renderState->GetSupportedImageFormats();
        }
    int answer = path ? gifMovie->ReadGif(path) : -6;
    // A movie without a frame or of no size has nothing to show.
    if (answer >= 0 &&
        (gifMovie->frames.getLength() == 0 || gifMovie->width <= 0 || gifMovie->height <= 0))
        answer = kNoPixels;
    // mediaKind is still MEDIA_NONE here, so the clock call below updates isActive but chooses no
    // frame.
    if (answer < 0) {
        gifMovie.reset();
        currentFrame = 0;
        definedFrame = -1;
        imageAspect.setValue(1.0f);
        imageSize.setValue(Point2d<float>(-1, -1));
        duration.setValue(-1);
        OnTimeChange(getTime());
        return answer;
    }
    // Must be set before OnTimeChange, because SetCurrentFrame picks its road by mediaKind.
    mediaKind = MEDIA_GIF;
    frameCount = gifMovie->frames.getLength();
    clipLength = gifMovie->duration;
    duration.setValue(clipLength);
    SendImageSize(gifMovie->width, gifMovie->height);
    currentFrame = 0;
    // Raised by hand: if the clock also picks frame 0, SetCurrentFrame sees no change and would
    // leave the new clip's first frame unmarked.
    frameDirty = true;
    const image_* first = gifMovie->frames[0];
    // The colour key of the first frame decides about alpha testing for the whole clip; ApplyFrame
    // carries the flag over each upload.
    if (first && first->colorKeyIndex >= 0)
        statusFlags |= alphaTestFlag;
    else
        statusFlags &= ~alphaTestFlag;
    OnTimeChange(getTime());
    return answer;
}

int SnMovieTexture::DefineStill(GglRenderTraversal& t, const char* path, const char* fileUrl,
                                GFileFormat format)
{
    currentFrame = 0;
    const int answer = SnTexture::Define(t, path, fileUrl, format, false, nullptr);
    mediaKind = MEDIA_STILL;
    // Define has set one frame at 3 frames per second, so a still gets a duration of about 0.33
    // seconds.
    clipLength = frameCount / stillFrameRate;
    duration.setValue(clipLength);
    // The size comes from the texture that was made, not from the file. Without a usable texture
    // the size is sent as -1 by -1.
    const GTexture* texture = textureHandle.get();
    if (texture && texture->width > 0 && texture->height > 0)
        SendImageSize(texture->width, texture->height);
    else
        imageSize.setValue(Point2d<float>(-1, -1));
    OnTimeChange(getTime());
    return answer;
}

int SnMovieTexture::DefineVideo(GglRenderTraversal& t, const char* path, const char* fileUrl)
{
    // The pictures come from GStreamer; the sound from the host's media player, where the
    // window has one. A movie GStreamer cannot decode is reported by its URL.
    videoFrames = std::make_unique<GMovieFrames>();
    const int opened = videoFrames->Open(path, t.getReporter(), fileUrl);
    // A failed decoder is not the end yet: a sound player that accepts the file still makes the
    // movie count as loaded.
    if (opened < 0)
        videoFrames.reset();
    if (t.player && (soundPlayer = t.player->CreateSoundPlayer()) != nullptr) {
        // A new player has a reference count of 0, so this takes the first reference. Term gives
        // it back, or the Release below does when the file is refused.
        soundPlayer->AddRef();
        if (!soundPlayer->Load(path ? path : "")) {
            soundPlayer->Release();
            soundPlayer = nullptr;
        }
    }
    // With neither picture nor sound the decoder's negative code is passed on, and UrlLoad then
    // marks the entry as unusable.
    if (!videoFrames && !soundPlayer) {
        duration.setValue(-1);
        if (isLoaded.getValue())
            isLoaded.setValue(false);
        return opened < 0 ? opened : -1;
    }
    double length = soundPlayer ? soundPlayer->get_Duration() : -1;
    // Written as a negation so that a NaN from the player is replaced as well. If the player says
    // 0 and the decoder 12.5, the clip is 12.5 seconds long; if both say -1, the clip counts as
    // untimed.
    if (!(length > 0) && videoFrames)
        length = videoFrames->Duration();
    clipLength = length;
    duration.setValue(length);
    mediaKind = MEDIA_PLAYER;
    if (videoFrames) {
        SendImageSize(videoFrames->Width(), videoFrames->Height());
        // Open has already decoded the first picture, so it can be marked for upload without
        // waiting for the clock.
        currentFrame = videoFrames->FrameNumber();
        frameDirty = true;
    }
    OnTimeChange(getTime());
    return 1;
}

// ---- Drawing ----

int SnMovieTexture::ApplyBase(GglRenderTraversal& t)
{
    return SnTexture::Apply(t, repeatS.getValue(), repeatT.getValue(),
                            (statusFlags & alphaFlag) != 0, t.blending);
}

int SnMovieTexture::ApplyFrame(GglRenderTraversal& t)
{
    const int options =
        repeatS.getValue() && repeatT.getValue() ? kFrameOptions : kFrameOptionsClamped;
    bool uploaded = false;
    if (mediaKind == MEDIA_GIF && gifMovie && currentFrame >= 0 &&
        currentFrame < gifMovie->frames.getLength() && gifMovie->frames[currentFrame]) {
        // The flag was chosen in DefineGif from the colour key. It is saved and put back so that
        // it holds whatever Define does to statusFlags.
        const uint32_t keepAlphaTest = statusFlags & alphaTestFlag;
        SnTexture::Define(t, gifMovie->frames[currentFrame], options);
        statusFlags |= keepAlphaTest;
        uploaded = true;
    } else if (mediaKind == MEDIA_PLAYER && videoFrames && videoFrames->Pixels()) {
        SnTexture::Define(t, kFmtRGB, videoFrames->Width(), videoFrames->Height(), 3,
                          videoFrames->Pixels(), options);
        uploaded = true;
    }
    // frameDirty stays as it is on this path, so a dirty frame is tried again at the next Apply.
    if (!uploaded) {
        // Nothing decoded to show: the shape draws untextured.
        DisableTexturing(t);
        return 0;
    }
    definedFrame = currentFrame;
    frameDirty = false;
    // The added bit tells the caller that the texture was defined during this very call, unlike
    // the plain ApplyBase of an unchanged frame.
    return ApplyBase(t) | applyDefinedNow;
}

int SnMovieTexture::Apply(GglRenderTraversal& t)
{
    RegisterWith(t);
    SnNode* thumb = thumbTexture.getValue() ? thumbTexture.getValue()->Eval(true) : nullptr;
    if (showThumb.getValue() && thumb && thumb->IsA(SnImageTexture::info))
        return static_cast<SnImageTexture*>(thumb)->Apply(t);
    switch (mediaKind) {
    case MEDIA_NONE:
        DisableTexturing(t);
        return 0;
    case MEDIA_STILL:
        return ApplyBase(t);
    case MEDIA_GIF:
    case MEDIA_PLAYER:
        // An unchanged frame is only bound again. If the texture is gone or not Ok, the current
        // frame is uploaded once more even though it is not dirty.
        if (!frameDirty && textureHandle && textureHandle->Ok())
            return ApplyBase(t);
        return ApplyFrame(t);
    }
    return 0;
}

// Refills out with the Sound parents, last owner first, and answers whether there are any. What
// out held before is lost.
bool SnMovieTexture::GetParentSounds(SnMFNode& out)
{
    out.deleteAll();
    Ref<SnNode> alive = this;
    for (int i = getNumOwners() - 1; i >= 0; --i) {
        SnNode* owner = getOwner(i);
        if (owner && owner->IsA(SnSound::info))
            out.append(owner);
    }
    alive.Clear();
    return out.getNum() > 0;
}

int SnMovieTexture::OnFieldChanged(SnField* field)
{
    // The node writes these outputs itself while it loads and plays, so a change to them needs no
    // further handling and ends here.
    if (field == &mediaTime || field == &duration || field == &isActive || field == &imageSize ||
        field == &imageAspect || field == &isLoaded || field == &isFlipped)
        return 0;
    if (field == &url) {
        // The old content goes first, then the request is reset. Nothing is loaded here; the
        // redraw brings the drawing pass that does it.
        statusFlags &= ~definedFlag;
        Term();
        ResetRequest();
        setRedraw();
    }
    return SnTexture::OnFieldChanged(field);
}

// The first matching case decides, so a stop time outranks loop, and loop outranks the clip
// length. With start 10 and stop 20 the movie is still on at 20.0 and off at 20.1. With start 10,
// no stop and a length of 5, a video ends at 16 because 6 is more than 5, while a looping one goes
// on.
int SnMovieTexture::OnTimeChange(double now)
{
    const double start = startTime.getValue(), stop = stopTime.getValue();
    const bool active = isActive.getValue();
    const bool timed = !(clipLength < 0);  // a NaN length counts as not negative
    if (now < start) {
        times.nextEventTime = start;
        if (active)
            isActive.setValue(false);
    } else if (stop > start && now > stop + 1e-7) {
        if (active)
            isActive.setValue(false);
        else
            times.nextEventTime = stop;
    } else if (loop.getValue()) {
        if (!active)
            isActive.setValue(true);
    } else if (timed && now - start > clipLength) {
        // a still image stays active
        if (active && (mediaKind == MEDIA_GIF || mediaKind == MEDIA_PLAYER))
            isActive.setValue(false);
    } else if (timed && isEos.getValue()) {
        // ended: the frame follows the clock without activating
    } else if (!active) {
        isActive.setValue(true);
    }
    // Comes last because SetCurrentFrame reads the isActive value settled above.
    return SetCurrentFrame(now);
}

int SnMovieTexture::SetCurrentFrame(double now)
{
    const double start = startTime.getValue();
    const bool active = isActive.getValue();
    switch (mediaKind) {
    case MEDIA_NONE:
        return 0;
    case MEDIA_GIF: {
        if (!gifMovie || gifMovie->frames.getLength() == 0)
            return 0;
        // Before the start the remainder keeps the elapsed time's sign: the first frame.
        const double elapsed = speed.getValue() * (now - start);
        // With speed 2, start 10 and a length of 4, time 13 gives 6 elapsed seconds and a position
        // of 2. A length of 0 or less gives 0, since a remainder by zero is not a number.
        const double t = clipLength > 0 ? std::fmod(elapsed, clipLength) : 0;
        const int frame = gifMovie->GetFrameNr(float(t));
        if (frame == currentFrame)
            return 0;
        currentFrame = frame;
        frameDirty = true;
        // frameTimes are divided down from milliseconds: 1500 is sent as 1.5. An inactive GIF
        // still changes its frame but sends no mediaTime.
        if (active)
            mediaTime.setValue(gifMovie->frameTimes[frame] / 1000.0);
        return 1;
    }
    case MEDIA_PLAYER: {
        const double length = duration.getValue();
        // With start 10 and a length of 5, time 27 gives 17 seconds and a position of 2, so a
        // looping movie wraps. Without a positive length the position is 0.
        const double position = length > 0 ? std::fmod(std::max(0.0, now - start), length) : 0;
        if (!active) {
            // The state is asked first, so a player that is already stopped is not stopped again
            // on later ticks. The last picture stays.
            if (soundPlayer && soundPlayer->get_State() != ISoundPlayer::kStateStopped)
                soundPlayer->Stop();
            return 0;
        }
        if (soundPlayer) {
            // The player is placed on the clock's position only when it starts or resumes. While
            // it plays it runs by itself, as a seek on every tick would keep interrupting the
            // sound.
            if (soundPlayer->get_State() != ISoundPlayer::kStatePlaying) {
                soundPlayer->Play();
                if (isEos.getValue())
                    isEos.setValue(false);
                soundPlayer->Seek(position, ISoundPlayer::kSeekFromStart);
            }
            mediaTime.setValue(soundPlayer->get_Pos());
        }
        // The pictures follow the world clock, not the player's position. SeekFrame answers true
        // only for a changed frame, so an unchanged one is not uploaded again.
        if (videoFrames && videoFrames->SeekFrame(position)) {
            currentFrame = videoFrames->FrameNumber();
            frameDirty = true;
            // With a sound player, mediaTime has already been taken from it; otherwise the start
            // time of the shown frame serves.
            if (!soundPlayer)
                mediaTime.setValue(videoFrames->FrameTime());
        }
        return 1;
    }
    case MEDIA_STILL:
    default: {
        // A picture whose file has expired loads again on the next drawing pass.
        const Poco::Timestamp expires = fileRef.expiry;
        // An expiry of 0 means there is none. Clearing definedFlag below keeps later ticks from
        // resetting a request that is already under way.
        if (expires.epochTime() != 0 && Poco::Timestamp() >= expires && isDefined()) {
            ResetRequest();
            statusFlags &= ~definedFlag;
            return 1;
        }
        if (currentFrame != 0) {
            currentFrame = 0;
            return isDefined() ? 1 : 0;
        }
        return 0;
    }
    }
}

void SnMovieTexture::set_startTime(SnField* value)
{
    if (!value || value->getFieldType() != SnSFTimeClass)
        return;
    // A start that is only kept aside leaves isEos alone. One that is applied must clear it, or
    // OnTimeChange would treat a timed clip as ended and not activate it.
    if (times.start(*this, startTime, isActive.getValue(),
                    static_cast<SnSFTime*>(value)->getValue()))
        isEos.setValue(false);
}

void SnMovieTexture::set_stopTime(SnField* value)
{
    // The true lets an active movie take a stop equal to its start. With both at 10, OnTimeChange
    // sees no stop in force, as it asks for a stop later than the start.
    if (value && value->getFieldType() == SnSFTimeClass)
        times.stop(*this, startTime, stopTime, isActive.getValue(),
                   static_cast<SnSFTime*>(value)->getValue(), true);
}

void SnMovieTexture::set_unload(SnField* value)
{
    // A FALSE event does nothing, so it does not undo an earlier unload.
    if (!value || value->getFieldType() != SnSFBoolClass ||
        !static_cast<SnSFBool*>(value)->getValue())
        return;
    statusFlags &= ~definedFlag;
    Term();
    // The request is ready again after the unload, so a drawing pass that allows loading fetches
    // the movie anew; the load field is what keeps it out.
    ResetRequest();
    if (isActive.getValue())
        isActive.setValue(false);
    if (isLoaded.getValue())
        isLoaded.setValue(false);
    setRedraw();
}
