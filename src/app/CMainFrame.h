#pragma once
// CMainFrame: the main frame: opens worlds from the Open dialog and from the application, shows
// the browser window's status text, carries the Viewpoint and Graphics menus and passes the
// focus on to the browser window.

#include "app/CMainFrameBase.h"
#include "app/IGuiCalls.h"

class CMenuContainer;

class CMainFrame : public CMainFrameBase, public IGuiCalls {
public:
    // The Open dialog's filter: every form of world the window opens, then pictures.
    static const char* const kOpenFilter;

    CMainFrame(wxWindow* parent, wxWindowID id);
    ~CMainFrame() override;

    // Opens the world now when the renderer runs, else after the first paint.
    void LoadFile(const wxString& pathOrUrl);

    void SetStatusMessage(const wxString& text) override;
    void SetWorldTitleAndUrl(const wxString& title, const wxString& url) override { }

    const wxString& GetLastDir() const { return msLastDir; }
    // The Viewpoint and Graphics menus' handler.
    CMenuContainer* GetMenuContainer() const { return mpMenuContainer; }
    // The Open dialog's answer for path (empty: cancelled); the dialog itself in normal use.
    void mfOpenChosenFile(const wxString& path);

protected:
    void On_CloseWindow(wxCloseEvent& event) override { event.Skip(); }
    void On_OpenFile(wxCommandEvent& event) override;
    // Closes the frame as its close button does, which ends the program.
    void On_QuitApp(wxCommandEvent& event) override;
    void On_ShowConsole(wxCommandEvent& event) override;
    void On_ShowConsole_UUI(wxUpdateUIEvent& event) override;
    // Shows the program's name and version.
    void On_AboutBox(wxCommandEvent& event) override;
    virtual void OnActivate(wxActivateEvent& event);
    virtual void OnSetFocus(wxFocusEvent& event);
    virtual void OnKillFocus(wxFocusEvent& event) { }

private:
    wxString msLastDir;
    CMenuContainer* mpMenuContainer = nullptr;
    wxDECLARE_EVENT_TABLE();
};
