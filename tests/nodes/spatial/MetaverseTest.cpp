// Metaverse tiles: the tile of a viewer position, the tile URLs and their refusal when they
// would leave the prefix's host or folder, and tiles loading from files as the viewer crosses
// tile borders.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "base/GName.h"
#include "nodes/spatial/SnMetaverse.h"
#include "player/SnInline.h"
#include "player/SnScene.h"
#include "support/OffscreenPlayer.h"
#include "view/SnViewpoint.h"

TEST(MetaverseTiles, TileOfAPoint)
{
    SnMetaverse m;
    m.start.setValue(Point3<float>(0, 0, 0));
    m.end.setValue(Point3<float>(100, 10, 100));
    // A tile is the whole part of (point - start) / spacing: 25 / 10 gives 2 and 47 / 10 gives 4.
    // A spacing of 0 turns the y axis off, so its tile number stays 0 and even y = -50, below the
    // start, counts as inside. On the other axes the start belongs to the grid and the end does
    // not: 0 is tile 0, 100 is outside. A point at -0.5 must not be rounded up into tile 0.
    m.spacing.setValue(Point3<float>(10, 0, 10));
    struct Case {
        Point3<float> p;
        bool inside;
        int x, y, z;
    } cases[] = {
        {{25, 3, 47}, true, 2, 0, 4},         {{0, 3, 0}, true, 0, 0, 0},
        {{100, 3, 5}, false, 0, 0, 0},        {{-0.5f, 3, 5}, false, 0, 0, 0},
        {{99.9f, -50, 99.9f}, true, 9, 0, 9},
    };
    for (const Case& c : cases) {
        GTileCoord tile;
        EXPECT_EQ(c.inside, m.computeTileCoord(c.p, tile)) << c.p.x << " " << c.p.z;
        // The tile is compared for points inside only; the test asks nothing of its value after a
        // false result.
        if (c.inside) {
            EXPECT_EQ(c.x, tile.x);
            EXPECT_EQ(c.y, tile.y);
            EXPECT_EQ(c.z, tile.z);
        }
    }
    // A grid far too fine for int tile names: outside, not an overflow.
    m.spacing.setValue(Point3<float>(1e-30f, 0, 1));
    GTileCoord tile;
    // Here 5 / 1e-30 is about 5e30, far beyond the range of int, so the range has to be checked
    // before the conversion.
    EXPECT_FALSE(m.computeTileCoord(Point3<float>(5, 0, 5), tile));
}

TEST(MetaverseTiles, UrlsStayInThePrefixFolder)
{
    SnMetaverse m;
    GTileCoord tile;
    tile.x = 2, tile.y = 0, tile.z = 4;
    // Without a prefix the URL is just the three tile numbers joined by underscores.
    EXPECT_EQ("2_0_4.wrl", m.tileUrl(tile));
    m.urlPrefix.allocValues(1, true);
    m.urlPrefix.set1(0, GString("tiles/"));
    EXPECT_EQ("tiles/2_0_4.wrl", m.tileUrl(tile));

    struct Case {
        const char* prefix;
        bool allowed;
    } cases[] = {
        {"", true},
        {"tiles/", true},
        {"http://example.org/world/tiles/", true},
        {"http://example.org/world/t", true},  // file names starting with t, same folder
        {"//example.org", false},              // the name would extend the host
        {"http://example.org", false},
        {"http://example.org/tiles/?name=", false},
        {"http://example.org/tiles/#", false},
    };
    // The tile name is simply joined to the prefix. After a bare host it becomes part of the host
    // name, and after "?name=" or "#" it lands in the query or fragment, where it no longer names
    // a file in the folder.
    for (const Case& c : cases) {
        m.urlPrefix.set1(0, GString(c.prefix));
        EXPECT_EQ(c.allowed, SnMetaverse::StaysInPrefix(c.prefix, m.tileUrl(tile))) << c.prefix;
    }
}

namespace {

// Worlds whose tiles are small files, each a single glowing box, written under the test's own
// folder. A tile has to be written before the viewer reaches it.
class MetaverseWorld : public OffscreenPlayerTest {
protected:
    void WriteTile(const char* name, const char* colour)
    {
        std::filesystem::create_directories(dir + "/tiles");
        FILE* f = std::fopen((dir + "/tiles/" + name).c_str(), "w");
        ASSERT_NE(nullptr, f);
        std::fprintf(f,
                     "#VRML V2.0 utf8\nShape { appearance Appearance { material Material { "
                     "emissiveColor %s } } geometry Box { size 1 1 1 } }\n",
                     colour);
        std::fclose(f);
    }
    // Moves the viewer at a fixed height of 3 and draws one frame, so the grid has met the new
    // position when this returns. A failed ASSERT in here leaves only this helper, not the calling
    // test.
    void MoveTo(float x, float z)
    {
        auto* v = dynamic_cast<SnViewpoint*>(player->getWorld()->getNode(GName("V")));
        ASSERT_NE(nullptr, v);
        v->position.setValue(Point3<float>(x, 3, z));
        ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    }
    SnMetaverse* Grid()
    {
        return dynamic_cast<SnMetaverse*>(player->getWorld()->getNode(GName("M")));
    }
};

}  // namespace

TEST_F(MetaverseWorld, TilesLoadAsTheViewerCrossesTileBorders)
{
    WriteTile("2_0_4.wrl", "1 0 0");
    WriteTile("3_0_4.wrl", "0 1 0");
    // Loading in the background would leave isLoaded to timing; without it the checks after the
    // next frame are repeatable.
    player->loads.backgroundLoading = false;
    Show("#VRML V2.0 utf8\nDEF V Viewpoint { position 25 3 47 }\n"
         "DEF M Metaverse { start 0 0 0 end 100 10 100 spacing 10 0 10 urlPrefix \"tiles/\" }\n");
    // An ASSERT that fails inside Show() returns only from Show(), so the test has to stop itself.
    ASSERT_FALSE(HasFatalFailure());
    SnMetaverse* m = Grid();
    ASSERT_NE(nullptr, m);
    ASSERT_EQ(1u, m->tiles().size());
    ASSERT_EQ(1, m->children.getNum());
    auto* first = dynamic_cast<SnInline*>(m->children.get1(0));
    ASSERT_NE(nullptr, first);
    EXPECT_STREQ("tiles/2_0_4.wrl", first->url[0].getString());
    // The tile's Inline is already a child after the first frame; another frame is drawn before
    // its load is checked.
    ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    EXPECT_TRUE(first->isLoaded.getValue());

    // 35 / 10 gives tile 3 in x while z stays 4. The earlier tile is kept and the new one is added
    // after it as child 1.
    MoveTo(35, 47);
    ASSERT_EQ(2u, m->tiles().size());
    ASSERT_EQ(2, m->children.getNum());
    auto* second = dynamic_cast<SnInline*>(m->children.get1(1));
    ASSERT_NE(nullptr, second);
    EXPECT_STREQ("tiles/3_0_4.wrl", second->url[0].getString());
    ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    EXPECT_TRUE(second->isLoaded.getValue());

    MoveTo(25, 47);  // back: no new tile
    EXPECT_EQ(2u, m->tiles().size());
    EXPECT_EQ(2, m->children.getNum());
    MoveTo(100, 47);  // outside the grid: nothing added
    EXPECT_EQ(2u, m->tiles().size());
}

TEST_F(MetaverseWorld, ATileUrlLeavingThePrefixHostIsRefused)
{
    Show("#VRML V2.0 utf8\nDEF V Viewpoint { position 5 3 5 }\n"
         "DEF M Metaverse { start 0 0 0 end 100 10 100 spacing 10 0 10 "
         "urlPrefix \"http://127.0.0.1\" }\n");
    ASSERT_FALSE(HasFatalFailure());
    SnMetaverse* m = Grid();
    ASSERT_NE(nullptr, m);
    // The refused tile is still recorded, with a null inlineNode and no child. So tiles() can be
    // longer than children, and code that walks it must expect the null.
    ASSERT_EQ(1u, m->tiles().size());
    EXPECT_EQ(nullptr, m->tiles()[0].inlineNode.get());
    EXPECT_EQ(0, m->children.getNum());
}
