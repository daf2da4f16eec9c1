// COrvane: the host-window operations the player calls, and the console operations of the frame.

#include <wx/clipbrd.h>
#include <wx/window.h>

#include "app/CConsole.h"
#include "app/COrvaneGlobals.h"
#include "app/CSoundPlayer.h"
#include "app/IGuiCalls.h"
#include "base/GReporter.h"
#include "base/Ref.h"

#include "app/COrvane.h"

// Passes the player's requests to the part of the window that serves them: text to the status
// receiver or the console, cursor changes to mCursorList, sound to a player on a hidden child
// window. The receiver, the console and the globals can be absent, so the calls that use them test
// for null and then do nothing or give an empty or fallback answer. Text is taken as UTF-8.
void COrvane::Message(const char* text, int type)
{
    if (mpGuiCallReceiver)
        mpGuiCallReceiver->SetStatusMessage(wxString::FromUTF8(text ? text : ""));
}

void COrvane::Print(const char* text)
{
    if (mpConsole)
        mpConsole->mfAppend(wxString::FromUTF8(text ? text : ""), mpConsole->mBlack);
}

std::string COrvane::mfErrorsSinceMark() const
{
    if (!mpConsole)
        return std::string();
    const CConsoleLog& log = mpConsole->GetLog();
    const int count = log.ErrorsSinceMark();
    // An empty string stands both for no errors and for no console.
    return count > 0 ? gfDescribeErrors(count, log.FirstErrorSinceMark()) : std::string();
}

bool COrvane::SetClipboardText(const char* text)
{
    if (!wxTheClipboard->Open())
        return false;
    // The clipboard takes ownership of the data object, so it is not deleted here. The result is
    // kept so that Close runs on failure too.
    const bool placed =
        wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(text ? text : "")));
    wxTheClipboard->Close();
    return placed;
}

int COrvane::SetFocus_internal()
{
    SetFocus();
    return 0;
}

int COrvane::HasFocus_internal()
{
    return HasFocus() ? 1 : 0;
}

GStringT<char>& COrvane::GetLastMessage()
{
    // Static, so the returned reference stays valid after the call.
    static GStringT<char> none;
    return none;
}

GReporter* COrvane::GetReporter()
{
    if (mpGlobals && mpGlobals->mpReporter)
        return mpGlobals->mpReporter;
    return GReporter::current;
}

bool COrvane::DefineCursor(NavCursorMode mode, const char* file)
{
    // No file name asks for an invisible cursor, not for the default one.
    if (!file || !*file)
        return mCursorList.OverrideCursorWithEmptyOne(mode);
    return mCursorList.OverrideCursor(mode, wxString::FromUTF8(file), -1, -1);
}

bool COrvane::RestoreCursor(NavCursorMode mode)
{
    return mCursorList.RestoreCursor(mode);
}

int COrvane::RestoreAllCursors()
{
    return mCursorList.RestoreAllCursors();
}

ISoundPlayer* COrvane::createSoundPlayer()
{
    if (!CSoundPlayer::IsMediaFrameworkAvailable()) {
        if (GReporter* reporter = GetReporter())
            reporter->Warning("Sound and movies are not supported here: the GStreamer player "
                              "element \"playbin\" is not installed");
        return nullptr;
    }
    // Made on first use and shared by later sound players; as a child of the canvas it is deleted
    // with it.
    if (!mpSoundWindow) {
        mpSoundWindow =
            new wxWindow(this, wxID_ANY, wxPoint(0, 0), wxSize(0, 0), 0, wxPanelNameStr);
        mpSoundWindow->Hide();
    }
    return new CSoundPlayer(mpSoundWindow);
}

void COrvane::ApplyCursor(NavCursorMode mode)
{
    const wxCursor* cursor = mCursorList.getCursor(mode);
    // wxNullCursor puts the default cursor back when the mode has none.
    SetCursor(cursor ? *cursor : wxNullCursor);
}

void COrvane::OnSetCursor(wxSetCursorEvent& event)
{
    if (!mpGlobals || !mpGlobals->mpPlayerControl)
        return;
    // Without a cursor for the applied mode the event is left alone, and the library uses the
    // window's own.
    if (const wxCursor* cursor = mCursorList.getCursor(mpGlobals->mpPlayerControl->mAppliedMode))
        event.SetCursor(*cursor);
}

void COrvane::ShowConsole(bool show)
{
    if (mpConsole)
        mpConsole->MakeShown(show);
}

bool COrvane::IsConsoleShown() const
{
    return mpConsole && mpConsole->IsShown();
}

bool COrvane::IsConsoleMinimized() const
{
    return mpConsole && mpConsole->IsIconized();
}
