// The device input handler through the dispatcher of an offscreen player: string entry while
// single-key commands wait, device sensors with their masks and returnValue, the player's
// eventMask, and the keyboard commands.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>

#include "EventLog.h"
#include "input/CDefaultEventHandler.h"
#include "input/CDeviceHandler.h"
#include "input/GEventHandler.h"
#include "input/SnDeviceSensor.h"
#include "input/SnEvent.h"
#include "input/SnKeySensor.h"
#include "input/SnStringSensor.h"
#include "player/SnScene.h"
#include "render/GCamera.h"
#include "scenegraph/SnConnectionBase.h"
#include "support/OffscreenPlayer.h"
#include "view/CNavigation.h"

namespace {

// Sets an Event node's returnValue FALSE whenever the watched field sends: a listener that
// consumes the event without a script.
class Refuse : public SnConnectionBase {
public:
    explicit Refuse(SnEvent* e) : event(e) { }
    int OnTrigger(SnField*) override
    {
        event->returnValue.setValue(false);
        return 0;
    }
    using SnConnectionBase::OnTrigger;

private:
    SnEvent* event;
};

// Runs an action when the watched field sends.
class OnSend : public SnConnectionBase {
public:
    explicit OnSend(std::function<void()> a) : action(std::move(a)) { }
    int OnTrigger(SnField*) override
    {
        action();
        return 0;
    }
    using SnConnectionBase::OnTrigger;

private:
    std::function<void()> action;
};

// Offered keys ahead of the built-in handlers: runs an action on a key press, consumes nothing.
class KeyAction : public GEventHandler {
public:
    explicit KeyAction(std::function<void()> a) : action(std::move(a)) { }
    int OnKeyDown(uint32_t, int) override
    {
        action();
        return 0;
    }

private:
    std::function<void()> action;
};

constexpr uint32_t kShiftFlag = IEventHandler::kMouseFlagShift;
constexpr int kF8 = 0x77, kC = 'C', kBackspace = 8, kEnter = 13;

class DeviceHandler : public ManualClockPlayerTest {
protected:
    void LoadWalk(const char* nodes)
    {
        const std::string world =
            std::string("#VRML V2.0 utf8\nNavigationInfo { type \"WALK\" }\n") +
            "Viewpoint { position 0 0 10 }\nShape { geometry Box {} }\n" + nodes;
        Load(world.c_str());
        Frame();
        player->navigation->smoothing = false;
        Frame();
    }
    void Frame()
    {
        clock.now += 0.05;
        player->SetTheTime();
        player->DrawScene(rect, 0);
    }
    SnNode* def(const char* name) { return player->getWorld()->getNode(GName(name)); }
    CEventDispatcher& d() { return player->dispatcher; }
    SnEvent* shared() { return d().GetDeviceHandler()->GetEvent(); }
    // Whether an up-arrow press reaches navigation: the eye walks in the next frame.
    bool upArrowWalks(int& answer)
    {
        const Point3<float> start = player->viewCamera->position;
        answer = d().OnKeyDown(0, CDefaultEventHandler::VK_UP);
        Frame();
        d().OnKeyUp(0, CDefaultEventHandler::VK_UP);
        const bool walked = (player->viewCamera->position - start).Length() > 1e-4f;
        Frame();
        return walked;
    }

    EventLog log;
};

}  // namespace

TEST_F(DeviceHandler, TypingIntoAStringSensorHoldsBackSingleKeyCommands)
{
    LoadWalk("DEF Text StringSensor { }\n");
    auto* text = dynamic_cast<SnStringSensor*>(def("Text"));
    ASSERT_TRUE(text);
    log.watch(text, {"enteredText", "finalText", "isActive"});
    CNavigation* nav = player->navigation;

    EXPECT_EQ(1, d().OnChar(0, 'a'));
    EXPECT_EQ(log.take(), "isActive=TRUE enteredText=a");
    // While text is taken: the arrow walks nowhere and F8 shows no coordinates.
    int answer = 0;
    EXPECT_FALSE(upArrowWalks(answer));
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(1, d().OnKeyDown(0, kF8));
    EXPECT_FALSE(nav->displayCoordinates);
    // A shifted command letter still runs.
    const bool collision = nav->collisionDetection;
    d().OnKeyDown(kShiftFlag, kC);
    EXPECT_NE(collision, nav->collisionDetection);
    EXPECT_EQ(host.messages.back(),
              std::string("Collisiondetection is now ") + (nav->collisionDetection ? "On" : "Off"));

    for (int c : {int('b'), kBackspace, int('c'), kEnter})
        d().OnChar(0, uint8_t(c));
    EXPECT_EQ(log.take(),
              "enteredText=ab enteredText=a enteredText=ac finalText=ac isActive=FALSE");

    // Entry ended: the keys are commands and navigation again.
    EXPECT_EQ(1, d().OnKeyDown(0, kF8));
    EXPECT_TRUE(nav->displayCoordinates);
    EXPECT_EQ(host.messages.back(), "Coorddisplay is now On");
    EXPECT_TRUE(upArrowWalks(answer));
}

TEST_F(DeviceHandler, ADeviceSensorHearsItsEventsAndAFalseReturnValueConsumesThem)
{
    LoadWalk("DEF Dev DeviceSensor { eventType \"mousedown, keydown\" }\n");
    auto* dev = dynamic_cast<SnDeviceSensor*>(def("Dev"));
    ASSERT_TRUE(dev);
    EXPECT_EQ(dev->eventMask(), 0x21u);
    log.watch(dev, {"isActive", "event"});

    int answer = 0;
    EXPECT_TRUE(upArrowWalks(answer));
    EXPECT_EQ(log.take(), "isActive=TRUE event=Event{ }");
    EXPECT_EQ(dev->event.getValue(), shared());
    // The release was described too, but the sensor does not listen for it.
    EXPECT_EQ(shared()->type.getValue(), GString("keyup"));
    EXPECT_EQ(shared()->keyCode.getValue(), CDefaultEventHandler::VK_UP);
    EXPECT_TRUE(shared()->returnValue.getValue());

    // A press flagged as a double click carries the dblclick bit, which the sensor lacks.
    d().OnButtonDown(IEventHandler::kMouseFlagLeft, IEventHandler::kButtonLeft, {3, 4, 0}, true);
    EXPECT_EQ(log.take(), "");
    EXPECT_EQ(shared()->type.getValue(), GString("dblclick"));
    d().OnButtonUp(0, IEventHandler::kButtonLeft, {3, 4, 0});

    // A listener that answers returnValue FALSE keeps the key from navigation.
    dev->event.addConnection(new Refuse(shared()), false);
    EXPECT_FALSE(upArrowWalks(answer));
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(log.take(), "event=Event{ }");
}

TEST_F(DeviceHandler, ThePlayersEventMaskDeliversWithoutADeviceSensor)
{
    LoadWalk("");
    log.watch(&player->event);
    EXPECT_EQ(0, d().OnMouseMove(0, {5, 6, 0}));
    EXPECT_EQ(log.take(), "");  // nothing listens

    player->eventMask.setValue(0x20);
    d().OnMouseMove(0, {5, 6, 0});
    EXPECT_EQ(log.take(), "");  // not a key-down
    int answer = 0;
    EXPECT_TRUE(upArrowWalks(answer));
    EXPECT_EQ(log.take(), "event=Event{ }");
    EXPECT_TRUE(shared()->shiftKey.getValue() == false);

    // A route of the player's event that refuses the event consumes it.
    player->event.addConnection(new Refuse(shared()), false);
    EXPECT_FALSE(upArrowWalks(answer));
    EXPECT_EQ(answer, 1);
}

TEST_F(DeviceHandler, ADeviceSensorHoldingAnotherNodeStopsTheDelivery)
{
    LoadWalk("DEF Bad DeviceSensor { eventType \"keydown\" event Transform { } }\n"
             "DEF Good DeviceSensor { eventType \"keydown\" }\n");
    auto* bad = dynamic_cast<SnDeviceSensor*>(def("Bad"));
    auto* good = dynamic_cast<SnDeviceSensor*>(def("Good"));
    ASSERT_TRUE(bad && good);
    bad->isActive.setValue(true);
    EXPECT_EQ(0, d().GetDeviceHandler()->OnKeyDown(0, 'X'));
    EXPECT_FALSE(bad->isActive.getValue());
    EXPECT_FALSE(good->isActive.getValue());
    EXPECT_EQ(good->event.getValue(), nullptr);
}

TEST_F(DeviceHandler, ShiftF8CopiesTheViewToTheClipboardAndLeavesTheKeyToOthers)
{
    LoadWalk("");
    CNavigation* nav = player->navigation;
    EXPECT_EQ(0, d().OnKeyDown(kShiftFlag, kF8));
    EXPECT_FALSE(nav->displayCoordinates);
    EXPECT_EQ(host.clipboard,
              "Viewpoint \r\n{\r\n    position     0.000 0.000 10.000\r\n"
              "    orientation  0.000 0.000 1.000 0.000\r\n"
              "    fieldOfView  0.785\r\n}\r\n");
    // Control with it is no copy.
    host.clipboard.clear();
    d().OnKeyDown(kShiftFlag | IEventHandler::kMouseFlagControl, kF8);
    EXPECT_EQ(host.clipboard, "");
}

// A key that replaces the world while it is being handled: a key sensor's route loads another
// world at once (its lists go with the old world), or a handler ahead of the built-in ones ends
// the player (they are let go). The rest of the dispatch reads no list and calls no handler
// that went, and the next key reaches the new world.
TEST_F(DeviceHandler, AKeyThatReplacesTheWorldLeavesNothingDangling)
{
    const std::string next = dir + "/next.wrl";
    FILE* f = std::fopen(next.c_str(), "w");
    ASSERT_NE(nullptr, f);
    std::fputs("#VRML V2.0 utf8\nDEF NEXT KeySensor { }\n", f);
    std::fclose(f);
    LoadWalk("DEF K KeySensor { }\n");
    auto* key = dynamic_cast<SnKeySensor*>(def("K"));
    ASSERT_TRUE(key);
    key->keyPress.addConnection(new OnSend([&] { player->LoadUrl(next.c_str()); }), false);
    for (int c : {int('A'), int('B')}) {
        d().OnKeyDown(0, c);
        d().OnChar(0, uint8_t(c));
        d().OnKeyUp(0, c);
        Frame();
    }
    auto* replaced = dynamic_cast<SnKeySensor*>(def("NEXT"));
    ASSERT_TRUE(replaced);
    EXPECT_FALSE(replaced->keyPress.isDefaultValue());

    int reached = 0;
    KeyAction ending([&] {
        ++reached;
        player->Term();
    });
    d().RegisterHandler(&ending, GEV_KEYDOWN, 0);
    EXPECT_EQ(0, d().OnKeyDown(0, CDefaultEventHandler::VK_UP));
    EXPECT_EQ(reached, 1);
    EXPECT_TRUE(d().GetHandlers().size() == 1 && d().GetHandlers()[0].handler == &ending);
    EXPECT_EQ(nullptr, d().GetDeviceHandler());
    d().UnregisterHandler(&ending);
}
