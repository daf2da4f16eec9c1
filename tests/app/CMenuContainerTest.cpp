// The Viewpoint and Graphics menus of the main frame: every described viewpoint of a world is
// listed and reached, Previous and Next walk through them, the views and Reset show the whole
// world, and the headlight switches.

#include <wx/menu.h>

#include "WindowTestSupport.h"
#include "app/CMainFrame.h"
#include "app/CMenuContainer.h"
#include "app/COrvane.h"
#include "app/COrvaneApp.h"
#include "player/GPlayer.h"
#include "render/GCamera.h"
#include "view/SnViewpointNode.h"

namespace {

class CMenuContainerTest : public WindowTest {
protected:
    COrvane& Open(const char* world)
    {
        frame = OpenMainFrame(AppTestWorld(world));
        return *frame->GetBrowserWindow();
    }
    // Chooses a menu item as the user does: the command goes to the frame.
    void Choose(int id)
    {
        wxCommandEvent command(wxEVT_MENU, id);
        command.SetEventObject(frame);
        frame->ProcessWindowEvent(command);
    }
    // Opens the Viewpoint menu, which lists the viewpoints.
    std::vector<wxString> OpenViewpointMenu()
    {
        wxMenuEvent open(wxEVT_MENU_OPEN, 0, frame->GetMenuContainer()->GetViewpointMenu());
        frame->ProcessWindowEvent(open);
        return frame->GetMenuContainer()->GetListedViewpoints();
    }
    static wxString Bound(GPlayer& player)
    {
        auto* node = dynamic_cast<SnViewpointNode*>(player.boundViewpoint.getValue());
        return node ? wxString::FromUTF8(node->description.getValue().getString()) : wxString();
    }
    // The camera moves to a chosen viewpoint smoothly and binds it at the end.
    static bool Reaches(GPlayer& player, const char* description)
    {
        RunEventsQuietlyUntil([&] { return Bound(player) == description; }, 120);
        return Bound(player) == description;
    }

    CMainFrame* frame = nullptr;
};

}  // namespace

TEST_F(CMenuContainerTest, TheMenusStandBeforeHelp)
{
    Open("three-viewpoints.wrl");
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->FindMenu("Viewpoint"), int(bar->GetMenuCount()) - 3);
    EXPECT_EQ(bar->FindMenu("Graphics"), int(bar->GetMenuCount()) - 2);
    EXPECT_NE(bar->FindItem(CMenuContainerBase::kIdViewpointNext), nullptr);
    EXPECT_NE(bar->FindItem(CMenuContainerBase::kIdViewpointViewBottom), nullptr);
    CloseFrame(frame);
}

TEST_F(CMenuContainerTest, EveryDescribedViewpointIsListedAndReached)
{
    COrvane& window = Open("three-viewpoints.wrl");
    GPlayer& player = *window.GetPlayer();
    EXPECT_EQ(Bound(player), "Front & centre");
    // The viewpoint without a description is not offered; a '&' shows as itself.
    const std::vector<wxString> listed = OpenViewpointMenu();
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0], "Front & centre");
    EXPECT_EQ(listed[1], "Right side");
    EXPECT_EQ(listed[2], "Above");
    // The bound one is checked.
    wxMenu* menu = frame->GetMenuContainer()->GetViewpointMenu();
    EXPECT_TRUE(menu->IsChecked(CMenuContainerBase::kIdViewpointFirst + 0));

    // Choosing each item binds it; the list is made again on each opening.
    for (const char* description : {"Above", "Right side", "Front & centre"}) {
        wxString label(description);
        label.Replace("&", "&&");
        const int id = menu->FindItem(label);
        ASSERT_NE(id, wxNOT_FOUND) << description;
        Choose(id);
        EXPECT_TRUE(Reaches(player, description)) << description;
        ASSERT_EQ(OpenViewpointMenu().size(), 3u);
        EXPECT_TRUE(menu->IsChecked(id)) << description;
    }
    CloseFrame(frame);
}

TEST_F(CMenuContainerTest, NextAndPreviousWalkTheDescribedViewpoints)
{
    COrvane& window = Open("three-viewpoints.wrl");
    GPlayer& player = *window.GetPlayer();
    ASSERT_EQ(Bound(player), "Front & centre");
    // Next goes round, over the one without a description.
    for (const char* expected : {"Right side", "Above", "Front & centre"}) {
        Choose(CMenuContainerBase::kIdViewpointNext);
        EXPECT_TRUE(Reaches(player, expected)) << expected;
    }
    for (const char* expected : {"Above", "Right side"}) {
        Choose(CMenuContainerBase::kIdViewpointPrevious);
        EXPECT_TRUE(Reaches(player, expected)) << expected;
    }
    CloseFrame(frame);
}

TEST_F(CMenuContainerTest, ViewsMoveTheCameraAndResetBringsItBack)
{
    COrvane& window = Open("three-viewpoints.wrl");
    GPlayer& player = *window.GetPlayer();
    ASSERT_NE(player.viewCamera, nullptr);
    // From the top the camera stands above the box; from the left, on its left.
    Choose(CMenuContainerBase::kIdViewpointViewTop);
    EXPECT_GT(player.viewCamera->position.y, 1.0f);
    Choose(CMenuContainerBase::kIdViewpointViewLeft);
    EXPECT_LT(player.viewCamera->position.x, -1.0f);
    // Reset leaves the viewpoint and shows the whole world from the front.
    Choose(CMenuContainerBase::kIdViewpointNext);
    ASSERT_TRUE(Reaches(player, "Right side"));
    Choose(CMenuContainerBase::kIdViewpointReset);
    EXPECT_EQ(player.boundViewpoint.getValue(), nullptr);
    EXPECT_NEAR(player.viewCamera->position.x, 0, 1e-3);
    EXPECT_NEAR(player.viewCamera->position.y, 0, 1e-3);
    EXPECT_GT(player.viewCamera->position.z, 1.0f);
    Choose(CMenuContainerBase::kIdViewpointViewFit);
    // Each command draws the new view.
    const int frames = window.GetFramesDrawn();
    Choose(CMenuContainerBase::kIdViewpointViewFront);
    EXPECT_TRUE(RunEventsQuietlyUntil([&] { return window.GetFramesDrawn() > frames; }));
    CloseFrame(frame);
}

TEST_F(CMenuContainerTest, TheHeadlightItemSwitchesTheHeadlight)
{
    COrvane& window = Open("three-viewpoints.wrl");
    GPlayer& player = *window.GetPlayer();
    ASSERT_TRUE(player.headlight);
    Choose(CMenuContainerBase::kIdGraphicsHeadlight);
    EXPECT_FALSE(player.headlight);
    frame->UpdateWindowUI();
    EXPECT_FALSE(frame->GetMenuBar()->IsChecked(CMenuContainerBase::kIdGraphicsHeadlight));
    Choose(CMenuContainerBase::kIdGraphicsHeadlight);
    EXPECT_TRUE(player.headlight);
    frame->UpdateWindowUI();
    EXPECT_TRUE(frame->GetMenuBar()->IsChecked(CMenuContainerBase::kIdGraphicsHeadlight));
    CloseFrame(frame);
}

TEST_F(CMenuContainerTest, TheMenusDoNothingBeforeAWorldIsShown)
{
    wxArrayString none;
    frame = static_cast<COrvaneApp*>(wxTheApp)->StartMainFrame(none);
    // Before the first paint the renderer does not run: nothing happens, nothing breaks.
    for (int id :
         {int(CMenuContainerBase::kIdViewpointNext), int(CMenuContainerBase::kIdViewpointReset),
          int(CMenuContainerBase::kIdViewpointViewTop),
          int(CMenuContainerBase::kIdGraphicsHeadlight)})
        Choose(id);
    EXPECT_TRUE(OpenViewpointMenu().empty());
    COrvane& window = *frame->GetBrowserWindow();
    ASSERT_TRUE(RunEventsUntil([&] { return window.GetFramesDrawn() > 0; }));
    // An empty window has no viewpoints to list or walk.
    Choose(CMenuContainerBase::kIdViewpointNext);
    Choose(CMenuContainerBase::kIdViewpointViewFit);
    EXPECT_TRUE(OpenViewpointMenu().empty());
    CloseFrame(frame);
}

namespace {

// Counts the tour commands that reach the container's handler.
class TourCounter : public CMenuContainerBase {
public:
    void On_Viewpoint_Tour(wxCommandEvent& event) override
    {
        ++tours;
        CMenuContainerBase::On_Viewpoint_Tour(event);
    }
    int tours = 0;
};

}  // namespace

TEST_F(CMenuContainerTest, TheTourCommandIsHandledButOfferedByNoItem)
{
    TourCounter container;
    for (wxMenu* menu : {container.GetViewpointMenu(), container.GetGraphicsMenu()})
        EXPECT_EQ(menu->FindItem(CMenuContainerBase::kIdViewpointTour), nullptr);
    wxCommandEvent tour(wxEVT_MENU, CMenuContainerBase::kIdViewpointTour);
    // The base handler lets the default handling go on.
    EXPECT_FALSE(container.ProcessEvent(tour));
    EXPECT_EQ(container.tours, 1);
    wxCommandEvent unused(wxEVT_MENU, 1009);
    EXPECT_FALSE(container.ProcessEvent(unused));
    EXPECT_EQ(container.tours, 1);
    delete container.GetViewpointMenu();
    delete container.GetGraphicsMenu();

    // Reaching the frame, it changes nothing.
    COrvane& window = Open("three-viewpoints.wrl");
    GPlayer& player = *window.GetPlayer();
    ASSERT_EQ(Bound(player), "Front & centre");
    Choose(CMenuContainerBase::kIdViewpointTour);
    EXPECT_EQ(Bound(player), "Front & centre");
    CloseFrame(frame);
}
