/*
 * Loads the picture named by an entry of a url list and turns it into a texture, a step at a time
 * over several frames. Drawing comes in through Do, Define or Apply, the prefetch walk through
 * Prefetch; both run a short-lived UrlLoad whose overrides call back into the node. Progress is
 * kept in fileRef (state, entry index, request), so a later call goes on where the last one
 * stopped. A texture already known by URL is looked for before loading and again before defining
 * from the file. A changed url or parameter, or an unload, puts the state back to the start.
 */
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
#include "resources/GUrlLoad.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnImageTexture, SnTexture)

namespace {

// A level that only looks: nothing is loaded.
constexpr int kNoLoading = 1;
// Background loads at this level need a URL, not just a local name.
constexpr int kPreloadLevel = 3;
// Load flags of the request.
constexpr int kNoCacheFlag = 8;
constexpr int kStreamFlag = 0x80;
// The prefetch walk starts image loads from this level on.
constexpr int kPrefetchLevel = 2;

}  // namespace

// A plain, case-sensitive substring test on the whole URL: "/maps/cgi-bin/a.png" matches, while
// "cgi-bin/a.png" does not, as it lacks the leading slash.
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

// Clearing the warned mark lets the new round of entries report its own failure. The state must
// leave kFileProcessed here, since Do and Prefetch start no load while it has that value.
void SnImageTexture::ResetRequest()
{
    warned = false;
    fileRef.Release(true);
    fileRef.urlIndex = 0;
    fileRef.state = kFileSetUp;
}

// Only the presence of the two words counts, not the value read with them. With both given, 0x88
// is added to the traversal's flags.
int SnImageTexture::RequestFlags(const GTraversal& t) const
{
    int flags = kFileReportErrors | t.loadFlags;
    GString value;
    if (parameter.GetParameter("nocache", value))
        flags |= kNoCacheFlag;
    // The drawing road asks for a stream as the prefetch road does.
    if (parameter.GetParameter("stream", value))
        flags |= kStreamFlag;
    return flags;
}

const char* SnImageTexture::ParentUrl(GTraversal& t, Poco::Timestamp& stamp) const
{
    const char* parentUrl = t.GetUrl(stamp);
    std::time_t modified = 0;
    if (GetLastModified(modified))
        stamp = Poco::Timestamp::fromEpochTime(modified);
    return parentUrl;
}

// The request is released because the texture now held needs no file. The 1 is an answer, not a
// load state, so the callers set finished when they return it.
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
    // The picture may differ for the same url when the parameter changes, because its words alter
    // the load flags, the time stamp and the read options. Unlike Unload, this branch does not
    // call Term itself.
    if (field == &url || field == &parameter) {
        statusFlags &= ~definedFlag;
        ResetRequest();
    }
    return SnTexture::OnFieldChanged(field);
}

void SnImageTexture::set_unload(SnField* value)
{
    // The handler gets a generic field, so the type is checked before the cast. Null, another type
    // and FALSE are ignored.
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

// The answer of Load is dropped: callers get 0 whether or not the texture was defined in this
// step.
int SnImageTexture::Do(GglRenderTraversal& t)
{
    if (fileRef.state != kFileProcessed && t.loadModes[kImageLoadLevel] > kNoLoading)
        Load(t);
    return 0;
}

int SnImageTexture::Define(GglRenderTraversal& t)
{
    // The level holds back only unfinished requests; a processed one goes on to Load even at level
    // 1 or below.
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
    // The alpha flag is read again, not taken from the local above, because Define may just have
    // changed it. The extra bit marks this path for the caller whatever Define answered.
    return SnTexture::Apply(t, repeatS.getValue(), repeatT.getValue(),
                            (statusFlags & alphaFlag) != 0, t.blending) |
        applyDefinedNow;
}

bool SnImageTexture::CantLoad()
{
    if (SnTexture::CantLoad())
        return true;
    // Workers move the request on outside this thread, so the state is refreshed before it is
    // compared.
    RefreshState();
    return fileRef.state == kFileGivenUp;
}

int SnImageTexture::SetUpRequest(GglRenderTraversal& t, Request& r)
{
    TakeHomeUrl(fileRef, t);
    // An index past the last entry gives an empty string instead of reading outside the list.
    r.entry = fileRef.urlIndex < url.getNum() ? url[fileRef.urlIndex] : GString();
    // Cleared first, so that a "subtexture" word or a missing render state leaves no options from
    // an earlier set-up.
    fileRef.readOptions = nullptr;
    GString value;
    if (!parameter.GetParameter("subtexture", value) && t.renderState)
        fileRef.readOptions = t.renderState->GetTextureParameters();
    r.flags = RequestFlags(t);
    r.parentUrl = ParentUrl(t, r.stamp);
    r.manager = t.getResourceManager();
    GString resolved;
    fileRef.state = fileRef.SetupUrl(fileRef.baseUrl.c_str(), r.entry.c_str(), r.parentUrl,
                                     "ImageTexture", r.flags, t.player, fileRef.urlIndex, r.stamp,
                                     t.getReporter(), t.WorldFile(), resolved, r.manager);
    return fileRef.state;
}

// The new state is only returned; SetUp stores it in fileRef.
int SnImageTexture::LoadHere(GTraversal& t, const Request& r)
{
    fileRef.Release(false);
    return fileRef.Load(fileRef.baseUrl.c_str(), r.entry.c_str(), r.parentUrl, "ImageTexture",
                        r.flags, t.player, fileRef.urlIndex, r.stamp, t.getReporter(),
                        t.WorldFile());
}

// Chooses the cheapest way to the picture: a texture already held for the URL, then a file that is
// already local, then a load in the background or on this thread. Finished is set only when a held
// texture was taken over.
int SnImageTexture::SetUp(GglRenderTraversal& t, bool& finished)
{
    Request r;
    int state = SetUpRequest(t, r);
    const bool shareable = !NeverShared(fileRef.GetUrl());
    if (state == kFileLocal && shareable &&
        TryDefineByUrl(t, fileRef.GetUrl().c_str(), false) > 0) {
        finished = true;
        return TakenOver();
    }
    // States in this range are passed on as they are; only the ones outside it still need a load.
    if (state >= kFileNothing && state <= kFileLocal)
        return state;
    // The same lookup for an entry that is not local: a hit saves the download as well as the
    // decoding.
    if (!fileRef.GetUrl().isEmpty() && shareable &&
        TryDefineByUrl(t, fileRef.GetUrl().c_str(), false) > 0) {
        finished = true;
        return TakenOver();
    }
    bool background = r.manager && t.loadingAllowed && UseResourceManager();
    if (background && t.loadModes[kImageLoadLevel] == kPreloadLevel) {
        const GFile* f = fileRef.GetFile();
        background = f && !f->url.isEmpty();
    }
    // With a manager, loading allowed, a player and level 2, priority 99 is queued and priority
    // 100 loads here. Without a manager or a player, the load is made here at any priority.
    if (priority.getValue() >= kUrgentPriority || !background || !t.player)
        state = LoadHere(t, r);
    else
        state = r.manager->Add(&fileRef, priority.getValue());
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
    // Keeps the file alive to the end of the method, although Settle releases the request that
    // also refers to it.
    Ref<GFile> hold(file);
    // A picture to decode here costs the frame: only so many per frame.
    const bool decoded =
        file && file->pictureProcessed && file->decodeResult >= 0 && file->picture.image.pixels;
    // Pictures a worker has decoded skip the budget. Answering kFileLocal leaves the entry in
    // place, so a later frame comes back to this step.
    if (!decoded && BudgetSpent(t)) {
        fileRef.ReleaseResoureManager(true);
        return kFileLocal;
    }
    // A picture decoded from its URL's own content and dropped once a texture was made of it has
    // no file to be read from: it is decoded again here, as a file would be read. The lock is
    // only tried: while a worker holds the file, a later frame tries again.
    if (file && !decoded && file->ContentInUrl()) {
        std::unique_lock<std::recursive_mutex> lock(file->mutex, std::try_to_lock);
        if (!lock.owns_lock())
            return kFileLocal;
        // The flag is asked again under the lock, because a worker may have finished decoding
        // since it was first read.
        if (!file->pictureProcessed)
            file->ProcessImage(fileRef.readOptions);
    }
    const int answer = DefineFromRequest(t, file, fileUrl, noShare, true);
    Settle(t, answer, file, fileUrl);
    if (fileRef.state == kFileProcessed) {
        finished = true;
        return kFileProcessed;
    }
    return fileRef.state;
}

// Level 3 and above ignore the budget, and so does a walk without a player. At level 2 a spent
// budget puts the definition off.
bool SnImageTexture::BudgetSpent(GglRenderTraversal& t)
{
    return t.loadModes[kImageLoadLevel] <= 2 && t.player && t.player->TextureBudgetSpent();
}

int SnImageTexture::DefineFromRequest(GglRenderTraversal& t, GImageFile* file,
                                      const GString& fileUrl, bool noShare, bool dropPicture)
{
    const GString localFile = fileRef.GetLocalFile();
    const GFileFormat format = fileRef.GetLocalFileFmt();
    // Tested afresh instead of using the caller's earlier result, since DefineFromFile may have
    // decoded the picture in between.
    if (file && file->pictureProcessed && file->decodeResult >= 0 && file->picture.image.pixels) {
        // Held over both the definition and the drop, so that the pixels cannot change or go away
        // under another holder of this lock while they are read.
        std::lock_guard<std::recursive_mutex> lock(file->picture.mutex);
        const int answer =
            Define(t, localFile.c_str(), fileUrl.c_str(), format, noShare, &file->picture);
        if (dropPicture)
            file->DropPicture();
        return answer;
    }
    return Define(t, localFile.c_str(), fileUrl.c_str(), format, noShare, nullptr);
}

void SnImageTexture::Settle(GglRenderTraversal& t, int answer, GImageFile* file,
                            const GString& fileUrl)
{
    // An answer of 0 counts as a failure, just like a negative one.
    if (answer > 0) {
        fileRef.Release(true);
        fileRef.state = kFileProcessed;
        SendLoaded(true);
    } else {
        GReporter* reporter = t.getReporter();
        if (reporter)
            reporter->Warning("Missing or bad image file \"%s\" (%d)",
                              GUrlLoad::ShownName(fileUrl).c_str(), answer);
        // Keeps GaveUp from reporting the same round a second time.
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
    if (IBrowserContext* player = t.player)
        player->CountTextureDefinition(answer <= 0);
}

// The image texture's road. Drawing (with a render traversal) defines the texture once the file
// is local; the prefetch walk only starts the request and leaves the definition to the drawing.
class SnImageTexture::UrlLoad final : public GUrlLoad {
public:
    // The drawing pointer selects the road: null means the prefetch walk, otherwise it is the same
    // traversal as t.
    UrlLoad(SnImageTexture& node, GTraversal& t, GglRenderTraversal* drawing)
        : GUrlLoad(node.fileRef, node.url.getNum(), t.requestsStarted, t.getReporter()), node(node),
          t(t), drawing(drawing)
    {
        kind = "ImageTexture";
    }

private:
    void NoUrl() override
    {
        GUrlLoad::NoUrl();
        node.SendLoaded(false);
    }
    int SetUp() override
    {
        if (!drawing)
            return node.SetUpAhead(t);
        bool finished = false;
        const int state = node.SetUp(*drawing, finished);
        if (finished)
            Finish(1);
        return state;
    }
    int UseFile() override
    {
        if (!drawing) {
            // Ends the prefetch run with the state still kFileLocal, which is where drawing picks
            // the request up to define the texture.
            Finish(1);
            return kFileLocal;
        }
        bool finished = false;
        const int state = node.DefineFromFile(*drawing, finished);
        if (finished)
            Finish(1);
        return state;  // kFileLocal waits for a later frame
    }
    int Processed() override
    {
        // Reached by a processed request whose node is not marked defined. The texture is made
        // again from the decoded picture if its pixels are still there, else from the local file.
        if (drawing && !node.isDefined()) {
            auto* file = dynamic_cast<GImageFile*>(ref.GetFile());
            GImage* picture = file && file->pictureProcessed && file->picture.image.pixels
                ? &file->picture
                : nullptr;
            // A picture decoded from its URL's own content has no file to be read from again:
            // the entry is requested, and decoded, anew.
            if (!picture && ref.localClass == kLocalInUrl) {
                ref.Release(true);
                return kFileSetUp;
            }
            node.Define(*drawing, ref.GetLocalFile().c_str(), ref.GetUrl().c_str(),
                        ref.GetLocalFileFmt(), false, picture);
            node.SendLoaded(true);
        }
        return kFileProcessed;
    }
    void GaveUp(bool everyEntryFailed, int lastState) override
    {
        // Every entry failed: said once, when no definition said it already.
        if (drawing && everyEntryFailed && !node.warned)
            if (reporter)
                reporter->Warning("Missing or bad image file \"%s\" (%d)",
                                  ShownName(ref.GetUrl()).c_str(), lastState);
        // Set although no texture was made: the flag means the attempt is over. A new url or
        // parameter, or Unload, clears it.
        node.statusFlags |= definedFlag;
        node.SendLoaded(false);
    }

    SnImageTexture& node;
    GTraversal& t;
    GglRenderTraversal* drawing;
};

// The traversal is passed twice, as the walk and as the drawing one, which allows definitions. The
// UrlLoad can be a temporary because everything that must last is in the node.
int SnImageTexture::Load(GglRenderTraversal& t)
{
    return UrlLoad(*this, t, &t).Run();
}

int SnImageTexture::Prefetch(GTraversal& t)
{
    if (fileRef.state != kFileProcessed && t.loadModes[kImageLoadLevel] >= kPrefetchLevel)
        LoadAhead(t);
    // A file that is local but not yet defined still answers 0, even though LoadAhead itself
    // answers 1 for it.
    return fileRef.state == kFileProcessed;
}

int SnImageTexture::LoadAhead(GTraversal& t)
{
    return UrlLoad(*this, t, nullptr).Run();
}

// The counterpart of SetUp without a render traversal: it looks for no held texture and sets no
// read options. An urgent priority, a missing manager or loading not allowed leads to a load on
// this thread.
int SnImageTexture::SetUpAhead(GTraversal& t)
{
    TakeHomeUrl(fileRef, t);
    const int flags = RequestFlags(t);
    Poco::Timestamp stamp(0);
    // Needed on both roads below: the URL is used only by the direct load, but the call also fills
    // the stamp that SetupLoader takes.
    const char* parentUrl = ParentUrl(t, stamp);
    const GString entry = fileRef.urlIndex < url.getNum() ? url[fileRef.urlIndex] : GString();
    GResourceManager* manager = t.getResourceManager();
    if (manager && t.loadingAllowed && UseResourceManager() &&
        priority.getValue() < kUrgentPriority) {
        GString resolved;
        const int state =
            t.SetupLoader(fileRef, entry, "ImageTexture", resolved, flags, stamp, true);
        if (state < kFileNothing || state > kFileLocal)
            return manager->Add(&fileRef, priority.getValue());
        return state;
    }
    return fileRef.Load(fileRef.baseUrl.c_str(), entry.c_str(), parentUrl, "ImageTexture", flags,
                        t.player, fileRef.urlIndex, stamp, t.getReporter(), t.WorldFile());
}
