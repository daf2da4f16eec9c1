/*
 * Builds the frame's fixed parts in order: menu bar, status bar, then the browser window in a
 * sizer. The event table leads each command to a private forwarder that calls a virtual handler,
 * so a derived class gives a command its work by overriding and needs no table entry of its own
 * for it. The frame takes ownership of the menus, the bars and the child window.
 */
#include "app/CMainFrameBase.h"

#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>

#include "app/COrvane.h"

namespace {
constexpr int kFrameWidth = 593;
constexpr int kFrameHeight = 402;
constexpr int kStatusFields = 2;
constexpr int kLayoutBorder = 5;
}  // namespace

CMainFrameBase::CMainFrameBase(wxWindow* parent, wxWindowID id)
    : wxFrame(parent, id, _("Orvane"), wxDefaultPosition, wxSize(kFrameWidth, kFrameHeight),
              wxDEFAULT_FRAME_STYLE | wxTAB_TRAVERSAL, "Orvane_MainFrame")
{
    // Default sizes set no lower or upper limit on the frame.
    SetSizeHints(wxDefaultSize, wxDefaultSize);

    mpMenuBar = new wxMenuBar(0);
    mpFileMenu = new wxMenu();
    // The shortcut after the tab is joined on outside the translated text, so a translation cannot
    // change it.
    mpFileMenu->Append(new wxMenuItem(mpFileMenu, kIdOpenFile, _("&Open...") + "\tCtrl+O",
                                      _("Open VRML FIle"), wxITEM_NORMAL));
    mpFileMenu->Append(new wxMenuItem(mpFileMenu, kIdQuitApp, _("&Quit") + "\tAlt+F4",
                                      _("Quit the application"), wxITEM_NORMAL));
    mpMenuBar->Append(mpFileMenu, _("&File"));
    mpViewMenu = new wxMenu();
    // Kept in a member because the update handler ticks it; Check needs an item of the
    // wxITEM_CHECK kind.
    mpConsoleMenuItem = new wxMenuItem(mpViewMenu, kIdShowConsole, _("Console"),
                                       _("Show/Hide the console"), wxITEM_CHECK);
    mpViewMenu->Append(mpConsoleMenuItem);
    mpMenuBar->Append(mpViewMenu, _("View"));
    mpHelpMenu = new wxMenu();
    mpHelpMenu->Append(new wxMenuItem(mpHelpMenu, kIdAboutBox, _("&About") + "\tF1",
                                      _("Show info about this application"), wxITEM_NORMAL));
    // Help must stay the last menu: CMainFrame finds the place for its own menus by counting back
    // from the end.
    mpMenuBar->Append(mpHelpMenu, _("&Help"));
    SetMenuBar(mpMenuBar);

    mpStatusBar = CreateStatusBar(kStatusFields, wxSTB_SIZEGRIP, wxID_ANY);
    // Field 1 is never written: the messages in field 0 get the whole width.
    const int widths[kStatusFields] = {-1, 0};
    // A negative width is a share of the space left over, a width of 0 or more is in pixels.
    mpStatusBar->SetStatusWidths(kStatusFields, widths);

    mpSizer = new wxBoxSizer(wxVERTICAL);
    // wxWANTS_CHARS lets keys such as Tab, Enter and the arrows reach the window instead of moving
    // the focus.
    mpBrowserWindow =
        new COrvane(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS, "Orvane");
    // Proportion 1 with wxEXPAND makes the window follow the frame's size both ways.
    mpSizer->Add(mpBrowserWindow, 1, wxEXPAND, kLayoutBorder);
    SetSizer(mpSizer);
    Layout();
}

// clang-format off
wxBEGIN_EVENT_TABLE(CMainFrameBase, wxFrame)
    EVT_CLOSE(CMainFrameBase::_wxFB_On_CloseWindow)
    EVT_MENU(CMainFrameBase::kIdOpenFile, CMainFrameBase::_wxFB_On_OpenFile)
    EVT_MENU(CMainFrameBase::kIdQuitApp, CMainFrameBase::_wxFB_On_QuitApp)
    EVT_MENU(CMainFrameBase::kIdShowConsole, CMainFrameBase::_wxFB_On_ShowConsole)
    EVT_UPDATE_UI(CMainFrameBase::kIdShowConsole, CMainFrameBase::_wxFB_On_ShowConsole_UUI)
    EVT_MENU(CMainFrameBase::kIdAboutBox, CMainFrameBase::_wxFB_On_AboutBox)
wxEND_EVENT_TABLE()
    // clang-format on
