/*
 * Feeds a text log from reporter callbacks and printed text, and copies it into a rich text
 * control on demand. The reporter's message methods append to mLog and leave the control alone, so
 * they need no GUI thread; mfSyncText later pulls in the lines added since the last sync.
 * mnShownFrom and mnShownEnd record which log numbers the control holds, so they must change
 * together with its text.
 */
#include "app/CConsole.h"

#include <wx/intl.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/thread.h>

namespace {
constexpr int kConsoleWidth = 500;
constexpr int kConsoleHeight = 300;
// Trace lines of the loading road begin with this byte, a mark for the console's own use.
constexpr char kTraceMark = '\x02';
}  // namespace

CConsole::CConsole(wxWindow* parent, wxWindowID id)
    : CConsoleBase(parent, id, _("Orvane Console"), wxDefaultPosition,
                   wxSize(kConsoleWidth, kConsoleHeight), wxDEFAULT_FRAME_STYLE | wxTAB_TRAVERSAL,
                   "Orvane_Console")
{
}

void CConsole::MakeShown(bool show)
{
    if (show) {
        if (IsIconized())
            Iconize(false);
        Show(true);
        Raise();
        // Must follow Show, since mfSyncText returns at once while the window is hidden; lines
        // logged meanwhile arrive here.
        mfSyncText();
    } else {
        Hide();
    }
}

// The colour is ignored: the text is stored as Print, which mfColourOf turns to black. Off the GUI
// thread it waits in the log for a later sync.
void CConsole::mfAppend(const wxString& text, const wxColour&)
{
    mLog.Append(CConsoleLog::Kind::Print, text.utf8_str().data());
    if (wxIsMainThread())
        mfSyncText();
}

const wxColour& CConsole::mfColourOf(CConsoleLog::Kind kind) const
{
    switch (kind) {
    case CConsoleLog::Kind::Error:
        return mRed;
    case CConsoleLog::Kind::Warning:
        return mBlue;
    case CConsoleLog::Kind::Status:
    case CConsoleLog::Kind::Trace:
        return mDarkGrey;
    default:
        return mBlack;
    }
}

void CConsole::mfSyncText()
{
    if (!IsShown() || (mLog.End() == mnShownEnd && mLog.FirstKept() <= mnShownFrom))
        return;
    mpText->Freeze();
    uint64_t first = 0;
    std::vector<CConsoleLog::Line> lines;
    if (mLog.FirstKept() <= mnShownFrom)
        lines = mLog.LinesFrom(mnShownEnd, &first);
    if (mLog.FirstKept() > mnShownFrom || first != mnShownEnd) {
        // The log dropped lines the window still shows: it starts again from what is kept.
        mpText->Clear();
        lines = mLog.LinesFrom(0, &first);
        mnShownFrom = mnShownEnd = first;
    }
    mpText->SetInsertionPointEnd();
    // Runs of lines of one kind go in at once: one colour change per run.
    for (size_t i = 0; i < lines.size();) {
        const CConsoleLog::Kind kind = lines[i].kind;
        std::string run;
        for (; i < lines.size() && lines[i].kind == kind; ++i)
            run += lines[i].text + "\n";
        mpText->BeginTextColour(mfColourOf(kind));
        mpText->WriteText(wxString::FromUTF8(run));
        mpText->EndTextColour();
    }
    // Adds the lines really taken rather than reading mLog.End(), which another thread may have
    // moved on; that would skip lines.
    mnShownEnd += lines.size();
    mpText->Thaw();
    mpText->ShowPosition(mpText->GetLastPosition());
}

wxString CConsole::GetShownText() const
{
    return mpText->GetValue();
}

int CConsole::mCReporterDerived::Warning1(const char* text)
{
    if (mpOwnerConsole)
        mpOwnerConsole->mLog.Append(CConsoleLog::Kind::Warning, text);
    return GReporter::Warning1(text);
}

int CConsole::mCReporterDerived::Status1(const char* text)
{
    if (mpOwnerConsole)
        mpOwnerConsole->mLog.Append(CConsoleLog::Kind::Status, text);
    return 0;
}

int CConsole::mCReporterDerived::Error1(const char* text)
{
    if (mpOwnerConsole)
        mpOwnerConsole->mLog.Append(CConsoleLog::Kind::Error, text);
    return GReporter::Error1(text);
}

int CConsole::mCReporterDerived::Info1(const char* text)
{
    if (mpOwnerConsole)
        mpOwnerConsole->mLog.Append(CConsoleLog::Kind::Info, text);
    return 0;
}

int CConsole::mCReporterDerived::Trace1(const char* text)
{
    // Null is tested before the mark is read, and passes on to Append, which stores an empty line.
    if (text && *text == kTraceMark)
        ++text;
    if (mpOwnerConsole)
        mpOwnerConsole->mLog.Append(CConsoleLog::Kind::Trace, text);
    return 0;
}

void CConsole::mCReporterDerived::Show(bool show, bool)
{
    // Window calls belong to the GUI thread, so a request from another thread is dropped.
    if (mpOwnerConsole && wxIsMainThread())
        mpOwnerConsole->MakeShown(show);
}

bool CConsole::mCReporterDerived::IsShown()
{
    return mpOwnerConsole && mpOwnerConsole->IsShown();
}
