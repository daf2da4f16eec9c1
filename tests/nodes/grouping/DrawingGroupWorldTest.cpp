// Groups that change what a frame shows, drawn by a player on a 64×64 offscreen device:
// OrderedGroup over coplanar quads, OccluderGroup hiding what lies behind, a DrawGroup's
// operation reaching later siblings, occlusion queries of declared boxes, and the base URL an
// Anchor records.

#include <gtest/gtest.h>

#include <string>

#include "nodes/grouping/SnAnchor.h"
#include "nodes/grouping/SnDrawGroup.h"
#include "player/SnScene.h"
#include "render/GglRenderState.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldRegistration.h"
#include "support/OffscreenPlayer.h"

namespace {

// A square of half size `half` at depth z, unlit in `colour`.
std::string Square(const char* colour, float half = 1, float z = 0)
{
    const std::string h = std::to_string(half), d = std::to_string(z);
    return std::string("Shape { appearance Appearance { material Material { diffuseColor 0 0 0 "
                       "emissiveColor ") +
        colour + " } } geometry IndexedFaceSet { coord Coordinate { point [ -" + h + " -" + h +
        " " + d + ", " + h + " -" + h + " " + d + ", " + h + " " + h + " " + d + ", -" + h + " " +
        h + " " + d + " ] } coordIndex [ 0 1 2 3 -1 ] } }\n";
}

const char* kHeader = "#VRML V2.0 utf8\nViewpoint { position 0 0 3 }\n"
                      "NavigationInfo { headlight FALSE }\n";

// Keeps only the red channel for what follows, as a DrawOp of the world would.
class RedOnly : public SnNode {
    SN_NODE_DECLARE(RedOnly);

public:
    RedOnly() { SnFieldRegistration r(this, fieldData, &termClass, firstInstance); }

    using SnNode::Do;
    int Do(GglRenderTraversal& t) override
    {
        if (t.restoreRenderOps)
            t.PushRenderOp(GROP_COLORWRITEMASK);
        t.SetRenderOp(GROP_COLORWRITEMASK, 1);
        return 1;
    }
};

SN_NODE_IMPLEMENT(RedOnly, SnNode)

class DrawingGroupWorld : public OffscreenPlayerTest {
protected:
    std::string Centre() { return Text(Pixel(32, 32)); }
};

}  // namespace

TEST_F(DrawingGroupWorld, OrderedGroupLetsTheLastDrawnCoplanarChildShow)
{
    struct Case {
        const char* group;
        const char* seen;
    };
    // Red, green and blue squares in one plane.
    const Case cases[] = {
        {"Group {", "255 0 0"},                         // the first drawn wins the depth test
        {"OrderedGroup { order [ 0 1 2 ]", "0 0 255"},  // drawn red, green, blue
        {"OrderedGroup { order [ 2 1 0 ]", "255 0 0"},  // drawn blue, green, red
        {"OrderedGroup { order [ 1 0 ]", "0 0 255"},    // green, red, then blue unkeyed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        Show((std::string(kHeader) + c.group + " children [\n" + Square("1 0 0") + Square("0 1 0") +
              Square("0 0 1") + "] }\n")
                 .c_str());
        EXPECT_EQ(Centre(), c.seen);
    }
}

TEST_F(DrawingGroupWorld, OccluderGroupHidesWhatLiesBehindAndLeavesTheBackground)
{
    Show((std::string(kHeader) + "OccluderGroup { children [ OccluderGroup { children [ " +
          Square("1 1 1", 0.5f, 1) + " ] } " + Square("1 1 1", 0.2f, 1) + " ] }\n" +
          Square("1 0 0", 1.5f, -1))
             .c_str());
    EXPECT_EQ(Centre(), "0 0 0");              // hidden by the occluder, which shows nothing
    EXPECT_EQ(Text(Pixel(32, 6)), "255 0 0");  // beside it the red square shows
    EXPECT_EQ(Text(Pixel(0, 0)), "0 0 0");
}

TEST_F(DrawingGroupWorld, DrawGroupOperationStaysInForceForLaterSiblingsWithoutRestoreOp)
{
    Load((std::string(kHeader) + "DEF D DrawGroup { children [ " + Square("1 1 1", 0.5f) +
          " ] }\n" + Square("1 1 1", 2, -1))
             .c_str());
    ASSERT_FALSE(HasFatalFailure());
    auto* draw = static_cast<SnDrawGroup*>(player->getWorld()->getNode(GName("D")));
    ASSERT_NE(draw, nullptr);
    auto* op = new RedOnly;
    draw->drawOp.append(op);
    player->renderState->SetBackgroundColor(RGBAColor(0, 0, 0, 1));
    ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    EXPECT_EQ(Centre(), "255 0 0");
    EXPECT_EQ(Text(Pixel(32, 6)), "255 0 0");  // the later sibling too
    player->renderState->SetRenderOp(GROP_COLORWRITEMASK, 15);
}

// Wire frame, fog and a red-only colour mask set by a DrawOp end with a restoring DrawGroup: the
// square after it is drawn whole and white, in this frame and the later ones. Without restoreOp
// they stay in force after the group.
TEST_F(DrawingGroupWorld, ARestoringDrawGroupGivesBackFillModeFogAndColourMask)
{
    for (bool restore : {true, false}) {
        SCOPED_TRACE(restore ? "restoreOp TRUE" : "restoreOp FALSE");
        Show((std::string(kHeader) +
              "Transform { translation 0.4 0.3 0 rotation 0 0 1 0.3 scale 0.9 0.9 0.9 children [ "
              "DrawGroup { restoreOp " +
              (restore ? "TRUE" : "FALSE") +
              " drawOp DrawOp { op [ 27 2 29 1 50 1 ] } children [ " + Square("0 1 0", 0.3f) +
              " ] }\n" + Square("1 1 1", 0.9f, -0.5f) + "] }\n")
                 .c_str(),
             3);
        for (int frame = 0; frame < 2; ++frame) {
            // The group's own square is drawn as a frame of lines, in red only.
            EXPECT_NE(Text(Pixel(42, 40)), "0 255 0");
            // Beside it, the square after the group.
            EXPECT_EQ(Text(Pixel(29, 40)) == "255 255 255", restore) << Text(Pixel(29, 40));
            ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
        }
        auto* gl = static_cast<GglRenderState*>(player->renderState);
        EXPECT_EQ(gl->fillMode == GFILL_SOLID, restore);
        EXPECT_EQ(gl->fogOn, !restore);
        EXPECT_EQ(gl->colorWriteMask == 15u, restore);
    }
    player->renderState->SetRenderOp(GROP_COLORWRITEMASK, 15);
    player->renderState->SetRenderOp(GROP_FILLMODE, GFILL_SOLID);
    player->renderState->SetRenderOp(GROP_FOG, 0);
}

// What a DrawOp a level or two down saves (in a Transform, a Billboard, a pass's own scene) is
// written back by the restoring DrawGroup around it, in every frame; under an inner group that
// does not restore, the change stays in force after both.
TEST_F(DrawingGroupWorld, ARestoringDrawGroupGivesBackWhatADrawOpDeeperDownChanged)
{
    const std::string op = "DrawOp { op [ 27 2 29 1 50 1 ] }";
    struct Case {
        const char* name;
        std::string inside;
        bool restored;
    };
    const Case cases[] = {
        {"in a Transform",
         "Transform { translation 0.1 0 0 children [ " + op + " " + Square("0 1 0", 0.3f) + " ] }",
         true},
        {"two Transforms down",
         "Transform { translation 0.1 0 0 children Transform { scale 1.1 1.1 1.1 children [ " + op +
             " " + Square("0 1 0", 0.3f) + " ] } }",
         true},
        {"in a Billboard", "Billboard { children [ " + op + " " + Square("0 1 0", 0.3f) + " ] }",
         true},
        {"in a pass's own scene",
         "GroupRenderToTexture { outputTexture CompositeTexture3D { pixelWidth 16 pixelHeight 16 "
         "} children [ " +
             op + " " + Square("0 1 0", 0.3f) + " ] }",
         true},
        {"under a group that does not restore",
         "DrawGroup { children Transform { children [ " + op + " " + Square("0 1 0", 0.3f) +
             " ] } }",
         false},
    };
    auto* gl = static_cast<GglRenderState*>(player->renderState);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Show((std::string(kHeader) +
              "Transform { translation 0.4 0.3 0 rotation 0 0 1 0.3 scale 0.9 0.9 0.9 children [ "
              "DrawGroup { restoreOp TRUE children [ " +
              c.inside + " ] }\n" + Square("1 1 1", 0.9f, -0.5f) + "] }\n")
                 .c_str());
        for (int frame = 0; frame < 3; ++frame) {
            SCOPED_TRACE(frame);
            // The square after the group, beside the group's own.
            EXPECT_EQ(Text(Pixel(29, 40)) == "255 255 255", c.restored) << Text(Pixel(29, 40));
            EXPECT_EQ(gl->fillMode == GFILL_SOLID, c.restored);
            EXPECT_EQ(gl->fogOn, !c.restored);
            EXPECT_EQ(gl->colorWriteMask == 15u, c.restored);
            ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
        }
        player->renderState->SetRenderOp(GROP_COLORWRITEMASK, 15);
        player->renderState->SetRenderOp(GROP_FILLMODE, GFILL_SOLID);
        player->renderState->SetRenderOp(GROP_FOG, 0);
    }
}

TEST_F(DrawingGroupWorld, ABoxBehindABigQuadIsCulledByTheOcclusionQuery)
{
    ASSERT_TRUE(player->SetOption("occlusionCulling", "TRUE"));
    if (!player->renderState->hasOcclusionQueries)
        GTEST_SKIP() << "the device has no occlusion queries";
    struct Case {
        float z;  // of the red square in the group
        bool hidden;
    };
    for (const Case c : {Case {-2, true}, Case {1, false}}) {
        SCOPED_TRACE(c.z);
        const uint32_t checks = GglRenderTraversal::occlusionChecks;
        const uint32_t hidden = GglRenderTraversal::occlusionChecksSucceeded;
        Show((std::string(kHeader) + Square("0 0 1", 3, 0) + "Group { bboxCenter 0 0 " +
              std::to_string(c.z) + " bboxSize 1 1 0.1 children [ " + Square("1 0 0", 0.5f, c.z) +
              " ] }\n")
                 .c_str());
        EXPECT_GT(GglRenderTraversal::occlusionChecks, checks);
        EXPECT_EQ(GglRenderTraversal::occlusionChecksSucceeded > hidden, c.hidden);
        EXPECT_EQ(Centre(), c.hidden ? "0 0 255" : "255 0 0");
    }
}

TEST_F(DrawingGroupWorld, AnAnchorRecordsTheUrlOfItsWorldAndIsHandedToTheHost)
{
    Show((std::string(kHeader) + "DEF A Anchor { url \"next.wrl\" children [ " + Square("1 0 0") +
          " ] }\n")
             .c_str());
    auto* anchor = static_cast<SnAnchor*>(player->getWorld()->getNode(GName("A")));
    ASSERT_NE(anchor, nullptr);
    ASSERT_TRUE(anchor->hasBaseUrl());
    EXPECT_EQ(std::string(anchor->getBaseUrl().getString()), dir + "/");  // the world's folder
    EXPECT_EQ(Centre(), "255 0 0");                                       // drawn as a Group

    // Following the link is the host window's: the player only hands the Anchor over.
    player->ExecuteAnchorNode(anchor);
    player->ExecuteAnchorNode(player->getWorld());
    ASSERT_EQ(host.anchors.size(), 1u);
    EXPECT_EQ(host.anchors[0], anchor);
}

// A pick or the player's load walk that reaches an Anchor before any frame drew it records the
// world's home URL.
TEST_F(DrawingGroupWorld, AnAnchorPickedOrLoadedBeforeItIsDrawnRecordsTheUrlOfItsWorld)
{
    for (bool pick : {true, false}) {
        Load((std::string(kHeader) + "DEF A Anchor { url \"next.wrl\" children [ " +
              Square("1 0 0") + " ] }\n")
                 .c_str());
        auto* anchor = static_cast<SnAnchor*>(player->getWorld()->getNode(GName("A")));
        ASSERT_NE(anchor, nullptr);
        EXPECT_FALSE(anchor->hasBaseUrl());
        if (pick)
            player->CheckForSensors(0, 0, 0, 1, false);  // the pointer moved over the centre
        else
            player->LoadAllInlines(false);
        ASSERT_TRUE(anchor->hasBaseUrl()) << pick;
        EXPECT_EQ(std::string(anchor->getBaseUrl().getString()), dir + "/") << pick;
    }
}
