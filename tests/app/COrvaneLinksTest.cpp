// Links in the window: viewpoint names, worlds opened in place, what may go to the desktop, a
// clicked Anchor followed on the next tick, and worlds opened from URLs.

#include <string>
#include <vector>

#include "../media/ImageFixtures.h"
#include "WindowTestSupport.h"
#include "app/CDesktopOpener.h"
#include "app/CMainFrame.h"
#include "app/COrvane.h"
#include "app/COrvaneApp.h"
#include "app/COrvaneGlobals.h"
#include "player/GPlayer.h"
#include "player/SnScene.h"
#include "render/GCamera.h"
#include "scenegraph/SnMFString.h"
#include "support/LoopbackServer.h"

namespace {

// Takes the desktop's place: records what it was asked to open.
class RecordingOpener : public CDesktopOpener {
public:
    explicit RecordingOpener(std::vector<std::string>* opened) : opened(opened) { }
    bool Open(const std::string& url) override
    {
        opened->push_back(url);
        return true;
    }
    std::vector<std::string>* opened;
};

class COrvaneLinks : public WindowTest {
protected:
    // Opens the window on world and waits for its first frame.
    COrvane& Open(const std::string& world)
    {
        wxArrayString list;
        list.Add(wxString::FromUTF8(world));
        frame = static_cast<COrvaneApp*>(wxTheApp)->StartMainFrame(list);
        COrvane& window = *frame->GetBrowserWindow();
        EXPECT_TRUE(RunEventsUntil([&] { return window.GetFramesDrawn() > 0; }));
        window.SetDesktopOpener(std::make_unique<RecordingOpener>(&opened));
        window.GetPlayer()->viewpointAnimation = false;
        return window;
    }
    // Fields cannot be copied: the lists are filled in place.
    static void Fill(SnMFString& list, std::initializer_list<const char*> entries)
    {
        list.makeRoom(int(entries.size()), true);
        int i = 0;
        for (const char* entry : entries)
            list.set1(i++, GString(entry));
    }
    std::string LastHistoryEntry(COrvane& window) const
    {
        return window.GetUrlHistory().back().getString();
    }

    CMainFrame* frame = nullptr;
    std::vector<std::string> opened;
};

}  // namespace

TEST_F(COrvaneLinks, ViewpointNamesWorldsAndPagesGoWhereTheyBelong)
{
    const std::string world = AppTestWorld("links.wrl");
    COrvane& window = Open(world);
    GPlayer& player = *window.GetPlayer();
    // Relative links resolve against the world's home, as the player hands it over.
    const std::string base = player.GetHomeUrl();
    EXPECT_EQ(base, AppTestWorld(""));

    // A viewpoint of the world: the camera moves there, nothing loads, no "Jumping to".
    SnMFUrl top;
    Fill(top, {"#Top"});
    EXPECT_TRUE(window.loadURLfromFields(nullptr, &top, nullptr, base.c_str()));
    EXPECT_NEAR(player.viewCamera->position.y, 10, 1e-3);
    EXPECT_EQ(window.GetUrlHistory().size(), 1u);
    EXPECT_FALSE(StatusText(*frame).StartsWith("Jumping to"));

    // Event links change nothing; an empty first entry ends the walk.
    SnMFUrl event;
    Fill(event, {"OnEvent(start,1)"});
    EXPECT_TRUE(window.loadURLfromFields(nullptr, &event, nullptr, base.c_str()));
    SnMFUrl empty;
    Fill(empty, {"", "other.wrl"});
    EXPECT_FALSE(window.loadURLfromFields(nullptr, &empty, nullptr, base.c_str()));
    EXPECT_EQ(window.GetUrlHistory().size(), 1u);

    // Pages, scripts and option-like names never reach the desktop without a click.
    for (const char* link :
         {"page.html", "http://127.0.0.1:1/page.html", "javascript:alert(1)", "-x"}) {
        SnMFUrl urls;
        Fill(urls, {link});
        EXPECT_FALSE(window.loadURLfromFields(nullptr, &urls, nullptr, base.c_str())) << link;
    }
    SnMFUrl targeted;
    Fill(targeted, {"other.wrl"});
    SnMFString blank;
    Fill(blank, {"target="});
    EXPECT_FALSE(window.loadURLfromFields(nullptr, &targeted, &blank, base.c_str()));
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(window.GetUrlHistory().size(), 1u);

    // A world opens in the window, resolved against the base; later entries are not tried.
    SnMFUrl other;
    Fill(other, {"other.wrl", "links.wrl"});
    EXPECT_TRUE(window.loadURLfromFields(nullptr, &other, nullptr, base.c_str()));
    EXPECT_EQ(LastHistoryEntry(window), AppTestWorld("other.wrl"));
    EXPECT_EQ(StatusText(*frame), wxString("Url ") + AppTestWorld("other.wrl"));

    // A world carried in a data: URL is a world too: its media type says so.
    SnMFUrl data;
    Fill(data, {"data:model/vrml,%23VRML%20V2.0%20utf8%0ADEF%20D%20Group%20%7B%7D"});
    EXPECT_TRUE(window.loadURLfromFields(nullptr, &data, nullptr, base.c_str()));
    ASSERT_NE(nullptr, player.getWorld());
    EXPECT_NE(nullptr, player.getWorld()->getNode(GName("D")));
    EXPECT_TRUE(opened.empty());
    CloseFrame(frame);
}

TEST_F(COrvaneLinks, AClickedAnchorOpensItsWorldOnTheNextTickAndClickedPagesMayLeave)
{
    COrvane& window = Open(AppTestWorld("links.wrl"));
    const wxSize size = window.GetClientSize();
    auto click = [&](wxEventType type) {
        wxMouseEvent event(type);
        event.m_x = size.x / 2;
        event.m_y = size.y / 2;
        event.m_leftDown = type == wxEVT_LEFT_DOWN;
        window.GetEventHandler()->ProcessEvent(event);
    };
    // Over the Anchor the window shows the link cursor.
    click(wxEVT_MOTION);
    EXPECT_EQ(window.GetGlobals()->mpPlayerControl->mAppliedMode, NavCursor::kAnchor);

    // The press and release run under the player's lock: the link waits for the next tick
    // instead of locking it again.
    click(wxEVT_LEFT_DOWN);
    click(wxEVT_LEFT_UP);
    EXPECT_EQ(window.GetUrlHistory().size(), 1u);
    ASSERT_TRUE(RunEventsUntil([&] { return window.GetUrlHistory().size() == 2; }));
    EXPECT_EQ(LastHistoryEntry(window), AppTestWorld("other.wrl"));

    // The click road lets web pages out, with and without a target, but never a script,
    // a local file or an option-like text.
    const char* const links[] = {"http://127.0.0.1:1/page.html", "javascript:alert(1)", "-x",
                                 "page.html"};
    for (const char* link : links) {
        SnMFUrl urls;
        urls.makeRoom(1, true);
        urls.set1(0, GString(link));
        // Hand the link in as a clicked Anchor would, through the deferred road.
        Ref<SnNode> anchor = GPlayer::NewBuiltInNode("Anchor");
        ASSERT_TRUE(anchor);
        static_cast<SnField&>(*anchor->getField("url")) = urls;
        if (std::string(link) == "page.html")
            anchor->getField("parameter")->set("\"target=_blank\"");
        window.ExecuteAnchorNode(anchor.get());
        ASSERT_TRUE(RunEventsUntil([&] { return !window.HasPendingLink(); })) << link;
    }
    const std::vector<std::string> expected = {"http://127.0.0.1:1/page.html"};
    EXPECT_EQ(opened, expected);
    CloseFrame(frame);
}

TEST_F(COrvaneLinks, UrlsImagesFragmentsAndTheHistory)
{
    COrvane& window = Open(AppTestWorld("links.wrl"));
    GPlayer& player = *window.GetPlayer();

    // A fragment binds that viewpoint without animation once the world is read.
    const std::string top = AppTestWorld("links.wrl") + "#Top";
    EXPECT_GE(window.ReadUrl(top.c_str(), nullptr, false, 0), 0);
    EXPECT_NEAR(player.viewCamera->position.y, 10, 1e-3);
    EXPECT_EQ(LastHistoryEntry(window), top);

    // Image URLs resolve beside the base and keep their stereo mode.
    fixtures::TempDir pictures;
    fixtures::PngSpec png;
    png.width = png.height = 2;
    png.colorType = 2;
    png.rows.assign(12, 128);
    for (const char* name : {"photo.png", "l.png", "r.png"})
        pictures.Write(name, fixtures::Png(png));
    const std::string base = pictures.Path() + "/index.wrl";
    EXPECT_GE(window.ReadUrl("image:photo.png", base.c_str(), false, 0), 0);
    EXPECT_STREQ(player.world.stereoImageMode.getString(), "MONO");
    EXPECT_EQ(LastHistoryEntry(window), "image:photo.png");
    EXPECT_GE(window.ReadUrl("stereoimage:l.png;r.png&type=SPLIT-VERTICAL,aspect=2", base.c_str(),
                             false, 0),
              0);
    EXPECT_STREQ(player.world.stereoImageMode.getString(), "SPLIT-VERTICAL");
    // An image that cannot be read answers the reader's code and keeps the world.
    EXPECT_LT(window.ReadUrl("image:missing.png", base.c_str(), false, 0), 0);
    EXPECT_STREQ(player.world.stereoImageMode.getString(), "SPLIT-VERTICAL");

    // A world from a loopback server, then a 404 that keeps it.
    const std::string body = "#VRML V2.0 utf8\nShape { geometry Box { } }\n";
    LoopbackServer server([&](LoopbackServer&, Poco::Net::StreamSocket& peer) {
        LoopbackServer::Send(peer,
                             "HTTP/1.0 200 OK\r\nContent-Type: model/vrml\r\nContent-Length: " +
                                 std::to_string(body.size()) + "\r\n\r\n" + body);
    });
    const std::string url = server.Url("/box.wrl");
    EXPECT_GE(window.ReadUrl(url.c_str(), nullptr, false, 0), 0);
    EXPECT_EQ(LastHistoryEntry(window), url);
    SnScene* shown = player.getWorld();
    LoopbackServer missing([](LoopbackServer&, Poco::Net::StreamSocket& peer) {
        LoopbackServer::Send(peer, "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n");
    });
    const std::string gone = missing.Url("/gone.wrl");
    EXPECT_LT(window.ReadUrl(gone.c_str(), nullptr, false, 0), 0);
    EXPECT_EQ(player.getWorld(), shown);
    // The status names the URL and the loader's reason.
    EXPECT_TRUE(StatusText(*frame).StartsWith(wxString::Format("Had error loading \"%s\": ", gone)))
        << StatusText(*frame);
    EXPECT_TRUE(StatusText(*frame).Contains("Not Found")) << StatusText(*frame);

    // The history keeps the last 100 URLs, oldest first, equal ones twice.
    for (int i = 0; i < 101; ++i)
        window.AddUrlToHistory(("u" + std::to_string(i)).c_str());
    ASSERT_EQ(window.GetUrlHistory().size(), 100u);
    EXPECT_STREQ(window.GetUrlHistory().front().getString(), "u1");
    window.AddUrlToHistory("u100");
    EXPECT_STREQ(window.GetUrlHistory()[98].getString(), "u100");
    EXPECT_STREQ(window.GetUrlHistory()[99].getString(), "u100");
    CloseFrame(frame);
}

TEST_F(COrvaneLinks, AnAnchorTriesItsNextUrlWhenAWorldCannotBeRead)
{
    COrvane& window = Open(AppTestWorld("fallback.wrl"));
    const wxSize size = window.GetClientSize();
    for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
        wxMouseEvent event(type);
        event.m_x = size.x / 2;
        event.m_y = size.y / 2;
        event.m_leftDown = type == wxEVT_LEFT_DOWN;
        window.GetEventHandler()->ProcessEvent(event);
    }
    // missing.wrl cannot be read: other.wrl, the next in the list, is opened.
    ASSERT_TRUE(RunEventsUntil([&] { return !window.HasPendingLink(); }));
    EXPECT_EQ(LastHistoryEntry(window), AppTestWorld("other.wrl"));
    EXPECT_EQ(StatusText(*frame), wxString("Url ") + AppTestWorld("other.wrl"));

    // When no entry can be read the link fails with the last one's reason, the world stays.
    SnScene* shown = window.GetPlayer()->getWorld();
    const std::string base = AppTestWorld("");
    SnMFUrl none;
    Fill(none, {"missing.wrl", "gone.wrl"});
    EXPECT_FALSE(window.loadURLfromFields(nullptr, &none, nullptr, base.c_str()));
    EXPECT_EQ(window.GetPlayer()->getWorld(), shown);
    EXPECT_TRUE(StatusText(*frame).StartsWith(
        wxString::Format("Had error loading \"%s\": ", AppTestWorld("gone.wrl"))))
        << StatusText(*frame);
    CloseFrame(frame);
}
