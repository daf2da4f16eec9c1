#pragma once
// COrvaneApp: the application: builds the main frame and hands it a world named on the command
// line or by the desktop.

#include <wx/app.h>

class CMainFrame;

class COrvaneApp : public wxApp {
public:
    bool OnInit() override;
    int OnExit() override;
    // A document the desktop hands to the running application (the desktop of this platform
    // starts a new process with the document as its argument instead).
    void MacOpenFile(const wxString& path);

    // Builds and shows the main frame for the program's arguments (without the program name):
    // exactly one argument is opened after the first paint.
    CMainFrame* StartMainFrame(const wxArrayString& arguments);

    CMainFrame* mpFrame = nullptr;  // deleted by the GUI library
};
