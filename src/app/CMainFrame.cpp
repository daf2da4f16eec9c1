/*
 * Joins the menus and the browser window that the base class has laid out to their work. A world's
 * path, from the dialog or from LoadFile, ends in the browser window's SetUrl, and status text
 * comes back through the IGuiCalls interface this frame registers. The menu container sits on the
 * frame's event handler chain from constructor to destructor.
 */
#include "app/CMainFrame.h"

#include <wx/aboutdlg.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/generic/aboutdlgg.h>
#include <wx/menu.h>
#include <wx/statusbr.h>

#include "app/CMenuContainer.h"
#include "app/COrvane.h"

const char* const CMainFrame::kOpenFilter =
    "VRML/X3D worlds (*.wrl, *.x3d, *.x3dv, gzip, zip)|"
    "*.wrl;*.wrz;*.wgz;*.wrl.gz;*.vrml;*.x3d;*.x3dz;*.x3d.gz;*.x3dv;*.x3dvz;*.x3dv.gz;*.zip|"
    "Image files|*.jpg;*.jpeg;*.png;*.gif;*.dds;*.tga;*.ppm|"
    "All files|*";

CMainFrame::CMainFrame(wxWindow* parent, wxWindowID id) : CMainFrameBase(parent, id)
{
    // The Viewpoint and Graphics menus stand before Help; their commands reach the container
    // before the frame.
    mpMenuContainer = new CMenuContainer(mpBrowserWindow);
    // Help is the last of File, View and Help, so its index is 2. Viewpoint takes index 2 and
    // moves Help to 3; Graphics then takes 3 and Help ends at 4.
    const size_t help = mpMenuBar->GetMenuCount() - 1;
    mpMenuBar->Insert(help, mpMenuContainer->GetViewpointMenu(), _("&Viewpoint"));
    mpMenuBar->Insert(help + 1, mpMenuContainer->GetGraphicsMenu(), _("&Graphics"));
    PushEventHandler(mpMenuContainer);
    mpBrowserWindow->SetGuiCallReceiver(this);
    mpBrowserWindow->SetFocus();
}

CMainFrame::~CMainFrame()
{
    // A pushed handler must be off the chain before the window goes. The argument true also
    // deletes the container, which nothing else here does.
    PopEventHandler(true);
}

void CMainFrame::LoadFile(const wxString& pathOrUrl)
{
    mpBrowserWindow->SetUrl(pathOrUrl);
}

void CMainFrame::SetStatusMessage(const wxString& text)
{
    SetStatusText(text, 0);
}

void CMainFrame::On_OpenFile(wxCommandEvent& event)
{
    event.Skip();
    // A cancelled dialog answers an empty string, which mfOpenChosenFile ignores.
    mfOpenChosenFile(wxFileSelector(_("Select 3D scene to open..."), msLastDir, wxEmptyString,
                                    wxEmptyString, kOpenFilter,
                                    wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_CHANGE_DIR, nullptr));
}

void CMainFrame::mfOpenChosenFile(const wxString& path)
{
    if (path.empty())
        return;
    // The next Open dialog starts in this folder.
    msLastDir = wxFileName(path).GetPath();
    mpBrowserWindow->SetUrl(path);
}

void CMainFrame::On_ShowConsole(wxCommandEvent& event)
{
    event.Skip();
    // A minimized console counts as not visible: the command brings it back, and hides only one
    // that is shown and not minimized.
    const bool show = !mpBrowserWindow->IsConsoleShown() || mpBrowserWindow->IsConsoleMinimized();
    mpBrowserWindow->ShowConsole(show);
}

void CMainFrame::On_ShowConsole_UUI(wxUpdateUIEvent& event)
{
    event.Skip();
    // The tick stays on while the console is minimized, unlike the test in On_ShowConsole.
    mpConsoleMenuItem->Check(mpBrowserWindow->IsConsoleShown());
}

void CMainFrame::On_QuitApp(wxCommandEvent&)
{
    // Goes through the close event, so On_CloseWindow sees a quit from the menu too.
    Close();
}

void CMainFrame::On_AboutBox(wxCommandEvent&)
{
    wxAboutDialogInfo info;
    info.SetName("Orvane");
    info.SetVersion(ORVANE_VERSION);
    info.SetDescription(_("A browser for 3D worlds in VRML97 and X3D"));
    // The generic box is a window of this program (the desktop's own is not), shown without
    // stopping the world.
    wxGenericAboutBox(info, this);
}

void CMainFrame::OnActivate(wxActivateEvent& event)
{
    // Losing activation sends the same event, and the focus must not be pulled back then.
    if (event.GetActive())
        mpBrowserWindow->SetFocus();
}

void CMainFrame::OnSetFocus(wxFocusEvent&)
{
    mpBrowserWindow->SetFocus();
}

// clang-format off
wxBEGIN_EVENT_TABLE(CMainFrame, CMainFrameBase)
    EVT_ACTIVATE(CMainFrame::OnActivate)
    EVT_SET_FOCUS(CMainFrame::OnSetFocus)
    EVT_KILL_FOCUS(CMainFrame::OnKillFocus)
wxEND_EVENT_TABLE()
    // clang-format on
