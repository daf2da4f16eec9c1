// A bound node asks its player for a redraw when a field that shows changes; unbound nodes, and
// changes that do not show, ask for none.

#include <gtest/gtest.h>

#include <string>

#include "player/GPlayer.h"
#include "scenegraph/SnDB.h"
#include "scenegraph/SnField.h"
#include "scenegraph/SnNodeFactory.h"
#include "support/HeldPlayer.h"
#include "view/SnBackground.h"
#include "view/SnBackground2D.h"

namespace {

// Gives each test its own player. redrawAfter builds a fresh node on that player for each call, so
// what one case does to its node cannot carry over to the next.
class BindableRedrawTest : public testing::Test {
protected:
    void SetUp() override { player = NewHeldPlayer(); }
    void TearDown() override
    {
        // The player is released while the node factories still exist; they are deleted after it.
        player->Release();
        SnDB::deleteFactories();
    }

    // Makes a node of the type, bound or not, changes one field from text and answers whether
    // a redraw was asked for.
    bool redrawAfter(const char* type, bool bound, const char* field, const char* value)
    {
        SnNode* node = SnDB::OrvaneNodeFactory->createInstance(GName(type));
        EXPECT_NE(node, nullptr) << type;
        if (!node)
            return false;
        node->AddRef();
        node->setBrowser(player);
        // The cast is unchecked, so a type passed with bound true must derive from SnBindableNode.
        if (bound)
            static_cast<SnBindableNode*>(node)->isBound.setValue(true);
        // Cleared after the browser and the binding are set, so that a redraw asked for during
        // setup is not counted as the answer to the field change.
        player->clearRedraw();
        SnField* f = node->getField(field);
        EXPECT_NE(f, nullptr) << type << "." << field;
        // EXPECT_NE does not stop the test, so a missing field must be skipped here; the node is
        // still released below.
        if (f)
            f->set(value);
        // Read before the release, so that nothing the node does while going away can alter the
        // answer.
        const bool asked = player->getRedraw();
        node->Release();
        return asked;
    }

    GPlayer* player = nullptr;
};

}  // namespace

TEST_F(BindableRedrawTest, OnlyVisibleChangesOfTheBoundNode)
{
    // In the isBound rows the node is bound first and the flag cleared, then FALSE unbinds it: the
    // row expects no redraw from the unbinding itself.
    const struct {
        const char* type;
        bool bound;
        const char* field;
        const char* value;
        bool redraw;
    } cases[] = {
        {"Fog", true, "color", "1 0 0", true},
        {"Fog", false, "color", "1 0 0", false},
        {"Fog", true, "isBound", "FALSE", false},
        {"Fog2", true, "visibilityStart", "5", true},
        {"Background", true, "skyColor", "0 0 1", true},
        {"Background", false, "skyColor", "0 0 1", false},
        {"Background", true, "isBound", "FALSE", false},
        {"Background2D", true, "backColor", "1 1 1", true},
        {"Viewpoint", true, "position", "0 0 5", true},
        {"Viewpoint", false, "position", "0 0 5", false},
        {"Viewpoint", true, "description", "Somewhere", false},
        {"Viewpoint", true, "bindTime", "3", false},
        {"ViewVolume", true, "size", "4 4", true},
        {"NavigationInfo", true, "speed", "3", false},  // the player re-applies it instead
    };
    for (const auto& c : cases)
        EXPECT_EQ(redrawAfter(c.type, c.bound, c.field, c.value), c.redraw)
            << c.type << (c.bound ? " bound " : " unbound ") << c.field;
}

TEST_F(BindableRedrawTest, EveryBackgroundChangeMakesTheNextDrawRebuild)
{
    auto* background = new SnBackground;
    background->AddRef();
    // Set by hand in place of a real draw; a change that must force a rebuild has to turn it back
    // to false. It is set again before the groundAngle change, so each change is tested alone.
    background->childrenBuilt = true;
    background->isBound.setValue(true);  // binding alone makes the next draw rebuild
    EXPECT_FALSE(background->childrenBuilt);
    background->childrenBuilt = true;
    background->groundAngle.set("1.57");
    EXPECT_FALSE(background->childrenBuilt);
    background->Release();

    auto* flat = new SnBackground2D;
    flat->AddRef();
    // Unlike SnBackground, a new backColor here must leave the built children alone; the colour is
    // instead picked up through GetBackgroundColor.
    flat->childrenBuilt = true;
    flat->backColor.set("0.2 0.4 0.6");
    EXPECT_TRUE(flat->childrenBuilt);
    Point3<float> clear;
    flat->GetBackgroundColor(clear);
    EXPECT_EQ(clear, Point3<float>(0.2f, 0.4f, 0.6f));
    flat->Release();
}

TEST(BackgroundColor, TheLastSkyColourOrBlack)
{
    auto* background = new SnBackground;
    background->AddRef();
    // Starts white so that a black result shows the call wrote the colour rather than left it
    // untouched.
    Point3<float> clear(1, 1, 1);
    background->GetBackgroundColor(clear);
    EXPECT_EQ(clear, Point3<float>(0, 0, 0));  // the default single black
    background->skyColor.set("0 0 1");
    // With grey appended after blue, the expected 0.5 0.5 0.5 can only come from the last entry,
    // not the first.
    background->skyColor.editValues().Append(Point3<float>(0.5f, 0.5f, 0.5f));
    background->GetBackgroundColor(clear);
    EXPECT_EQ(clear, Point3<float>(0.5f, 0.5f, 0.5f));
    // An empty list has no last entry, and black is expected instead. The colour goes back to
    // white first, since it still holds the grey from the previous call.
    background->skyColor.editValues().Resize(0);
    clear = Point3<float>(1, 1, 1);
    background->GetBackgroundColor(clear);
    EXPECT_EQ(clear, Point3<float>(0, 0, 0));
    background->Release();
}
