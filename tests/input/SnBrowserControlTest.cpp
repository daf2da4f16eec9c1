// The BrowserControl node: its table, the factories that make it, and what terminating it drops.

#include <gtest/gtest.h>

#include "base/Ref.h"
#include "input/SnBrowserControl.h"
#include "support/NodeTableCheck.h"

using namespace nodetable;

namespace {

// Adds nothing to the fixture it derives from; the name of its own groups these tests in the
// report.
class SnBrowserControlTest : public FactoriesTest { };

}  // namespace

TEST_F(SnBrowserControlTest, TableStartsWithMetadataAndOnlyTheOwnFactoryMakesIt)
{
    // Each row gives a field's name and type first and its default as text last, so a default
    // changed in the node has to be changed here too.
    check(SnDB::OrvaneNodeFactory,
          {"BrowserControl",
           &SnBrowserControl::info,
           {{"metadata", "SFNode", E, 0, "NULL"},
            {"focusObject", "SFNode", E, 0, "NULL"},
            {"lockTextureUpdate", "SFBool", E, 0, "FALSE"},
            {"enableMouse", "SFBool", E, 0, "TRUE"},
            {"enableMouseWheel", "SFBool", E, 0, "TRUE"},
            {"enableKeyboard", "SFBool", E, 0, "TRUE"},
            {"createBrowserObject", "SFString", E, 0, ""},
            {"enableStatusText", "SFBool", E, 0, "TRUE"},
            {"isDownloading", "SFBool", O, 0, "FALSE"},
            {"progress", "SFFloat", O, 0, "0"},
            {"statusText", "SFString", O, 0, ""},
            {"browserCreated", "SFNode", O, 0, "NULL"}}});
    checkFactoryNames({{"BrowserControl", false, true}});
}

TEST_F(SnBrowserControlTest, TerminatingDropsTheFocusObjectAndConsumesNoInput)
{
    Ref<SnBrowserControl> control = new SnBrowserControl;
    Ref<SnNode> focus = SnDB::OrvaneNodeFactory->createInstance(GName("Group"));
    // The lines below dereference focus, so a factory that makes no Group has to end the test
    // here.
    ASSERT_TRUE(focus);
    control->focusObject.set(focus, true);
    // Counted after the set, so the field's own reference is included. The local Ref keeps the
    // node alive past Term, which lets the count be read again and show a drop of exactly one.
    const int held = focus->getRefCount();

    // The handlers are called through the interface, the way a caller that knows only
    // IEventHandler reaches them.
    IEventHandler& handler = *control;
    const Point3<float> p;
    EXPECT_EQ(handler.OnButtonDown(IEventHandler::kMouseFlagLeft, IEventHandler::kButtonLeft, p, p,
                                   false),
              0);
    EXPECT_EQ(handler.OnKeyDown(0, 'A'), 0);
    EXPECT_FALSE(handler.IsNavigationConsumer());

    control->Term();
    EXPECT_EQ(control->focusObject.getValue(), nullptr);
    EXPECT_EQ(focus->getRefCount(), held - 1);
}
