/*
 * Turns menu commands into calls on the player, passed as functions to the browser window's
 * PlayerCommand. Most are camera operations named by a string; the headlight is switched directly.
 * The list of viewpoints is rebuilt whenever the Viewpoint menu opens, and an item's id carries
 * the viewpoint's index back when it is chosen.
 */
#include "app/CMenuContainer.h"

#include <wx/menu.h>

#include "app/COrvane.h"
#include "player/GPlayer.h"
#include "player/SnSceneInfo.h"
#include "view/SnViewpointNode.h"

namespace {

// The camera operation of each view, in the order of its menu ids.
const char* const kViewOps[] = {"view FRONT", "view BACK", "view LEFT",
                                "view RIGHT", "view TOP",  "view BOTTOM"};
// A viewpoint change the user asks for moves the camera there smoothly.
constexpr float kAnimate = 1;

}  // namespace

CMenuContainer::CMenuContainer(COrvane* browserWindow) : mpBrowserWindow(browserWindow) { }

// The command captures op as a bare pointer, so the string must live until the command has run.
// The callers pass literals or entries of kViewOps.
void CMenuContainer::mfCameraOp(const char* op, float x, float y)
{
    mpBrowserWindow->PlayerCommand(
        [op, x, y](GPlayer& player) { player.ApplyCameraOp(op, Point3<float>(x, y, 0)); });
}

void CMenuContainer::On_Viewpoint_Previous(wxCommandEvent&)
{
    mfCameraOp("setPreviousViewpoint", kAnimate);
}

void CMenuContainer::On_Viewpoint_Next(wxCommandEvent&)
{
    mfCameraOp("setNextViewpoint", kAnimate);
}

void CMenuContainer::On_Viewpoint_Reset(wxCommandEvent&)
{
    mfCameraOp("reset");
}

void CMenuContainer::On_Viewpoint_View_Fit(wxCommandEvent&)
{
    mfCameraOp("view FIT");
}

void CMenuContainer::On_Viewpoint_View_xxxx(wxCommandEvent& event)
{
    // The ids of the six views run in the order of kViewOps: 1013 - 1011 = 2 gives "view LEFT".
    const int which = event.GetId() - kIdViewpointViewFront;
    if (which >= 0 && which < int(std::size(kViewOps)))
        mfCameraOp(kViewOps[which]);
}

void CMenuContainer::On_Graphics_Headlight(wxCommandEvent&)
{
    mpBrowserWindow->PlayerCommand([](GPlayer& player) {
        // The state is read inside the command, so it flips the value the player has when the
        // command runs.
        player.setHeadlight(!player.headlight);
        player.setRedraw();
    });
}

void CMenuContainer::On_Graphics_Headlight_UUI(wxUpdateUIEvent& event)
{
    GPlayer* player = mpBrowserWindow->GetPlayer();
    // Without a player the item is simply unticked.
    event.Check(player && player->headlight);
    event.Enable(mpBrowserWindow->IsInitialized());
}

void CMenuContainer::On_Viewpoint_Select(wxCommandEvent& event)
{
    // Undoes the id given in mfUpdateViewpointList: 1103 - 1100 = index 3.
    mfCameraOp("setViewpointIndex", float(event.GetId() - kIdViewpointFirst), kAnimate);
}

void CMenuContainer::On_Menu_Open(wxMenuEvent& event)
{
    event.Skip();
    // Other menus send this event too, the View submenu among them.
    if (event.GetMenu() == mpViewpointMenu)
        mfUpdateViewpointList();
}

void CMenuContainer::mfUpdateViewpointList()
{
    // Destroy deletes the item, so the pointers are dropped right after, before any early return.
    for (wxMenuItem* item : mViewpointItems)
        mpViewpointMenu->Destroy(item);
    mViewpointItems.clear();
    GPlayer* player = mpBrowserWindow->IsInitialized() ? mpBrowserWindow->GetPlayer() : nullptr;
    SnSceneInfo* info = player ? player->GetSceneInfo() : nullptr;
    if (!info)
        return;
    // The limit applies to places in the world's list, not to items shown, and keeps ids within
    // 1100 to 1299, the range the event table covers.
    const int count = std::min(info->viewpoints.getNum(), int(kMaxListedViewpoints));
    for (int i = 0; i < count; ++i) {
        SnNode* node = info->viewpoints.get1(i);
        // Only the viewpoints a world offers its user: described, in the world and shown.
        if (!node || !node->IsA(SnViewpointNode::info) || !player->IsUiViewpoint(i))
            continue;
        const auto* viewpoint = static_cast<SnViewpointNode*>(node);
        wxString label = wxString::FromUTF8(viewpoint->description.getValue().getString());
        // A '&' in a description is text, not a mnemonic.
        label.Replace("&", "&&");
        // The id follows the place in the list, not in the menu: if only viewpoints 0 and 2 are
        // offered, their ids are 1100 and 1102.
        wxMenuItem* item = mpViewpointMenu->AppendCheckItem(kIdViewpointFirst + i, label);
        item->Check(player->boundViewpoint.getValue() == node);
        mViewpointItems.push_back(item);
    }
}

std::vector<wxString> CMenuContainer::GetListedViewpoints() const
{
    std::vector<wxString> labels;
    for (const wxMenuItem* item : mViewpointItems)
        labels.push_back(item->GetItemLabelText());
    return labels;
}
