// The window draws costly faces that its first frame fanned, for want of the tessellator's time,
// as the tessellator makes them a few frames later: its ticks ask for those frames.

#include <string>
#include <vector>

#include "../media/ImageFixtures.h"
#include "WindowTestSupport.h"
#include "app/CConsole.h"
#include "app/CMainFrame.h"
#include "app/COrvane.h"
#include "player/GPlayer.h"
#include "support/CostlyFaces.h"

namespace {

using COrvaneCostlyFaces = WindowTest;

bool Same(const std::vector<Rgb>& a, const std::vector<Rgb>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b)
            return false;
    return true;
}

int Count(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

}  // namespace

// Twelve face sets of one comb each under bounds of a few combs: the first frame fans most, said
// once, and the frames after tessellate them until the picture is that of bounds that never run
// out.
TEST_F(COrvaneCostlyFaces, FacesTheFirstFrameFannedAreTessellatedByTheFramesAfter)
{
    constexpr int combs = 12, corners = 2002;
    const int64_t work = costlyfaces::CombWork(corners);
    fixtures::TempDir folder;
    const std::string path = folder.Write("combs.wrl", costlyfaces::CombsWorld(combs, corners));
    CMainFrame* frame = OpenMainFrame(AppTestWorld("red-box.wrl"));
    COrvane& window = *frame->GetBrowserWindow();
    GPlayer& player = *window.GetPlayer();
    auto show = [&](int64_t load, int64_t perFrame) {
        const SnScene* before = player.getWorld();
        player.world.costlyFaces.loadGives = load;
        player.world.costlyFaces.frameGives = perFrame;
        frame->LoadFile(wxString::FromUTF8(path));
        return RunEventsQuietlyUntil(
            [&] {
                return player.getWorld() != before && !player.world.firstFramePending &&
                    costlyfaces::TessellatedOf(player.getWorld(), combs) == combs;
            },
            60);
    };
    ASSERT_TRUE(show(combs * work, combs * work));
    const std::vector<Rgb> whole = ReadWindowPixels(window);
    const std::string console = window.GetConsole()->GetLog().Text();
    EXPECT_EQ(0, Count(console, "drawn as a fan")) << console;

    ASSERT_TRUE(show(4 * work + work / 2, 3 * work + work / 2));
    EXPECT_TRUE(RunEventsQuietlyUntil([&] { return Same(ReadWindowPixels(window), whole); }, 10));
    const std::string later = window.GetConsole()->GetLog().Text();
    EXPECT_EQ(1, Count(later, "drawn as a fan")) << later;
    CloseFrame(frame);
}
