#pragma once
// CMainFrameBase: the layout of the main frame: the File, View and Help menus, a two-field status
// bar and the browser window filling the rest. Its command handlers only let the default
// handling go on; CMainFrame gives them their work.

#include <wx/frame.h>

class COrvane;
class wxBoxSizer;
class wxMenu;
class wxMenuBar;
class wxMenuItem;
class wxStatusBar;

class CMainFrameBase : public wxFrame {
public:
    enum {
        kIdOpenFile = 1000,
        kIdQuitApp = 1001,
        kIdShowConsole = 1002,
        kIdAboutBox = 1003,
    };

    CMainFrameBase(wxWindow* parent, wxWindowID id);

    COrvane* GetBrowserWindow() const { return mpBrowserWindow; }

protected:
    virtual void On_CloseWindow(wxCloseEvent& event) { event.Skip(); }
    virtual void On_OpenFile(wxCommandEvent& event) { event.Skip(); }
    virtual void On_QuitApp(wxCommandEvent& event) { event.Skip(); }
    virtual void On_ShowConsole(wxCommandEvent& event) { event.Skip(); }
    virtual void On_ShowConsole_UUI(wxUpdateUIEvent& event) { event.Skip(); }
    virtual void On_AboutBox(wxCommandEvent& event) { event.Skip(); }

    wxMenuBar* mpMenuBar = nullptr;
    wxMenu* mpFileMenu = nullptr;
    wxMenu* mpViewMenu = nullptr;
    wxMenuItem* mpConsoleMenuItem = nullptr;
    wxMenu* mpHelpMenu = nullptr;
    wxStatusBar* mpStatusBar = nullptr;
    wxBoxSizer* mpSizer = nullptr;
    COrvane* mpBrowserWindow = nullptr;

private:
    void _wxFB_On_CloseWindow(wxCloseEvent& event) { On_CloseWindow(event); }
    void _wxFB_On_OpenFile(wxCommandEvent& event) { On_OpenFile(event); }
    void _wxFB_On_QuitApp(wxCommandEvent& event) { On_QuitApp(event); }
    void _wxFB_On_ShowConsole(wxCommandEvent& event) { On_ShowConsole(event); }
    void _wxFB_On_ShowConsole_UUI(wxUpdateUIEvent& event) { On_ShowConsole_UUI(event); }
    void _wxFB_On_AboutBox(wxCommandEvent& event) { On_AboutBox(event); }
    wxDECLARE_EVENT_TABLE();
};
