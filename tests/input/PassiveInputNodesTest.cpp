// The passive own nodes of the input subsystem: BrowserControl, Event and MenuSensor: their
// tables, the factories that make them, and what terminating BrowserControl drops.

#include <gtest/gtest.h>

#include "base/Ref.h"
#include "input/SnBrowserControl.h"
#include "input/SnEvent.h"
#include "input/SnMenuSensor.h"
#include "scenegraph/SnConnectionBase.h"
#include "support/NodeTableCheck.h"

using namespace nodetable;

namespace {

// Compares the field tables of three nodes with literal rows and follows how a BrowserControl lets
// go of its focus object. The table tests pass a node's info and its expected rows to check, then
// ask for the names with checkFactoryNames. The termination tests build a control directly, give
// it a Group made by the factory, and watch the reference count and the field's notifications
// around Term.
class PassiveInputNodesTest : public FactoriesTest { };

}  // namespace

TEST_F(PassiveInputNodesTest, TableStartsWithMetadataAndOnlyTheOwnFactoryMakesIt)
{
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

TEST_F(PassiveInputNodesTest, TerminatingDropsTheFocusObjectAndConsumesNoInput)
{
    Ref<SnBrowserControl> control = new SnBrowserControl;
    Ref<SnNode> focus = SnDB::OrvaneNodeFactory->createInstance(GName("Group"));
    ASSERT_TRUE(focus);
    control->focusObject.set(focus, true);
    // Counted after the set, so the field's own reference is included. The local Ref keeps the
    // Group alive past Term, which lets the count be read again: a count of 2 here must be 1
    // afterwards.
    const int held = focus->getRefCount();

    // Calls go through the handler interface, the view a dispatcher has of the control. An answer
    // of 0 leaves the event to others.
    IEventHandler& handler = *control;
    const Point3<float> p;
    EXPECT_EQ(handler.OnButtonDown(IEventHandler::kMouseFlagLeft, IEventHandler::kButtonLeft, p, p,
                                   false),
              0);
    EXPECT_EQ(handler.OnKeyDown(0, 'A'), 0);
    EXPECT_FALSE(handler.IsNavigationConsumer());

    // Called by hand while the Ref still holds the control, so its fields can be inspected
    // afterwards.
    control->Term();
    EXPECT_EQ(control->focusObject.getValue(), nullptr);
    EXPECT_EQ(focus->getRefCount(), held - 1);
}

namespace {

// Terminates the node again from inside the notification of its focus field, once.
class TermAgain : public SnConnectionBase {
public:
    explicit TermAgain(SnBrowserControl* c) : control(c) { }
    int OnTrigger(SnField*) override
    {
        // Counted before the nested call, so a second notification would show up as 2. If Term
        // notified each time it ran, the two would call each other without end.
        ++calls;
        control->Term();
        return 0;
    }
    using SnConnectionBase::OnTrigger;

    // A plain pointer, because the control's field owns this connection; a Ref back to the control
    // would form a cycle and keep both alive.
    SnBrowserControl* control;
    int calls = 0;
};

}  // namespace

// What hears the focus field drop may terminate the node again (its world ends): the node's lock
// lets the same thread in, and the field is not notified a second time.
TEST_F(PassiveInputNodesTest, TerminatingAgainFromTheFocusFieldsNotificationReturns)
{
    Ref<SnBrowserControl> control = new SnBrowserControl;
    Ref<SnNode> focus = SnDB::OrvaneNodeFactory->createInstance(GName("Group"));
    ASSERT_TRUE(focus);
    control->focusObject.set(focus, true);
    // Kept only to read the counter. The field owns the connection once it is added, so the test
    // must not delete it and may read it only while the control lives.
    auto* again = new TermAgain(control.get());
    control->focusObject.addConnection(again, false);
    // The outer Term drops the focus object, the field notifies once, and the inner Term returns
    // without a further notification. The connection was added after the set, so that earlier
    // change is not in the count.
    control->Term();
    EXPECT_EQ(again->calls, 1);
    EXPECT_EQ(control->focusObject.getValue(), nullptr);
}

TEST_F(PassiveInputNodesTest, EventAndMenuSensorTablesAndFactories)
{
    // Shared by both tables below, which list it last, whereas BrowserControl's table has it
    // first.
    const Row metadata = {"metadata", "SFNode", E, 0, "NULL"};
    // The rotation row reads as the z axis with an angle of 0, which is no turn at all.
    check(SnDB::OrvaneNodeFactory,
          {"Event",
           &SnEvent::info,
           {{"type", "SFString", O, 0, ""},
            {"cancelBubble", "SFBool", E, 0, "FALSE"},
            {"altKey", "SFBool", O, 0, "FALSE"},
            {"ctrlKey", "SFBool", O, 0, "FALSE"},
            {"shiftKey", "SFBool", O, 0, "FALSE"},
            {"button", "SFInt32", O, 0, "0"},
            {"keyCode", "SFInt32", O, 0, "0"},
            {"character", "SFString", O, 0, ""},
            {"client", "SFVec2f", O, 0, "0 0"},
            {"screen", "SFVec2f", O, 0, "0 0"},
            {"position", "SFVec2f", O, 0, "0 0"},
            {"translation", "SFVec3f", O, 0, "0 0 0"},
            {"rotation", "SFRotation", O, 0, "0 0 1 0"},
            {"target", "SFNode", O, 0, "NULL"},
            {"data", "SFString", O, 0, ""},
            {"dataType", "SFString", O, 0, ""},
            {"returnValue", "SFBool", E, 0, "FALSE"},
            metadata}});
    // The three list fields, choices, descriptions and ghosted, start out empty. Position is a
    // word here, unlike the two-number vector of the same name in Event.
    check(SnDB::OrvaneNodeFactory,
          {"MenuSensor",
           &SnMenuSensor::info,
           {{"enabled", "SFBool", E, 0, "TRUE"},
            {"title", "SFString", E, 0, ""},
            {"choices", "MFInt32", E, 0, "[]"},
            {"descriptions", "MFString", E, 0, "[]"},
            {"position", "SFString", E, 0, "BOTTOM"},
            {"ghosted", "MFBool", E, 0, "[]"},
            {"isActive", "SFBool", O, 0, "FALSE"},
            {"choice", "SFInt32", O, 0, "0"},
            metadata}});
    checkFactoryNames({{"Event", false, true}, {"MenuSensor", false, true}});
}
