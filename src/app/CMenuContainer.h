#pragma once
// CMenuContainer: the Viewpoint and Graphics menus at work: each command goes to the player
// through the browser window, as one of the player's camera operations, and the Viewpoint menu
// lists the world's described viewpoints each time it opens.

#include <vector>

#include "app/CMenuContainerBase.h"

class COrvane;

class CMenuContainer : public CMenuContainerBase {
public:
    explicit CMenuContainer(COrvane* browserWindow);

    // Lists the described viewpoints of the world now shown, by description, after the fixed
    // items; the one bound is checked.
    void mfUpdateViewpointList();
    // The descriptions listed, in menu order.
    std::vector<wxString> GetListedViewpoints() const;

protected:
    void On_Viewpoint_Previous(wxCommandEvent& event) override;
    void On_Viewpoint_Next(wxCommandEvent& event) override;
    void On_Viewpoint_Reset(wxCommandEvent& event) override;
    void On_Viewpoint_View_Fit(wxCommandEvent& event) override;
    void On_Viewpoint_View_xxxx(wxCommandEvent& event) override;
    void On_Graphics_Headlight(wxCommandEvent& event) override;
    void On_Graphics_Headlight_UUI(wxUpdateUIEvent& event) override;
    void On_Viewpoint_Select(wxCommandEvent& event) override;
    void On_Menu_Open(wxMenuEvent& event) override;

private:
    // Applies a camera operation of the player with x as its first value.
    void mfCameraOp(const char* op, float x = 0, float y = 0);

    COrvane* mpBrowserWindow;
    std::vector<wxMenuItem*> mViewpointItems;
};
