#pragma once
// CMenuContainerBase: the layout of the Viewpoint and Graphics menus: moving between the
// world's viewpoints, the six views of the world's box, and the headlight. Its command handlers
// only let the default handling go on; CMenuContainer gives them their work. It is an event
// handler of its own that a frame pushes onto its handler chain, so the frame's menu commands
// with its ids reach it first.

#include <wx/event.h>

class wxMenu;
class wxMenuItem;

class CMenuContainerBase : public wxEvtHandler {
public:
    enum {
        kIdViewpointPrevious = 1005,
        kIdViewpointNext = 1006,
        kIdViewpointReset = 1007,
        // Handled (and skipped) but offered by no menu item.
        kIdViewpointTour = 1008,
        kIdViewpointViewFit = 1010,
        kIdViewpointViewFront = 1011,
        kIdViewpointViewBack = 1012,
        kIdViewpointViewLeft = 1013,
        kIdViewpointViewRight = 1014,
        kIdViewpointViewTop = 1015,
        kIdViewpointViewBottom = 1016,
        kIdGraphicsHeadlight = 1017,
        // The world's described viewpoints, one item each, by their place in the world's list.
        kIdViewpointFirst = 1100,
        kMaxListedViewpoints = 200,
    };

    CMenuContainerBase();

    // The menus, for a menu bar to take over (it then owns them).
    wxMenu* GetViewpointMenu() const { return mpViewpointMenu; }
    wxMenu* GetGraphicsMenu() const { return mpGraphicsMenu; }

protected:
    virtual void On_Viewpoint_Previous(wxCommandEvent& event) { event.Skip(); }
    virtual void On_Viewpoint_Next(wxCommandEvent& event) { event.Skip(); }
    virtual void On_Viewpoint_Reset(wxCommandEvent& event) { event.Skip(); }
    virtual void On_Viewpoint_Tour(wxCommandEvent& event) { event.Skip(); }
    virtual void On_Viewpoint_View_Fit(wxCommandEvent& event) { event.Skip(); }
    // One handler for the six views; the event's id says which.
    virtual void On_Viewpoint_View_xxxx(wxCommandEvent& event) { event.Skip(); }
    virtual void On_Graphics_Headlight(wxCommandEvent& event) { event.Skip(); }
    virtual void On_Graphics_Headlight_UUI(wxUpdateUIEvent& event) { event.Skip(); }
    // A described viewpoint chosen from the list.
    virtual void On_Viewpoint_Select(wxCommandEvent& event) { event.Skip(); }
    // A menu is about to open: the list of viewpoints is made then.
    virtual void On_Menu_Open(wxMenuEvent& event) { event.Skip(); }

    wxMenu* mpViewpointMenu = nullptr;
    wxMenu* mpViewMenu = nullptr;  // the six views and Fit, a submenu of the Viewpoint menu
    wxMenu* mpGraphicsMenu = nullptr;
    wxMenuItem* mpHeadlightMenuItem = nullptr;
    // The separator after which the described viewpoints are listed.
    wxMenuItem* mpViewpointListStart = nullptr;

private:
    void _wxFB_On_Viewpoint_Previous(wxCommandEvent& event) { On_Viewpoint_Previous(event); }
    void _wxFB_On_Viewpoint_Next(wxCommandEvent& event) { On_Viewpoint_Next(event); }
    void _wxFB_On_Viewpoint_Reset(wxCommandEvent& event) { On_Viewpoint_Reset(event); }
    void _wxFB_On_Viewpoint_Tour(wxCommandEvent& event) { On_Viewpoint_Tour(event); }
    void _wxFB_On_Viewpoint_View_Fit(wxCommandEvent& event) { On_Viewpoint_View_Fit(event); }
    void _wxFB_On_Viewpoint_View_xxxx(wxCommandEvent& event) { On_Viewpoint_View_xxxx(event); }
    void _wxFB_On_Graphics_Headlight(wxCommandEvent& event) { On_Graphics_Headlight(event); }
    void _wxFB_On_Graphics_Headlight_UUI(wxUpdateUIEvent& event)
    {
        On_Graphics_Headlight_UUI(event);
    }
    void _wxFB_On_Viewpoint_Select(wxCommandEvent& event) { On_Viewpoint_Select(event); }
    void _wxFB_On_Menu_Open(wxMenuEvent& event) { On_Menu_Open(event); }
    wxDECLARE_EVENT_TABLE();
};
