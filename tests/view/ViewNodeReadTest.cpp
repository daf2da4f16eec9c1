// Viewing nodes read from VRML97 text keep the values the file gives and the defaults of what
// it leaves out.

#include <gtest/gtest.h>

#include "io/GioTraversal.h"
#include "player/GPlayer.h"
#include "resources/GFileFormat.h"
#include "support/WorldText.h"
#include "view/SnBackground.h"
#include "view/SnFog.h"
#include "view/SnNavigationInfo.h"
#include "view/SnViewpoint.h"
#include "view/SnWorldInfo.h"

#include <string>
#include <vector>

using worldtext::World;

// Reads small worlds from text, finds their nodes by DEF name or by position among the scene's
// children, and compares the fields after a cast to the node's class. The later tests go the other
// way as well: they write a node to a string and search it for what must or must not appear. Casts
// and element counts are asserted before they are used, because a null pointer or a short list
// would otherwise crash the test instead of failing it.
TEST(ViewNodeRead, ValuesFromTheFile)
{
    World w;
    ASSERT_EQ(w.readText(R"(#VRML V2.0 utf8
WorldInfo { title "Test world" info [ "a comment" "options:headlight=false" ] }
DEF Entry Viewpoint {
  position 0 1.6 5 orientation 0 1 0 0.5 fieldOfView 1.2 description "Entry" jump FALSE
}
DEF Side Viewpoint { }
NavigationInfo { type [ "EXAMINE", "ANY" ] avatarSize [ 0.5 ] speed 2.5 headlight FALSE
                 visibilityLimit 100 }
Background {
  skyColor [ 0 0 0.2, 0.1 0.1 0.5, 0.6 0.6 1 ] skyAngle [ 1.2, 1.57 ]
  groundColor [ 0.1 0.1 0 0.4 0.25 0.2 ] groundAngle [ 1.57 ]
  frontUrl "front.png" backUrl [ "back.jpg", "http://example.org/back.png" ]
}
Fog { color 0.5 0.5 0.5 fogType "EXPONENTIAL" visibilityRange 40 }
)"),
              0)
        << w.reporter.all();
    EXPECT_TRUE(w.reporter.errors.empty()) << w.reporter.all();
    // The fixed positions used below depend on this count: WorldInfo is 0, the two viewpoints 1
    // and 2, NavigationInfo 3, Background 4 and Fog 5.
    ASSERT_EQ(w.scene->children.getNum(), 6);

    auto* info = dynamic_cast<SnWorldInfo*>(w.scene->children.get1(0));
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->title.getValue().getString(), "Test world");
    ASSERT_EQ(info->info_.getNum(), 2);
    EXPECT_STREQ(info->info_[1].getString(), "options:headlight=false");

    auto* entry = dynamic_cast<SnViewpoint*>(w.def("Entry"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->position.getValue(), Point3<float>(0, 1.6f, 5));
    EXPECT_EQ(entry->orientation.getValue(), Rotation(0, 1, 0, 0.5f));
    EXPECT_FLOAT_EQ(entry->fieldOfView.getValue(), 1.2f);
    EXPECT_STREQ(entry->description.getValue().getString(), "Entry");
    EXPECT_FALSE(entry->jump.getValue());
    EXPECT_TRUE(entry->centerOfRotation.isDefaultValue());
    auto* side = dynamic_cast<SnViewpoint*>(w.def("Side"));
    ASSERT_NE(side, nullptr);
    // Side gives no fields at all, so it must show the defaults, and both checked here differ from
    // what Entry sets. Values must not leak from one node into the next.
    EXPECT_EQ(side->position.getValue(), Point3<float>(0, 0, 10));
    EXPECT_TRUE(side->jump.getValue());

    auto* nav = dynamic_cast<SnNavigationInfo*>(w.scene->children.get1(3));
    ASSERT_NE(nav, nullptr);
    ASSERT_EQ(nav->type.getNum(), 2);
    EXPECT_STREQ(nav->type[0].getString(), "EXAMINE");
    // The single value in the file replaces the whole default list of three numbers; it doesn't
    // just overwrite the first.
    ASSERT_EQ(nav->avatarSize.getNum(), 1);
    EXPECT_FLOAT_EQ(nav->avatarSize[0], 0.5f);
    EXPECT_FLOAT_EQ(nav->speed.getValue(), 2.5f);
    EXPECT_FALSE(nav->headlight.getValue());
    EXPECT_FLOAT_EQ(nav->visibilityLimit.getValue(), 100);
    // Reading a node doesn't bind it.
    EXPECT_FALSE(nav->isBound.getValue());

    auto* background = dynamic_cast<SnBackground*>(w.scene->children.get1(4));
    ASSERT_NE(background, nullptr);
    ASSERT_EQ(background->skyColor.getNum(), 3);
    EXPECT_EQ(background->skyAngle.getNum(), 2);
    // Six numbers without commas between the colours still make two colours, as whitespace and
    // commas separate alike in VRML.
    EXPECT_EQ(background->groundColor.getNum(), 2);
    // frontUrl is written without brackets and becomes a list of one, while the bracketed backUrl
    // keeps both of its entries in order.
    ASSERT_EQ(background->frontUrl.getNum(), 1);
    EXPECT_STREQ(background->frontUrl[0].getString(), "front.png");
    ASSERT_EQ(background->backUrl.getNum(), 2);
    EXPECT_STREQ(background->backUrl[1].getString(), "http://example.org/back.png");
    EXPECT_EQ(background->topUrl.getNum(), 0);
    // The clear colour is the last of the three sky colours, not the first one at the zenith.
    Point3<float> clear;
    background->GetBackgroundColor(clear);
    EXPECT_EQ(clear, Point3<float>(0.6f, 0.6f, 1));

    auto* fog = dynamic_cast<SnFog*>(w.scene->children.get1(5));
    ASSERT_NE(fog, nullptr);
    EXPECT_EQ(fog->color.getValue(), Point3<float>(0.5f, 0.5f, 0.5f));
    EXPECT_STREQ(fog->fogType.getValue().getString(), "EXPONENTIAL");
    EXPECT_FLOAT_EQ(fog->visibilityRange.getValue(), 40);
}

// Written out again, a node keeps what the file gave; its X3D-only fields appear only in X3D.
TEST(ViewNodeRead, WrittenBackWithX3DOnlyFieldsOnlyInX3D)
{
    World w;
    ASSERT_EQ(w.readText("#VRML V2.0 utf8\n"
                         "DEF V Viewpoint { position 1 2 3 centerOfRotation 0 1 0 "
                         "description \"Door\" }\n"),
              0)
        << w.reporter.all();
    SnNode* vp = w.def("V");
    ASSERT_NE(vp, nullptr);
    GString text;
    ASSERT_TRUE(GioTraversal::WriteString(vp, kFormatVrml, nullptr, text));
    // Copied out of text before the same GString is passed to the second write.
    std::string vrml = text.getString();
    EXPECT_NE(vrml.find("Viewpoint"), std::string::npos) << vrml;
    EXPECT_NE(vrml.find("position 1.0000000 2.0000000 3.0000000"), std::string::npos) << vrml;
    EXPECT_NE(vrml.find("\"Door\""), std::string::npos) << vrml;
    // The file gives 0 1 0, which isn't the default, so the field is missing because of the format
    // and not because defaults are left out.
    EXPECT_EQ(vrml.find("centerOfRotation"), std::string::npos) << vrml;
    EXPECT_EQ(vrml.find("fieldOfView"), std::string::npos) << vrml;  // defaults stay out

    ASSERT_TRUE(GioTraversal::WriteString(vp, kFormatX3D, nullptr, text));
    const std::string x3d = text.getString();
    EXPECT_NE(x3d.find("centerOfRotation"), std::string::npos) << x3d;
}

// transitionType is kept and written back in X3D whatever names it holds; applying the node
// leaves the player's viewpoint transitions alone.
TEST(ViewNodeRead, NavigationInfoTransitionTypesAreKeptAndWritten)
{
    // The first case leaves the field out and expects the three default names; the last gives an
    // empty list, which must stay empty and not fall back to them. The third holds an unknown name
    // in the middle, which must keep its place.
    const struct {
        const char* field;  // as the file gives it, empty for the default
        std::vector<std::string> expected;
    } cases[] = {
        {"", {"TELEPORT", "LINEAR", "LINEAR"}},
        {"transitionType [ \"ANIMATE\" ]", {"ANIMATE"}},
        {"transitionType [ \"TELEPORT\" \"LINEAR\" \"unknown\" \"ANIMATE\" ]",
         {"TELEPORT", "LINEAR", "unknown", "ANIMATE"}},
        {"transitionType [ ]", {}},
    };
    for (const auto& c : cases) {
        // A fresh world for each case, since every one defines its node under the same name N.
        World w;
        ASSERT_EQ(w.readText(std::string("#X3D V3.0 utf8\nPROFILE Immersive\n"
                                         "DEF N NavigationInfo { ") +
                             c.field + " }\n"),
                  0)
            << c.field << w.reporter.all();
        auto* nav = dynamic_cast<SnNavigationInfo*>(w.def("N"));
        ASSERT_NE(nav, nullptr) << c.field;
        ASSERT_EQ(nav->transitionType.getNum(), int(c.expected.size())) << c.field;
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(c.expected[i], nav->transitionType[int(i)].getString()) << c.field;

        // The player is reference counted: AddRef takes the test's reference and Release below
        // gives it back. Only non-fatal checks stand between them, so a failed one can't skip the
        // Release.
        auto* player = new GPlayer;
        player->AddRef();
        // Both settings are read before Apply, so the test doesn't depend on what the player's
        // defaults are.
        const bool animation = player->viewpointAnimation;
        const double duration = player->viewpointAnimationDuration;
        EXPECT_EQ(1, nav->Apply(player));
        EXPECT_EQ(animation, player->viewpointAnimation) << c.field;
        EXPECT_EQ(duration, player->viewpointAnimationDuration) << c.field;
        player->Release();

        GString text;
        ASSERT_TRUE(GioTraversal::WriteString(nav, kFormatX3DClassic, nullptr, text));
        const std::string x3dv = text.getString();
        // The default list is skipped, as defaults may be left out of the output. An empty list
        // has no last element, and calling back() on it would be undefined. For the others,
        // finding the last name in quotes shows that the list was written to its end.
        if (*c.field && !c.expected.empty()) {
            EXPECT_NE(x3dv.find("\"" + c.expected.back() + "\""), std::string::npos) << x3dv;
        }
    }
}
