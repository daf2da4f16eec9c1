#pragma once
// CConsole: the console window, created hidden by the browser window and never shown. It carries
// the program's reporter, which keeps no text: status text reaches the user through the status
// bar instead.

#include <wx/colour.h>

#include "app/CConsoleBase.h"
#include "base/GReporter.h"

class CConsole : public CConsoleBase {
public:
    class mCReporterDerived : public GReporter {
    public:
        explicit mCReporterDerived(CConsole* owner) : mpOwnerConsole(owner) { }
        int Warning1(const char* text) override { return 0; }
        int Status1(const char* text) override { return 0; }
        int Error1(const char* text) override { return 0; }
        int Info1(const char* text) override { return 0; }
        int Trace1(const char* text) override { return 0; }
        void Show(bool show, bool) override;
        bool IsShown() override;

        CConsole* mpOwnerConsole;
    };

    CConsole(wxWindow* parent, wxWindowID id);

    // Only hiding acts: the console stays hidden for the whole run.
    void MakeShown(bool show);
    void mfAppend(const wxString& text, const wxColour& colour) { }
    GReporter* GetReporter() { return &mReporter; }

    mCReporterDerived mReporter {this};
    wxColour mBlack {0, 0, 0, 255};
    wxColour mDarkGrey {38, 38, 38, 255};
    wxColour mBlue {0, 0, 191, 255};
    wxColour mRed {191, 0, 0, 255};

protected:
    // Closing hides; the console lives as long as the browser window.
    void On_Close(wxCloseEvent& event) override { Hide(); }
};
