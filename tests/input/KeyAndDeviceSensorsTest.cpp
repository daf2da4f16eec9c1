// Key, string, mouse and device sensors as the device input handler drives them: what each
// trigger sends, in order, and what it answers.

#include <gtest/gtest.h>

#include "EventLog.h"
#include "base/Ref.h"
#include "input/SnDeviceSensor.h"
#include "input/SnKeySensor.h"
#include "input/SnKeySensorX3D.h"
#include "input/SnMouseSensor.h"
#include "input/SnStringSensor.h"
#include "scenegraph/SnConnectionBase.h"
#include "support/NodeTableCheck.h"

namespace {

// Each test calls a sensor's trigger methods directly and checks two results: the trigger's answer
// and the words an EventLog collected, so the order of sends counts as much as the values. Taking
// the log empties it, so an expectation covers just the sends since the previous take, and a take
// whose result is ignored discards setup output. Held keys, collected text and the last mouse
// position carry over from step to step within a test, so the steps depend on their order.
constexpr int kF5 = 0x74, kF12 = 0x7B, kUp = 0x26, kA = 'A', kShift = 16;

// Sets eventsProcessed TRUE whenever the watched field sends, as a world's script would.
class ConsumeOn : public SnConnectionBase {
public:
    explicit ConsumeOn(SnSFBool& processed) : target(processed) { }
    int OnTrigger(SnField*) override
    {
        // The field sends from inside the trigger, so the flag is already set when the trigger
        // works out its answer.
        target.setValue(true);
        return 0;
    }
    using SnConnectionBase::OnTrigger;

private:
    // Refers to a field of the very sensor whose other field owns this connection, so the sensor
    // has to be alive whenever OnTrigger runs.
    SnSFBool& target;
};

class KeyAndDeviceSensors : public nodetable::FactoriesTest { };

}  // namespace

TEST_F(KeyAndDeviceSensors, KeySensorCodesModifiersAndCharacters)
{
    Ref<SnKeySensor> k = new SnKeySensor;
    EventLog log;
    log.watch(k,
              {"isActive", "keyPress", "keyRelease", "actionKeyPress", "actionKeyRelease",
               "shiftKey_changed", "character"});

    // Function keys map as one run: 0x7B is seven above 0x74, and 1019 is seven above 1012.
    // Letters keep their own code.
    EXPECT_EQ(k->MapKey(kF5), 1012);
    EXPECT_EQ(k->MapKey(kF12), 1019);
    EXPECT_EQ(k->MapKey(kUp), 1004);
    EXPECT_EQ(k->MapKey(kA), kA);

    // This sensor's triggers take the mapped code, so F5 goes through MapKey first. isActive
    // brackets the key: it is sent before the press and after the release.
    EXPECT_FALSE(k->triggerKeyDown(k->MapKey(kF5), 0));
    EXPECT_EQ(log.take(), "isActive=TRUE actionKeyPress=1012");
    EXPECT_FALSE(k->triggerKeyUp(k->MapKey(kF5), 0));
    EXPECT_EQ(log.take(), "actionKeyRelease=1012 isActive=FALSE");
    // The press field is back at 0 without a send, since the log watches it and showed no such
    // word.
    EXPECT_EQ(k->actionKeyPress.getValue(), 0);

    // Shift held with auto-repeat: the output once, then key presses.
    k->triggerKeyDown(kShift, 0);
    k->triggerKeyDown(kShift, 0);
    EXPECT_EQ(log.take(), "isActive=TRUE shiftKey_changed=TRUE isActive=TRUE keyPress=16");
    // The key press carries the code 65, while the character comes from triggerChar alone.
    // Releasing shift then ends the activity although A was never released, and it sends no
    // keyRelease=16.
    k->triggerKeyDown(kA, 0);
    k->triggerChar('A', 0);
    k->triggerKeyUp(kShift, 0);
    EXPECT_EQ(log.take(),
              "isActive=TRUE keyPress=65 character=A shiftKey_changed=FALSE "
              "isActive=FALSE");

    // A route that sets eventsProcessed consumes the key; a disabled sensor sends nothing.
    k->actionKeyPress.addConnection(new ConsumeOn(k->eventsProcessed), false);
    // The consumer hangs on actionKeyPress alone: Up goes out there as 1004 and is consumed,
    // whereas A goes out through keyPress and is not.
    EXPECT_TRUE(k->triggerKeyDown(k->MapKey(kUp), 0));
    EXPECT_FALSE(k->triggerKeyDown(kA, 0)) << "each trigger clears eventsProcessed first";
    log.take();
    // Switching off happens after the take, so the empty log at the end also shows that this
    // sensor sends no isActive=FALSE when disabled.
    k->enabled.setValue(false);
    EXPECT_FALSE(k->triggerKeyDown(kA, 0));
    EXPECT_FALSE(k->triggerChar('a', 0));
    EXPECT_EQ(log.take(), "");
}

TEST_F(KeyAndDeviceSensors, X3DKeySensorNumbersActionKeysAndReportsCharacters)
{
    Ref<SnKeySensorX3D> k = new SnKeySensorX3D;
    EventLog log;
    log.watch(
        k,
        {"isActive", "keyPress", "keyRelease", "actionKeyPress", "actionKeyRelease", "shiftKey"});
    EXPECT_EQ(k->MapKey(kF5), kF5) << "X3D sensors get the virtual-key code itself";

    // The raw code goes in and the sensor numbers action keys itself, F5 as 5 and Up as 17. Here
    // isActive follows the key instead of preceding it.
    k->triggerKeyDown(kF5, 0);
    k->triggerKeyDown(kUp, 0);
    EXPECT_EQ(log.take(), "actionKeyPress=5 isActive=TRUE actionKeyPress=17 isActive=TRUE");
    // A character key sends only isActive on the way down; its keyPress waits for triggerChar,
    // which knows the typed character. The release has just the key code, hence "a" pressed but
    // "A" released.
    k->triggerKeyDown(kA, 0);
    EXPECT_EQ(log.take(), "isActive=TRUE");
    k->triggerChar('a', 0);
    k->triggerKeyUp(kA, 0);
    EXPECT_EQ(log.take(), "keyPress=a keyRelease=A isActive=FALSE");

    k->triggerKeyDown(kShift, 0);
    k->triggerKeyDown(kShift, 0);
    EXPECT_EQ(log.take(), "shiftKey=TRUE isActive=TRUE isActive=TRUE");

    // A focus loss passes 0xFFFFFFFF, which ends the activity as action key -1.
    k->triggerKeyUp(int(0xFFFFFFFF), 0);
    EXPECT_EQ(log.take(), "actionKeyRelease=-1 isActive=FALSE");

    k->triggerKeyDown(kA, 0);
    log.take();
    // With A still held, disabling ends the activity at once, without waiting for a release.
    k->enabled.setValue(false);
    EXPECT_EQ(log.take(), "isActive=FALSE");
}

TEST_F(KeyAndDeviceSensors, StringSensorCollectsUntilEnter)
{
    Ref<SnStringSensor> s = new SnStringSensor;
    EventLog log;
    log.watch(s, {"isActive", "enteredText", "finalText"});
    // 8 is backspace and 13 is Enter. The text grows a, ab, shrinks to a, then becomes ac; Enter
    // is not appended but sends the final text and ends the activity.
    for (int c : {int('a'), int('b'), 8, int('c'), 13})
        EXPECT_TRUE(s->triggerChar(uint8_t(c), 0));
    EXPECT_EQ(log.take(),
              "isActive=TRUE enteredText=a enteredText=ab enteredText=a "
              "enteredText=ac finalText=ac isActive=FALSE");
    EXPECT_TRUE(s->triggerChar(8, 0)) << "a backspace on nothing is still consumed";
    EXPECT_EQ(log.take(), "isActive=TRUE");
    EXPECT_FALSE(s->triggerKeyDown(kA, 0)) << "key presses are never consumed";

    // Without deletion a backspace is collected like any other character, so the text becomes x
    // followed by the backspace itself.
    s->deletionAllowed.setValue(false);
    s->triggerChar('x', 0);
    s->triggerChar(8, 0);
    EXPECT_EQ(s->enteredText.getValue(), GString("x\b"));
}

TEST_F(KeyAndDeviceSensors, MouseSensorButtonsMovesAndCentring)
{
    Ref<SnMouseSensor> m = new SnMouseSensor;
    EventLog log;
    log.watch(m, {"lButton", "rButton", "position", "client", "positionDelta", "mouseWheel"});
    const Point3<float> pixel(30, 40, 0);

    // The first point is sent as client and the second as position; button 2 is the right one.
    EXPECT_FALSE(m->triggerMouseDown(2, pixel, Point3<float>(0.5f, 0.25f, 0), 0));
    EXPECT_EQ(log.take(), "rButton=TRUE position=0.5 0.25 client=30 40");
    m->triggerMouseUp(2, Point3<float>(0, 40, 0), Point3<float>(-1, 0, 0), 0);
    EXPECT_EQ(log.take(), "rButton=FALSE") << "a release at pixel x 0 keeps the position";

    // Gives the next move a known starting point: the delta is 0.5 - 0.2 = 0.3 across and -0.3 -
    // 0.1 = -0.4 down, compared with a tolerance because float subtraction rounds.
    m->triggerMouseMove(pixel, Point3<float>(0.2f, 0.1f, 0), 0);
    log.take();
    m->triggerMouseMove(pixel, Point3<float>(0.5f, -0.3f, 0), 0);
    const Point2d<float> d = m->positionDelta.getValue();
    EXPECT_NEAR(d.x, 0.3f, 1e-6f);
    EXPECT_NEAR(d.y, -0.4f, 1e-6f);
    log.take();

    m->triggerMouseWheel(-120, pixel, pixel, 0);
    EXPECT_EQ(log.take(), "mouseWheel=-120");

    // Centring: switching on sends zero delta and position and skips the next move.
    m->centerMousePos.setValue(true);
    EXPECT_EQ(log.take(), "positionDelta=0 0 position=0 0");
    EXPECT_FALSE(m->triggerMouseMove(pixel, Point3<float>(0.1f, 0.1f, 0), 0));
    EXPECT_EQ(log.take(), "");
    // Centring put the last position at 0 0, so the delta equals the new position.
    m->triggerMouseMove(pixel, Point3<float>(0.1f, 0.2f, 0), 0);
    EXPECT_EQ(log.take(), "positionDelta=0.1 0.2 position=0.1 0.2 client=30 40");
    EXPECT_FALSE(m->triggerMouseMove(pixel, Point3<float>(0.1f, 0.2f, 0), 0))
        << "a move with a delta skips the next";

    m->enabled.setValue(false);
    EXPECT_FALSE(m->triggerMouseDown(1, pixel, pixel, 0));
    EXPECT_EQ(log.take(), "");
}

TEST_F(KeyAndDeviceSensors, DeviceSensorEventWords)
{
    // Words may be separated by a comma, a blank or both, and matching is case-sensitive, so
    // MouseDown adds no bit. Masks are the union of the words' bits: mousedown 0x01 and keydown
    // 0x20 give 0x21.
    struct {
        const char* words;
        uint32_t mask;
    } cases[] = {
        {"mousedown,keydown", 0x21},
        {"mousedown keydown", 0x21},
        {"mousedown , keydown", 0x21},
        {"mouse", 0x8081f},
        {"click", 0x100},
        {"none", 0},
        {"", 0},
        {"MouseDown", 0},
        {"all", 0xbfffffff},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SnDeviceSensor::parseEventMask(c.words), c.mask) << c.words;

    // The mask follows eventType however it was stored.
    Ref<SnDeviceSensor> s = new SnDeviceSensor;
    EXPECT_EQ(s->eventMask(), 0u);
    s->eventType.set("keyup");
    EXPECT_EQ(s->eventMask(), 0x40u);
    s->eventType.setValue(GString("mousedown mouseup"));
    // The new words replace the old ones: 0x01 and 0x10 are set and the 0x40 of keyup is gone.
    EXPECT_EQ(s->eventMask(), 0x11u);
}

TEST_F(KeyAndDeviceSensors, OwnFactoryMakesThemByName)
{
    nodetable::checkFactoryNames({{"KeySensor", false, true},
                                  {"StringSensor", false, true},
                                  {"DeviceSensor", false, true},
                                  {"MouseSensor", false, true}});
    Ref<SnNode> key = SnDB::OrvaneNodeFactory->createInstance(GName("KeySensor"));
    // Stops the test here on failure, because the next line dereferences the node.
    ASSERT_TRUE(key);
    EXPECT_STREQ(key->ClassName(), "SnKeySensor");
}
