#include "app/CMainFrame.h"

#include <wx/aboutdlg.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/generic/aboutdlgg.h>
#include <wx/menu.h>
#include <wx/statusbr.h>

#include "app/COrvane.h"

CMainFrame::CMainFrame(wxWindow* parent, wxWindowID id) : CMainFrameBase(parent, id)
{
    mpBrowserWindow->SetGuiCallReceiver(this);
    mpBrowserWindow->SetFocus();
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
    mfOpenChosenFile(wxFileSelector(
        _("Select 3D scene to open..."), msLastDir, wxEmptyString, wxEmptyString,
        "VRML/X3D files (*.wrl / *.x3d)|*.wrl;*.wrz;*.x3d;*.x3dz|Image files |*.jpg;*.png|All "
        "files|*",
        wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_CHANGE_DIR, nullptr));
}

void CMainFrame::mfOpenChosenFile(const wxString& path)
{
    if (path.empty())
        return;
    msLastDir = wxFileName(path).GetPath();
    mpBrowserWindow->SetUrl(path);
}

void CMainFrame::On_ShowConsole(wxCommandEvent& event)
{
    event.Skip();
    const bool show = !mpBrowserWindow->IsConsoleShown() || mpBrowserWindow->IsConsoleMinimized();
    mpBrowserWindow->ShowConsole(show);
}

void CMainFrame::On_ShowConsole_UUI(wxUpdateUIEvent& event)
{
    event.Skip();
    mpConsoleMenuItem->Check(mpBrowserWindow->IsConsoleShown());
}

void CMainFrame::On_QuitApp(wxCommandEvent&)
{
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
