#include "app/COrvaneApp.h"

#include <cstdio>

#include <wx/image.h>

#include "app/CMainFrame.h"
#include "nodes/shape/GOutlineFont.h"
#include "scenegraph/SnDB.h"

bool COrvaneApp::OnInit()
{
    // Cursor files and images are read through the GUI library's image class.
    wxInitAllImageHandlers();
    // Fonts are looked up while the window and its GL context are made.
    GOutlineFont::Prepare();
    wxArrayString arguments;
    for (int i = 1; i < argc; ++i)
        arguments.Add(argv[i]);
    StartMainFrame(arguments);
    return true;
}

CMainFrame* COrvaneApp::StartMainFrame(const wxArrayString& arguments)
{
    mpFrame = new CMainFrame(nullptr, wxID_ANY);
    SetTopWindow(mpFrame);
    if (arguments.size() == 1) {
        const wxString& world = arguments[0];
        if (!world.StartsWith("-")) {
            std::printf("Loading <%s>\n", world.utf8_str().data());
            std::fflush(stdout);
        }
        mpFrame->LoadFile(world);
    }
    mpFrame->Show(true);
    return mpFrame;
}

int COrvaneApp::OnExit()
{
    // The class database outlives every window; its names go last.
    SnDB::termClass();
    return wxApp::OnExit();
}

void COrvaneApp::MacOpenFile(const wxString& path)
{
    if (mpFrame)
        mpFrame->LoadFile(path);
}
