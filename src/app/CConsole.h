#pragma once
// CConsole: the console window, created hidden by the browser window and shown on request (View >
// Console, or a world's script). It carries the program's reporter: every error, warning,
// status, information and trace line, and every line a world prints, is kept in the console's
// bounded log, and errors and warnings also go to standard error for a user at a terminal. The
// window shows the log while it is open; closing it only hides it.

#include <cstdint>

#include <wx/colour.h>

#include "app/CConsoleBase.h"
#include "app/CConsoleLog.h"
#include "base/GReporter.h"

class CConsole : public CConsoleBase {
public:
    // May be called from any thread: it only writes to the log and to standard error.
    class mCReporterDerived : public GReporter {
    public:
        explicit mCReporterDerived(CConsole* owner) : mpOwnerConsole(owner) { }
        int Warning1(const char* text) override;
        int Status1(const char* text) override;
        int Error1(const char* text) override;
        int Info1(const char* text) override;
        int Trace1(const char* text) override;
        void Show(bool show, bool) override;
        bool IsShown() override;

        CConsole* mpOwnerConsole;
    };

    CConsole(wxWindow* parent, wxWindowID id);

    void MakeShown(bool show);
    // Keeps a line a world printed (any thread); the colour is the window's to choose.
    void mfAppend(const wxString& text, const wxColour& colour);
    GReporter* GetReporter() { return &mReporter; }
    CConsoleLog& GetLog() { return mLog; }
    // Brings the window's text up to the log while the window is shown (GUI thread).
    void mfSyncText();
    // The text the window shows.
    wxString GetShownText() const;

    CConsoleLog mLog;
    mCReporterDerived mReporter {this};
    wxColour mBlack {0, 0, 0, 255};
    wxColour mDarkGrey {38, 38, 38, 255};
    wxColour mBlue {0, 0, 191, 255};
    wxColour mRed {191, 0, 0, 255};

protected:
    // Closing hides; the console lives as long as the browser window.
    void On_Close(wxCloseEvent& event) override { Hide(); }

private:
    const wxColour& mfColourOf(CConsoleLog::Kind kind) const;

    uint64_t mnShownFrom = 0;  // the log's number of the first line the window shows
    uint64_t mnShownEnd = 0;   // and of the line after its last
};
