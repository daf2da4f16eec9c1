#include "nodes/texture/SnImageTexture.h"

#include <cstring>
#include <ctime>
#include <mutex>

#include <Poco/Timestamp.h>

#include "base/GReporter.h"
#include "render/GglRenderState.h"
#include "render/GglRenderTraversal.h"
#include "render/IBrowserContext.h"
#include "resources/GResourceManager.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnImageTexture, SnTexture)

namespace {

// Load levels of a traversal: the second governs image textures.
constexpr int kImageLoadLevel = 1;
// A level that only looks: nothing is loaded.
constexpr int kNoLoading = 1;
// Background loads at this level need a URL, not just a local name.
constexpr int kPreloadLevel = 3;
// From this priority on, textures load on the drawing thread at once.
constexpr float kUrgentPriority = 100;
// Load flags of the request.
constexpr int kNoCacheFlag = 8;
constexpr int kStreamFlag = 0x80;
// The prefetch walk starts image loads from this level on.
constexpr int kPrefetchLevel = 2;
// Bound on the steps of one run of the load machine: every step changes the state.
constexpr int kMaxLoadSteps = 64;

}  // namespace

bool SnImageTexture::NeverShared(const GString& url)
{
    return std::strstr(url.c_str(), "/no_cache/") || std::strstr(url.c_str(), "/cgi-bin/");
}

SnImageTexture::SnImageTexture()
{
    SnFieldRegistration registration(this, fieldData, &termClass, firstInstance);
    registration.field("url", url, SnFieldKindExposedField);
    registration.field("repeatS", repeatS, SnFieldKindField);
    registration.field("repeatT", repeatT, SnFieldKindField);
    registration.eventIn("set_unload", SN_FIELD_HANDLER(SnImageTexture::set_unload),
                         &SnSFBool::info, SnSFBoolClass);
    registration.field("isLoaded", isLoaded, SnFieldKindEventOut);
    registration.field("isFlipped", isFlipped, SnFieldKindEventOut);
    registration.field("parameter", parameter, SnFieldKindExposedField);
    addMetadataField(registration);
    setFlags(interfaceFixed);
}

SnImageTexture::~SnImageTexture()
{
    fileRef.Release(true);
    fileRef.ReleaseResoureManager(true);
}

void SnImageTexture::SendLoaded(bool loaded)
{
    isLoaded.setValue(loaded);
}

void SnImageTexture::RefreshState()
{
    fileRef.GetState();
}

void SnImageTexture::ResetRequest()
{
    warned = false;
    fileRef.Release(true);
    fileRef.urlIndex = 0;
    fileRef.state = kFileSetUp;
}

int SnImageTexture::RequestFlags() const
{
    int flags = kFileReportErrors;
    GString value;
    if (parameter.GetParameter("nocache", value))
        flags |= kNoCacheFlag;
    // The drawing road asks for a stream as the prefetch road does.
    if (parameter.GetParameter("stream", value))
        flags |= kStreamFlag;
    return flags;
}

int SnImageTexture::TakenOver()
{
    fileRef.Release(true);
    fileRef.state = kFileProcessed;
    SendLoaded(true);
    return 1;
}

int SnImageTexture::OnFieldChanged(SnField* field)
{
    setRedraw();
    if (field == &isLoaded || field == &isFlipped)
        return 0;
    if (field == &url || field == &parameter) {
        statusFlags &= ~definedFlag;
        ResetRequest();
    }
    return SnTexture::OnFieldChanged(field);
}

void SnImageTexture::set_unload(SnField* value)
{
    if (!value || value->getFieldType() != SnSFBoolClass ||
        !static_cast<SnSFBool*>(value)->getValue())
        return;
    Unload();
}

void SnImageTexture::Unload()
{
    statusFlags &= ~definedFlag;
    Term();
    ResetRequest();
    SendLoaded(false);
    setRedraw();
}

int SnImageTexture::Do(GglRenderTraversal& t)
{
    if (fileRef.state != kFileProcessed && t.loadModes[kImageLoadLevel] > kNoLoading)
        Load(t);
    return 0;
}

int SnImageTexture::Define(GglRenderTraversal& t)
{
    if (fileRef.state != kFileProcessed && t.loadModes[kImageLoadLevel] <= kNoLoading)
        return -1;
    if (url.getNum() == 0)
        return SnTexture::Define(t, static_cast<SnSFImage*>(nullptr));
    return Load(t);
}

int SnImageTexture::Apply(GglRenderTraversal& t)
{
    const bool alpha = (statusFlags & alphaFlag) != 0;
    if (textureHandle && textureHandle->Ok())
        return SnTexture::Apply(t, repeatS.getValue(), repeatT.getValue(), alpha, t.blending);
    ++unloadedApplyCount;
    Define(t);
    return SnTexture::Apply(t, repeatS.getValue(), repeatT.getValue(),
                            (statusFlags & alphaFlag) != 0, t.blending) |
        applyDefinedNow;
}

bool SnImageTexture::CantLoad()
{
    if (SnTexture::CantLoad())
        return true;
    RefreshState();
    return fileRef.state == kFileGivenUp;
}

int SnImageTexture::SetUp(GglRenderTraversal& t, bool& finished)
{
    if (url.getNum() == 0) {
        fileRef.Release(true);
        fileRef.state = kFileNothing;
        SendLoaded(false);
        return kFileSetUp;  // ends the machine
    }
    if (fileRef.homeUrl.isEmpty()) {
        const char* home = t.GetHomeUrl();
        if (!home && t.player)
            home = t.player->GetHomeUrl();
        fileRef.homeUrl = home ? home : "";
    }
    const GString entry = fileRef.urlIndex < url.getNum() ? url[fileRef.urlIndex] : GString();
    fileRef.readOptions = nullptr;
    GString value;
    if (!parameter.GetParameter("subtexture", value) && t.renderState)
        fileRef.readOptions = t.renderState->GetTextureParameters();
    const int flags = RequestFlags();
    Poco::Timestamp stamp(0);
    const char* parentUrl = t.GetUrl(stamp);
    GResourceManager* manager = t.getResourceManager();
    GString resolved;
    int state = fileRef.SetupUrl(fileRef.homeUrl.c_str(), entry.c_str(), parentUrl, "ImageTexture",
                                 flags, t.player, fileRef.urlIndex, stamp, t.getReporter(), nullptr,
                                 resolved, manager);
    fileRef.state = state;
    const bool shareable = !NeverShared(fileRef.GetUrl());
    if (state == kFileLocal && shareable &&
        TryDefineByUrl(t, fileRef.GetUrl().c_str(), false) > 0) {
        finished = true;
        return TakenOver();
    }
    if (state >= kFileNothing && state <= kFileLocal)
        return state;
    if (!fileRef.GetUrl().isEmpty() && shareable &&
        TryDefineByUrl(t, fileRef.GetUrl().c_str(), false) > 0) {
        finished = true;
        return TakenOver();
    }
    bool background = manager && t.loadingAllowed && UseResourceManager();
    if (background && t.loadModes[kImageLoadLevel] == kPreloadLevel) {
        const GFile* f = fileRef.GetFile();
        background = f && !f->url.isEmpty();
    }
    if (priority.getValue() >= kUrgentPriority || !background || !t.player) {
        fileRef.Release(false);
        state = fileRef.Load(fileRef.homeUrl.c_str(), entry.c_str(), parentUrl, "ImageTexture",
                             flags, t.player, fileRef.urlIndex, stamp, t.getReporter(), nullptr);
    } else {
        state = manager->Add(&fileRef, priority.getValue());
    }
    fileRef.state = state;
    return state;
}

int SnImageTexture::DefineFromFile(GglRenderTraversal& t, bool& finished)
{
    const GString fileUrl = fileRef.GetUrl();
    const bool noShare = NeverShared(fileUrl);
    if (!noShare && TryDefineByUrl(t, fileUrl.c_str(), false) > 0) {
        finished = true;
        return TakenOver();
    }
    auto* file = dynamic_cast<GImageFile*>(fileRef.GetFile());
    Ref<GFile> hold(file);
    // A picture to decode here costs the frame: only so many per frame.
    const bool decoded =
        file && file->pictureProcessed && file->decodeResult >= 0 && file->picture.image.pixels;
    IBrowserContext* player = t.player;
    if (!decoded && t.loadModes[kImageLoadLevel] <= 2 && player && player->TextureBudgetSpent()) {
        fileRef.ReleaseResoureManager(true);
        return kFileLocal;
    }
    const GString localFile = fileRef.GetLocalFile();
    const GFileFormat format = fileRef.GetLocalFileFmt();
    int answer;
    if (decoded) {
        std::lock_guard<std::recursive_mutex> lock(file->picture.mutex);
        answer = Define(t, localFile.c_str(), fileUrl.c_str(), format, noShare, &file->picture);
        file->DropPicture();
    } else {
        answer = Define(t, localFile.c_str(), fileUrl.c_str(), format, noShare, nullptr);
    }
    if (answer > 0) {
        fileRef.Release(true);
        fileRef.state = kFileProcessed;
        SendLoaded(true);
    } else {
        GReporter* reporter = t.getReporter();
        if (reporter)
            reporter->Warning("Missing or bad image file \"%s\" (%d)", fileUrl.c_str(), answer);
        warned = true;
        // Only a copy this program made (cache or temporary file) is deleted, never a user's
        // own file.
        if (file)
            file->DeleteCachedLocalFile();
        else
            GFile::DeleteCachedLocalFile(fileRef.localClass, fileRef.localFile.c_str());
        fileRef.Release(true);
        fileRef.state = kFileUnusable;
        SendLoaded(false);
    }
    RefreshState();
    if (player)
        player->CountTextureDefinition(answer <= 0);
    if (fileRef.state == kFileProcessed) {
        finished = true;
        return kFileProcessed;
    }
    return fileRef.state;
}

int SnImageTexture::Load(GglRenderTraversal& t)
{
    RefreshState();
    for (int step = 0; step < kMaxLoadSteps; ++step) {
        switch (fileRef.state) {
        case kFileSetUp: {
            bool finished = false;
            const int state = SetUp(t, finished);
            if (finished)
                return 1;
            if (state == kFileSetUp)
                return 0;
            fileRef.state = state;
            break;
        }
        case kFileNothing:
        case 3:
        case kFileGivenUp:
            return 0;
        case kFileFailed:
        case kFileUnusable:
            if (fileRef.NextUrl(url.getNum()))
                break;
            // Every entry failed: said once, when no definition said it already.
            if (!warned) {
                if (GReporter* reporter = t.getReporter())
                    reporter->Warning("Missing or bad image file \"%s\" (%d)",
                                      fileRef.GetUrl().c_str(), fileRef.state);
            }
            fileRef.Release(true);
            fileRef.state = kFileGivenUp;
            statusFlags |= definedFlag;
            SendLoaded(false);
            return 0;
        case kFileCancelled:
            statusFlags |= definedFlag;
            fileRef.state = kFileGivenUp;
            fileRef.Release(true);
            SendLoaded(false);
            return 0;
        case kFileQueued:
        case kFileLoading:
        case kFilePending:
            ++t.requestsStarted;
            return 0;
        case kFileLocal: {
            bool finished = false;
            const int state = DefineFromFile(t, finished);
            if (finished)
                return 1;
            if (state == kFileLocal)
                return 0;  // waits for a later frame
            fileRef.state = state;
            break;
        }
        case kFileProcessed:
            if (!isDefined()) {
                auto* file = dynamic_cast<GImageFile*>(fileRef.GetFile());
                GImage* picture = file && file->pictureProcessed && file->picture.image.pixels
                    ? &file->picture
                    : nullptr;
                Define(t, fileRef.GetLocalFile().c_str(), fileRef.GetUrl().c_str(),
                       fileRef.GetLocalFileFmt(), false, picture);
                SendLoaded(true);
            }
            return 1;
        default:
            return 0;
        }
    }
    return 0;
}

int SnImageTexture::Prefetch(GTraversal& t)
{
    if (fileRef.state != kFileProcessed && t.loadModes[kImageLoadLevel] >= kPrefetchLevel)
        LoadAhead(t);
    return fileRef.state == kFileProcessed;
}

int SnImageTexture::LoadAhead(GTraversal& t)
{
    RefreshState();
    for (int step = 0; step < kMaxLoadSteps; ++step) {
        switch (fileRef.state) {
        case kFileSetUp: {
            if (url.getNum() == 0) {
                fileRef.Release(true);
                fileRef.state = kFileNothing;
                SendLoaded(false);
                return 0;
            }
            if (fileRef.homeUrl.isEmpty()) {
                const char* home = t.GetHomeUrl();
                if (!home && t.player)
                    home = t.player->GetHomeUrl();
                fileRef.homeUrl = home ? home : "";
            }
            const int flags = RequestFlags();
            Poco::Timestamp stamp(0);
            const char* parentUrl = t.GetUrl(stamp);
            std::time_t modified = 0;
            if (GetLastModified(modified))
                stamp = Poco::Timestamp::fromEpochTime(modified);
            const GString entry =
                fileRef.urlIndex < url.getNum() ? url[fileRef.urlIndex] : GString();
            GResourceManager* manager = t.getResourceManager();
            int state;
            if (manager && t.loadingAllowed && UseResourceManager() &&
                priority.getValue() < kUrgentPriority) {
                GString resolved;
                state = t.SetupLoader(fileRef, entry, "ImageTexture", resolved, flags, stamp, true);
                if (state < kFileNothing || state > kFileLocal)
                    state = manager->Add(&fileRef, priority.getValue());
            } else {
                state = fileRef.Load(fileRef.homeUrl.c_str(), entry.c_str(), parentUrl,
                                     "ImageTexture", flags, t.player, fileRef.urlIndex, stamp,
                                     t.getReporter(), nullptr);
            }
            if (state == kFileSetUp)
                return 0;
            fileRef.state = state;
            break;
        }
        case kFileFailed:
        case kFileUnusable:
            if (fileRef.NextUrl(url.getNum()))
                break;
            fileRef.state = kFileCancelled;
            break;
        case kFileCancelled:
            fileRef.Release(true);
            fileRef.state = kFileGivenUp;
            statusFlags |= definedFlag;
            SendLoaded(false);
            return 0;
        case kFileQueued:
        case kFileLoading:
        case kFilePending:
            ++t.requestsStarted;
            return 0;
        case kFileLocal:
        case kFileProcessed:
            return 1;
        default:
            return 0;
        }
    }
    return 0;
}
