// COrvane: opening a world by file name or URL in the window.

#include <mutex>
#include <system_error>

#include <wx/utils.h>

#include "app/CConsole.h"
#include "app/COrvaneGlobals.h"
#include "app/UrlAnalysis.h"
#include "base/GReporter.h"
#include "player/GPlayer.h"
#include "resources/FormatClasses.h"
#include "resources/GFile.h"
#include "resources/GFileFormat.h"
#include "resources/GUrlCache.h"
#include "resources/PathUtils.h"

#include "app/COrvane.h"

namespace {
constexpr int kMessageStatus = 0;
constexpr int kMessageLoading = 4;
constexpr int kMessageError = 5;
constexpr int32_t kReadUrlFlags = 0x11;
constexpr int32_t kReadUrlRefreshFlag = 0x02;
constexpr int kRuleLength = 92;

// Marks the window as holding the player's lock for as long as it lives.
class PlayerLock {
public:
    // The mutex is locked in the initializer, so the mark goes up only once the lock is held. If
    // locking throws, this body never runs and the mark stays as it was.
    PlayerLock(GPlayer& player, bool& marked) : mLock(player.playerMutex), mMarked(marked)
    {
        mMarked = true;
    }
    // This body runs before mLock is destroyed, so the mark is down before another thread can get
    // the mutex.
    ~PlayerLock() { mMarked = false; }

private:
    std::lock_guard<std::mutex> mLock;
    bool& mMarked;
};
}  // namespace

// Drops the oldest entries until one more fits: with a limit of 3 and 3 entries held, one leaves
// the front before the new one joins the back. A repeated URL gets a second entry. ReadUrl and
// ReadScene both call this with the player's lock held.
void COrvane::AddUrlToHistory(const char* url)
{
    while (mUrlHistory.size() >= size_t(mnMaxUrlHistory) && !mUrlHistory.empty())
        mUrlHistory.pop_front();
    mUrlHistory.push_back(GStringT<char>(url));
}

// Answers a negative number on failure. Images go to the player by path; everything else is
// prepared as a GFile and handed to ReadScene. The lock is not held across the whole method,
// because ReadScene takes it too and one thread must not lock this mutex twice.
int COrvane::ReadUrl(const char* url, const char* baseUrl, bool flag, long refreshTime)
{
    GPlayer* player = GetPlayer();
    if (!player || !url)
        return -1;
    // Restores the cursor on every way out, the early returns included.
    wxBusyCursor busy;
    if (GReporter* reporter = GetReporter()) {
        reporter->Trace("\x02 ");
        reporter->Trace("\x02%s", std::string(kRuleLength, '-').c_str());
        reporter->Trace("\x02Loading scene %s", url);
    }
    mpGlobals->mpPlayerControl->SetCursorMode(NavCursor::kBusy, false);
    Message(wxString::Format(_("Loading: \"%s\""), wxString::FromUTF8(url)).utf8_str().data(),
            kMessageLoading);
    // A load reached while this window already holds the player's lock would lock it twice on
    // one thread; links from a click are deferred to the next tick so this does not happen.
    if (mbPlayerLocked) {
        if (GReporter* reporter = GetReporter())
            reporter->Error("Cannot load %s while an input event is being handled", url);
        return -1;
    }
    // The status bar tells of the errors this load reports, not of earlier ones.
    if (mpConsole)
        mpConsole->GetLog().MarkErrors();
    int result = -1;
    try {
        const int kind = AnalyzeUrl(GString(url));
        if (kind == kUrlImage || kind == kUrlStereoImage) {
            ImageUrl image;
            SplitImageUrl(url, image);
            GString folder;
            if (baseUrl)
                GetPath(baseUrl, folder);
            GString left, right;
            CreateAbsolutePath(folder, image.left, left);
            if (!image.right.isEmpty())
                CreateAbsolutePath(folder, image.right, right);
            PlayerLock lock(*player, mbPlayerLocked);
            result = player->ReadStereoImage(image.mode, left, right);
            if (result >= 0) {
                // Images enter the history only once read, whereas ReadScene records a world
                // before it tries to read it.
                AddUrlToHistory(url);
                Redraw();
                mfInvalidate();
            } else {
                mfShowLoadError(url);
            }
            return result;
        }

        mpLoadingFile = new GFile;
        mpLoadingFile->useThreads = GFile::threadsEnabled;
        GFile::ClearSessionError();
        mpLoadingFile->flags = flag ? kReadUrlFlags | kReadUrlRefreshFlag : kReadUrlFlags;
        mpLoadingFile->refreshTime = theCache.getRefreshTime();
        // A positive refreshTime takes the place of the cache's own; 0 or less keeps the cache's.
        if (refreshTime > 0)
            mpLoadingFile->refreshTime = Poco::Timestamp(refreshTime);
        mpLoadingFile->SetReporter(GetReporter());
        if (baseUrl) {
            mpLoadingFile->SetHome(baseUrl, 0);
            mpLoadingFile->referrer = baseUrl;
            mpLoadingFile->requester = "Load";
        } else if (GFile* shown = player->currentFile) {
            // A relative link resolves against the world being shown.
            mpLoadingFile->homeUrl = shown->homeUrl;
            mpLoadingFile->homeFolder = shown->homeFolder;
        }
        int loaded = mpLoadingFile->Set(url, 0, 0);
        if (loaded >= 0 && IsWmProtocol(url)) {
            // Such a URL skips Process and serves as its own local file, because ReadScene takes
            // an empty localFile, without content in the URL, to mean there is nothing to read.
            mpLoadingFile->localFile = url;
            mpLoadingFile->format = kFormatWindowsMedia;
            loaded = 1;
        } else if (loaded >= 0) {
            loaded = mpLoadingFile->Process();
        }
        ::Ref<GFile> file = mpLoadingFile;
        // The local reference keeps the file alive through ReadScene after the member lets go of
        // it.
        mpLoadingFile = nullptr;
        if (loaded < 0) {
            mfShowLoadError(file->GetUrl().getString());
            result = loaded;
        } else {
            result = ReadScene(file, loaded);
        }
    } catch (const std::system_error& error) {
        // Locking a mutex can throw this error. The member is cleared because the throw may have
        // come before the hand-over above.
        mpLoadingFile = nullptr;
        if (GReporter* reporter = GetReporter())
            reporter->Error("Cannot lock the player to load %s: %s", url, error.what());
        result = -1;
    }
    return result;
}

// Hands the file to the player under its lock and reports the outcome after releasing it. A
// negative result comes straight back with no message; any other value is replaced by the outcome
// of the read.
int COrvane::ReadScene(GFile* file, int result)
{
    if (result < 0)
        return result;
    GPlayer* player = GetPlayer();
    if (!player || !file)
        return -1;
    const GString url = file->GetUrl();
    {
        PlayerLock lock(*player, mbPlayerLocked);
        AddUrlToHistory(file->GetFullUrl());
        // With neither content in the URL nor a local file, ReadModel is not called and the load
        // counts as a success with result 0.
        if (!(file->flags & kFileContentInUrl) && file->localFile.isEmpty()) {
            result = 0;
        } else if (file->format == kFormatMultiUser) {
            if (GReporter* reporter = GetReporter())
                reporter->Error("Orvane Multi User support not available in this setup.");
            result = -1;
        } else {
            result = player->ReadModel(file);
        }
    }
    const std::string errors = mfErrorsSinceMark();
    if (result >= 0) {
        Redraw();
        mfInvalidate();
        // A world read in part says so: the first error with its line, the rest in the console.
        wxString text = wxString("Url ") + wxString::FromUTF8(url.getString());
        if (!errors.empty())
            text += " (" + wxString::FromUTF8(errors) + ")";
        Message(text.utf8_str().data(), errors.empty() ? kMessageStatus : kMessageError);
    } else {
        // The status bar says the load failed instead of still saying it is loading.
        mfShowLoadError(url.getString());
    }
    return result;
}

// The reason covers errors since the mark ReadUrl set, so this has to run before another load
// moves that mark. With no reason the text names the URL alone.
void COrvane::mfShowLoadError(const char* url)
{
    const std::string reason = mfErrorsSinceMark();
    const wxString shown = wxString::FromUTF8(url ? url : "");
    const wxString text = reason.empty()
        ? wxString::Format(_("Had error loading \"%s\"."), shown)
        : wxString::Format(_("Had error loading \"%s\": %s"), shown, wxString::FromUTF8(reason));
    Message(text.utf8_str().data(), kMessageError);
}
