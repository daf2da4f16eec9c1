// Inline worlds read by the loader's workers while this thread draws, picks and files the world
// in a loop, as the window does while the mouse moves: the workers read into worlds no walk
// reaches, and this thread takes them in. Run under ThreadSanitizer and AddressSanitizer, a
// worker touching a node that a walk reads shows up here.

#include <chrono>
#include <fstream>
#include <string>
#include <utility>

#include "nodes/grouping/SnTransform.h"
#include "player/GPlayer.h"
#include "player/SnInline.h"
#include "player/SnSceneInfo.h"
#include "scenegraph/SnMetadata.h"
#include "support/OffscreenPlayer.h"

namespace {

class InlineBackgroundLoad : public ManualClockPlayerTest {
protected:
    // The XML world is large enough that, read into the shown Inline, its list of children
    // grew under a pick that read it (a use-after-free under AddressSanitizer).
    static constexpr int kClassicTransforms = 5000;
    static constexpr int kXmlTransforms = 20000;

    void Write(const std::string& name, const std::string& text)
    {
        std::ofstream(dir + "/" + name) << text;
    }
    // A large world in the classic encoding: DEF names, a PROTO and its instance, routes that
    // move the first Transform, and a nested X3D XML world at its end.
    void WriteClassic()
    {
        std::string text = "#VRML V2.0 utf8\n"
                           "PROTO Cube [] { Shape { geometry Box { } } }\n"
                           "DEF T0 Transform { children Shape { geometry Box { } } }\n";
        for (int i = 1; i < kClassicTransforms; ++i)
            text += "Transform { translation " + std::to_string(i) +
                " 0 0 children Shape { geometry Box { } } }\n";
        text += "Cube { }\n"
                "DEF CLOCK TimeSensor { loop TRUE }\n"
                "DEF MOVE PositionInterpolator { key [ 0 1 ] keyValue [ 0 0 0 0 10 0 ] }\n"
                "ROUTE CLOCK.fraction_changed TO MOVE.set_fraction\n"
                "ROUTE MOVE.value_changed TO T0.set_translation\n"
                "Inline { url \"middle.x3d\" }\n";
        Write("big.wrl", text);
    }
    // The same in X3D XML, with a nested world in the X3D classic encoding.
    void WriteXml()
    {
        std::string text = "<?xml version='1.0' encoding='UTF-8'?>\n"
                           "<X3D profile='Immersive' version='3.0'><Scene>\n"
                           "<ProtoDeclare name='Cube'><ProtoBody><Shape><Box/></Shape></ProtoBody>"
                           "</ProtoDeclare>\n"
                           "<Transform DEF='T0'><Shape><Box/></Shape></Transform>\n";
        for (int i = 1; i < kXmlTransforms; ++i)
            text += "<Transform translation='" + std::to_string(i) +
                " 0 0'><Shape><Box/></Shape></Transform>\n";
        text += "<ProtoInstance name='Cube'/>\n"
                "<TimeSensor DEF='CLOCK' loop='true'/>\n"
                "<PositionInterpolator DEF='MOVE' key='0 1' keyValue='0 0 0 0 10 0'/>\n"
                "<ROUTE fromNode='CLOCK' fromField='fraction_changed' toNode='MOVE' "
                "toField='set_fraction'/>\n"
                "<ROUTE fromNode='MOVE' fromField='value_changed' toNode='T0' "
                "toField='set_translation'/>\n"
                "<Inline url='\"small.x3dv\"'/>\n"
                "</Scene></X3D>\n";
        Write("big.x3d", text);
    }
    void WriteWorlds()
    {
        WriteClassic();
        WriteXml();
        Write("middle.x3d",
              "<?xml version='1.0' encoding='UTF-8'?>\n"
              "<X3D profile='Immersive' version='3.0'><Scene>\n"
              "<Group DEF='MIDDLE'><Inline url='\"leaf.wrl\"'/></Group>\n"
              "</Scene></X3D>\n");
        Write("leaf.wrl", "#VRML V2.0 utf8\nDEF LEAF Shape { geometry Cone { } }\n");
        Write("small.x3dv",
              "#X3D V3.0 utf8\nPROFILE Immersive\nMETA \"title\" \"small\"\n"
              "DEF SMALL Transform { children Shape { geometry Sphere { } } }\n");
        Write("world.wrl",
              "#VRML V2.0 utf8\n"
              "Transform { translation 0 0 -30 children [\n"
              "  DEF CLASSIC Inline { url \"big.wrl\" }\n"
              "  DEF XML Inline { url \"big.x3d\" }\n"
              "  Shape { geometry Box { } }\n"
              "] }\n");
    }

    // One pass of the window's loop: the tick (which collects finished files), a frame, and
    // the pointer moving over the window.
    void Pass(int i)
    {
        clock.now += 1.0 / 60;
        player->OnIdle();
        player->DrawScene(rect, GPlayer::kDrawNoSwap);
        const float x = float(i % 16) / 16;
        player->CheckForSensors(x, 1 - x, 0, 1, false);
    }

    // The Inlines below node whose worlds are in place, nested ones included.
    static int LoadedInlines(SnNode* node)
    {
        auto* group = dynamic_cast<SnGroup*>(node);
        if (!group)
            return 0;
        int loaded = 0;
        if (auto* inline_ = dynamic_cast<SnInline*>(node)) {
            if (!inline_->IsLoaded())
                return 0;
            loaded = 1;
        }
        for (int i = 0; i < group->children.getNum(); ++i)
            loaded += LoadedInlines(group->children.get1(i));
        return loaded;
    }
    SnInline* Named(const char* name)
    {
        return dynamic_cast<SnInline*>(player->getWorld()->getNode(GName(name)));
    }
};

}  // namespace

TEST_F(InlineBackgroundLoad, NestedWorldsArriveWhileTheGuiThreadDrawsAndPicks)
{
    ASSERT_TRUE(player->LoadsInBackground());
    WriteWorlds();
    ASSERT_EQ(0, player->LoadUrl((dir + "/world.wrl").c_str()));

    // Five Inlines: the two large worlds, each with a nested one, and a third level below the
    // classic one. Bounded only against a hang.
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    int passes = 0;
    while (LoadedInlines(player->getWorld()) < 5 && std::chrono::steady_clock::now() < end)
        Pass(passes++);
    ASSERT_EQ(5, LoadedInlines(player->getWorld())) << "after " << passes << " passes";
    // A tick or two for the worlds' clocks to run their routes.
    for (int i = 0; i < 3; ++i)
        Pass(passes++);

    for (auto [name, transforms] :
         {std::pair {"CLASSIC", kClassicTransforms}, std::pair {"XML", kXmlTransforms}}) {
        SCOPED_TRACE(name);
        SnInline* world = Named(name);
        ASSERT_NE(nullptr, world);
        EXPECT_TRUE(world->isLoaded.getValue());
        ASSERT_EQ(transforms + 4, world->children.getNum());
        // Names, declarations and routes came with the nodes, and the routes run.
        EXPECT_EQ(nullptr, player->getWorld()->getNode(GName("T0")));
        auto* first = dynamic_cast<SnTransform*>(world->getNode(GName("T0")));
        ASSERT_NE(nullptr, first);
        EXPECT_NE(nullptr, world->getNode(GName("CLOCK")));
        EXPECT_EQ(1, world->protos.getNum());
        EXPECT_EQ(2, world->routes.getNum());
        EXPECT_GT(first->translation.getValue().y, 0.0f);
        auto* nested = dynamic_cast<SnInline*>(world->children.get1(transforms + 3));
        ASSERT_NE(nullptr, nested);
        EXPECT_TRUE(nested->isLoaded.getValue());
    }

    auto* small = dynamic_cast<SnInline*>(Named("XML")->children.get1(kXmlTransforms + 3));
    ASSERT_NE(nullptr, small);
    EXPECT_NE(nullptr, small->getNode(GName("SMALL")));
    EXPECT_EQ("Immersive", std::string(small->profile.getValue().getString()));
    auto* meta = dynamic_cast<SnMetadataSet*>(small->metadata.getValue());
    ASSERT_NE(nullptr, meta);
    EXPECT_EQ(1, meta->value.getNum());

    auto* middle = dynamic_cast<SnInline*>(Named("CLASSIC")->children.get1(kClassicTransforms + 3));
    ASSERT_NE(nullptr, middle);
    auto* group = dynamic_cast<SnGroup*>(middle->getNode(GName("MIDDLE")));
    ASSERT_NE(nullptr, group);
    auto* leaf = dynamic_cast<SnInline*>(group->children.get1(0));
    ASSERT_NE(nullptr, leaf);
    EXPECT_NE(nullptr, leaf->getNode(GName("LEAF")));

    // Every Inline was filed with the player on this thread.
    SnSceneInfo* info = player->GetSceneInfo();
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(5, info->inlines.getNum());
}
