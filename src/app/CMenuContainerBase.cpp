/*
 * Builds the two menus without a menu bar and maps their command ids to virtual handlers through
 * private forwarders. The handlers here skip the event, so a command that a derived class does not
 * override travels on along the handler chain. The object never deletes its menus: whoever takes
 * them from the getters must attach them to a bar, which then owns them.
 */
#include "app/CMenuContainerBase.h"

#include <wx/menu.h>

CMenuContainerBase::CMenuContainerBase()
{
    mpViewpointMenu = new wxMenu();
    // The part after the tab is the shortcut; it is added outside the translated text and so stays
    // the same in each language.
    mpViewpointMenu->Append(kIdViewpointPrevious, _("&Previous") + "\tPgUp",
                            _("Go to the previous viewpoint"));
    mpViewpointMenu->Append(kIdViewpointNext, _("&Next") + "\tPgDn", _("Go to the next viewpoint"));
    mpViewpointMenu->Append(kIdViewpointReset, _("&Reset") + "\tHome",
                            _("Leave the viewpoint and show the whole world from the front"));
    mpViewMenu = new wxMenu();
    mpViewMenu->Append(kIdViewpointViewFit, _("&Fit"), _("Show the whole world"));
    // The ids from Front to Bottom must stay consecutive and in this order: one range entry in the
    // event table catches them all, and CMenuContainer uses the distance from the first as an
    // index.
    mpViewMenu->Append(kIdViewpointViewFront, _("F&ront"), _("Look at the world from the front"));
    mpViewMenu->Append(kIdViewpointViewBack, _("&Back"), _("Look at the world from the back"));
    mpViewMenu->Append(kIdViewpointViewLeft, _("&Left"), _("Look at the world from the left"));
    mpViewMenu->Append(kIdViewpointViewRight, _("R&ight"), _("Look at the world from the right"));
    mpViewMenu->Append(kIdViewpointViewTop, _("&Top"), _("Look at the world from above"));
    mpViewMenu->Append(kIdViewpointViewBottom, _("B&ottom"), _("Look at the world from below"));
    // The Viewpoint menu owns the submenu from here on.
    mpViewpointMenu->AppendSubMenu(mpViewMenu, _("&View"), _("Views of the whole world"));
    // Must be the last fixed item, because the described viewpoints are appended at the end of the
    // menu and belong below it.
    mpViewpointListStart = mpViewpointMenu->AppendSeparator();

    mpGraphicsMenu = new wxMenu();
    // A check item, since the update handler sets its tick from the player's headlight.
    mpHeadlightMenuItem = mpGraphicsMenu->AppendCheckItem(
        kIdGraphicsHeadlight, _("&Headlight") + "\tCtrl+H", _("Switch the headlight on or off"));
}

// clang-format off
wxBEGIN_EVENT_TABLE(CMenuContainerBase, wxEvtHandler)
    EVT_MENU(CMenuContainerBase::kIdViewpointPrevious, CMenuContainerBase::_wxFB_On_Viewpoint_Previous)
    EVT_MENU(CMenuContainerBase::kIdViewpointNext, CMenuContainerBase::_wxFB_On_Viewpoint_Next)
    EVT_MENU(CMenuContainerBase::kIdViewpointReset, CMenuContainerBase::_wxFB_On_Viewpoint_Reset)
    EVT_MENU(CMenuContainerBase::kIdViewpointTour, CMenuContainerBase::_wxFB_On_Viewpoint_Tour)
    EVT_MENU(CMenuContainerBase::kIdViewpointViewFit, CMenuContainerBase::_wxFB_On_Viewpoint_View_Fit)
    EVT_MENU_RANGE(CMenuContainerBase::kIdViewpointViewFront, CMenuContainerBase::kIdViewpointViewBottom,
                   CMenuContainerBase::_wxFB_On_Viewpoint_View_xxxx)
    EVT_MENU(CMenuContainerBase::kIdGraphicsHeadlight, CMenuContainerBase::_wxFB_On_Graphics_Headlight)
    EVT_UPDATE_UI(CMenuContainerBase::kIdGraphicsHeadlight,
                  CMenuContainerBase::_wxFB_On_Graphics_Headlight_UUI)
    EVT_MENU_RANGE(CMenuContainerBase::kIdViewpointFirst,
                   CMenuContainerBase::kIdViewpointFirst + CMenuContainerBase::kMaxListedViewpoints - 1,
                   CMenuContainerBase::_wxFB_On_Viewpoint_Select)
    EVT_MENU_OPEN(CMenuContainerBase::_wxFB_On_Menu_Open)
wxEND_EVENT_TABLE()
    // clang-format on
