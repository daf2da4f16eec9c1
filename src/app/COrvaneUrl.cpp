// COrvane: opening a world by file name or URL in the window.

#include <mutex>
#include <system_error>

#include <wx/utils.h>

#include "app/COrvaneGlobals.h"
#include "base/GReporter.h"
#include "player/GPlayer.h"

#include "app/COrvane.h"

namespace {
constexpr int kMessageStatus = 0;
constexpr int kMessageLoading = 4;
constexpr int kMessageError = 5;
}  // namespace

int COrvane::ReadUrl(const char* url, const char* baseUrl, bool flag, long refreshTime)
{
    GPlayer* player = GetPlayer();
    if (!player || !url)
        return -1;
    wxBusyCursor busy;
    mpGlobals->mpPlayerControl->SetCursorMode(NavCursor::kBusy, false);
    Message(wxString::Format(_("Loading: \"%s\""), wxString::FromUTF8(url)).utf8_str().data(),
            kMessageLoading);
    const wxString failed =
        wxString::Format(_("Had error loading \"%s\"."), wxString::FromUTF8(url));
    // A load reached while this window already holds the player's lock (a link followed from
    // inside an event dispatch) would lock it twice on one thread.
    if (mbPlayerLocked) {
        Message(failed.utf8_str().data(), kMessageError);
        return -1;
    }
    int result = -1;
    try {
        std::lock_guard<std::mutex> lock(player->playerMutex);
        mbPlayerLocked = true;
        struct Unmark {
            bool& flag;
            ~Unmark() { flag = false; }
        } unmark {mbPlayerLocked};
        // A relative name is read against the working folder, which is the base URL here.
        result = player->LoadUrl(url);
        if (result >= 0) {
            if (mUrlHistory.size() >= size_t(mnMaxUrlHistory))
                mUrlHistory.pop_front();
            mUrlHistory.push_back(GStringT<char>(url));
        }
    } catch (const std::system_error& error) {
        if (GReporter* reporter = GetReporter())
            reporter->Error("Cannot lock the player to load %s: %s", url, error.what());
        result = -1;
    }
    if (result < 0) {
        // The reader's own messages go to the console; the status bar says the load failed
        // instead of still saying it is loading.
        Message(failed.utf8_str().data(), kMessageError);
        return result;
    }
    Redraw();
    mfInvalidate();
    Message((wxString("Url ") + wxString::FromUTF8(url)).utf8_str().data(), kMessageStatus);
    return result;
}
