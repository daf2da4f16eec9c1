// The dispatcher's order of offering (priorities, equal priorities, negative ones), its answers,
// event masks, navigation-only mode, the timer and sensor-ending calls, the event-word table, and
// handlers deleted through their counted base.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/CEventDispatcher.h"
#include "input/GEventHandler.h"

namespace {

// Writes "name:operation" into a shared log and answers a set value.
class LoggingHandler : public GEventHandler {
public:
    // The log is shared by all handlers of a test, so it shows the order in which they were
    // reached. The answer is what each logged call returns to the dispatcher.
    LoggingHandler(std::string* log, const char* name, int answer = 0)
        : answer(answer), log(log), name(name)
    {
    }
    int OnMouseMove(uint32_t, const Point3<float>&, const Point3<float>&) override
    {
        return note("move");
    }
    int OnButtonDown(uint32_t, int, const Point3<float>&, const Point3<float>&, bool) override
    {
        return note("down");
    }
    int OnButtonUp(uint32_t, int, const Point3<float>&, const Point3<float>&) override
    {
        return note("up");
    }
    int OnKeyDown(uint32_t, int) override { return note("key"); }
    int OnChar(uint32_t, int8_t) override { return note("char"); }
    int OnTimer() override { return note("timer"); }
    int EndSensors(bool) override { return note("end"); }
    // These two report public fields, so a test can begin and end a drag by hand between events.
    bool IsNavigationConsumer() override { return consumer; }
    bool IsNavigating() override { return navigating; }

    int answer;
    bool consumer = false;
    bool navigating = false;

private:
    // Each entry ends in a space, so the expected strings do too: handler a on a press adds
    // "a:down ".
    int note(const char* what)
    {
        *log += name + ":" + what + " ";
        return answer;
    }
    // Not owned. The string belongs to the test and must outlive the handler.
    std::string* log;
    std::string name;
};

TEST(CEventDispatcher, PrioritiesOrderTheOfferingAndEqualOnesGoLaterFirst)
{
    std::string log;
    LoggingHandler last(&log, "neg"), p999(&log, "p999"), p4a(&log, "p4a"), p4b(&log, "p4b"),
        p1(&log, "p1");
    // Declared after the handlers, so it is destroyed before them and does not outlive the objects
    // registered with it.
    CEventDispatcher d;
    // Registered in this order; a negative priority counts as 1000 and goes to the end.
    EXPECT_EQ(1, d.RegisterHandler(&last, GEV_ALL, -5));
    d.RegisterHandler(&p999, GEV_ALL, 999);
    d.RegisterHandler(&p4a, GEV_ALL, 4);
    d.RegisterHandler(&p4b, GEV_ALL, 4);
    // Registering answers the number of handlers now in the list: 1 after the first call and 5
    // after this one.
    EXPECT_EQ(5, d.RegisterHandler(&p1, GEV_ALL, 1));
    EXPECT_EQ(1000, d.GetHandlers().back().priority);

    // Every handler answers 0, so the key travels the whole list. p4b was registered after p4a
    // with the same priority and is offered the key first.
    EXPECT_EQ(0, d.OnKeyDown(0, 'W'));
    EXPECT_EQ("p1:key p4b:key p4a:key p999:key neg:key ", log);
}

TEST(CEventDispatcher, ZeroAndNegativeAnswersPassOnAndOneStops)
{
    struct Case {
        std::vector<int> answers;  // of the handlers in priority order
        int expected;
        const char* reached;
    };
    // A positive answer ends the offering and is returned. Otherwise the last handler's answer is
    // the result: -2 0 0 gives 0, but 0 0 -3 gives -3. In -1 2 0 the 2 from b is returned and c is
    // never reached.
    const Case cases[] = {
        {{0, 0, 0}, 0, "a:down b:down c:down "},  {{0, 1, 0}, 1, "a:down b:down "},
        {{-2, 0, 0}, 0, "a:down b:down c:down "}, {{0, 0, -3}, -3, "a:down b:down c:down "},
        {{-1, 2, 0}, 2, "a:down b:down "},
    };
    for (const Case& c : cases) {
        std::string log;
        LoggingHandler a(&log, "a", c.answers[0]), b(&log, "b", c.answers[1]),
            h(&log, "c", c.answers[2]);
        CEventDispatcher d;
        d.RegisterHandler(&a, GEV_ALL, 1);
        d.RegisterHandler(&b, GEV_ALL, 2);
        d.RegisterHandler(&h, GEV_ALL, 3);
        EXPECT_EQ(c.expected,
                  d.OnButtonDown(IEventHandler::kMouseFlagLeft, IEventHandler::kButtonLeft,
                                 {5, 5, 0}, false));
        EXPECT_EQ(c.reached, log);
    }
}

TEST(CEventDispatcher, MasksChooseTheHandlersAnEventReaches)
{
    std::string log;
    LoggingHandler sensors(&log, "sensors"), nav(&log, "nav"), keysOnly(&log, "keys");
    CEventDispatcher d;
    // The sensor mask lets mouse moves in but not key presses, so this handler misses the first
    // two events despite being ahead of nav.
    d.RegisterHandler(&sensors, CEventDispatcher::kSensorMask, 2);
    d.RegisterHandler(&nav, CEventDispatcher::kNavigationMask, 4);
    d.RegisterHandler(&keysOnly, GEV_KEYPRESS | GEV_CHARACTER, 5);
    d.OnChar(0, 'a');
    d.OnKeyDown(0, 'A');
    d.OnMouseMove(0, {1, 1, 0});
    // Characters follow the keydown bit: neither "keypress" nor "character" lets them in.
    EXPECT_EQ("nav:char nav:key sensors:move nav:move ", log);
}

TEST(CEventDispatcher, NavigationOnlyModeLastsUntilTheConsumersDragEnds)
{
    std::string log;
    LoggingHandler sensors(&log, "sensors"), nav(&log, "nav");
    // Marks nav as the handler that still gets mouse events in navigation-only mode.
    nav.consumer = true;
    CEventDispatcher d;
    d.RegisterHandler(&sensors, CEventDispatcher::kSensorMask, 2);
    d.RegisterHandler(&nav, CEventDispatcher::kNavigationMask, 4);
    d.SetNavigationOnly(true);

    // sensors has the better priority and its mask takes presses, yet the mode passes it over. The
    // press does not end the mode, although navigating is still false.
    d.OnButtonDown(1, 1, {0, 0, 0}, false);
    nav.navigating = true;
    d.OnMouseMove(1, {20, 0, 0});
    d.OnKeyDown(0, 'A');  // keys go to every handler as always
    // sensors is absent from the key entry because of its mask, not because of the mode.
    EXPECT_EQ("nav:down nav:move nav:key ", log);
    EXPECT_TRUE(d.GetNavigationOnly());
    // EndSensors reaches every handler in navigation-only mode too.
    log.clear();
    d.EndSensors(true);
    EXPECT_EQ("sensors:end nav:end ", log);

    log.clear();
    // The drag is over by the time the button is released. That release still goes to nav alone,
    // then the mode switches off and the next press reaches both handlers again.
    nav.navigating = false;
    d.OnButtonUp(0, 1, {20, 0, 0});
    EXPECT_FALSE(d.GetNavigationOnly());
    d.OnButtonDown(1, 1, {0, 0, 0}, false);
    EXPECT_EQ("nav:up sensors:down nav:down ", log);
}

TEST(CEventDispatcher, TheTimerReachesEveryHandlerWhateverTheyAnswer)
{
    std::string log;
    // An answer of 1 would stop a key or a press at the first handler. The timer carries on to b
    // regardless.
    LoggingHandler a(&log, "a", 1), b(&log, "b", 1);
    CEventDispatcher d;
    // GEV_NONE subscribes to no events, so the timer call must be ignoring the masks.
    d.RegisterHandler(&a, GEV_NONE, 1);
    d.RegisterHandler(&b, GEV_NONE, 2);
    EXPECT_EQ(1, d.OnTimer());
    EXPECT_EQ("a:timer b:timer ", log);
    // An unregistered handler is offered nothing more.
    log.clear();
    d.UnregisterHandler(&a);
    d.OnTimer();
    EXPECT_EQ("b:timer ", log);
}

TEST(CEventDispatcher, AnEmptyListAnswersZero)
{
    CEventDispatcher d;
    EXPECT_EQ(0, d.OnMouseMove(0, {1, 2, 0}));
    EXPECT_EQ(0, d.OnKeyUp(0, 27));
    EXPECT_EQ(0, d.OnMouseLeave({0, 0, 0}));
}

TEST(GBrowserInputEventFlags, WordsAndBitsLookEachOtherUp)
{
    struct Case {
        const char* word;
        int32_t bits;
    };
    // The group words combine single bits: mouse contains mousedown 0x1 and mouseleave 0x80000,
    // and key contains keydown 0x20, character 0x20000 and focus 0x200000. Click is outside mouse.
    // Lookup is case-sensitive, and unknown words give -1, which "all" cannot be mistaken for
    // because one of its bits is clear.
    const Case words[] = {
        {"mousedown", 0x1},
        {"keydown", 0x20},
        {"character", 0x20000},
        {"mouseleave", 0x80000},
        {"focus", 0x200000},
        {"mouse", 0x8081f},
        {"key", 0x2200e0},
        {"click", 0x100},
        {"none", 0},
        {"all", int32_t(0xbfffffff)},
        {"<Invalid>", -1},
        {"MouseDown", -1},
        {"nothing", -1},
    };
    for (const Case& c : words)
        EXPECT_EQ(c.bits, GEV_LookupWord(c.word)) << c.word;

    EXPECT_STREQ("click", GEV_LookupBits(0x100));
    // The two lookups are not exact inverses: 0x300 also reads back as click, while the word click
    // gives 0x100.
    EXPECT_STREQ("click", GEV_LookupBits(0x300));
    EXPECT_STREQ("<Invalid>", GEV_LookupBits(-1));
    EXPECT_STREQ("mouse", GEV_LookupBits(0x8081f));
    // A combination without a word of its own gives null. It is not broken down into the words for
    // its bits.
    EXPECT_EQ(nullptr, GEV_LookupBits(0x3));

    // The mask is the union of the words: 0x1 | 0x20 = 0x21.
    EXPECT_EQ(0x21u, GEV_ParseMask("mousedown, keydown"));
    // Spaces separate words just as commas do, and empty pieces and unknown words add nothing,
    // leaving mouse and keyup 0x40.
    EXPECT_EQ(0x8081fu | 0x40u, GEV_ParseMask(" mouse,,bogus keyup "));
    EXPECT_EQ(0u, GEV_ParseMask(""));
    EXPECT_EQ(0u, GEV_ParseMask(nullptr));
}

// A counted handler goes when the last reference is released, through its base.
TEST(GEventHandler, TheLastReleaseDeletesThroughTheBase)
{
    // Static because a member function of a local class cannot use the enclosing function's
    // automatic variables.
    static int destroyed = 0;
    struct Counted : GEventHandler {
        ~Counted() override { ++destroyed; }
    };
    // Held by a base pointer, so ~Counted runs only if the deletion goes through a virtual
    // destructor.
    GEventHandler* h = new Counted;
    h->AddRef();
    h->AddRef();
    // Two references were added, so the first release leaves one and the object must survive it.
    h->Release();
    EXPECT_EQ(0, destroyed);
    h->Release();
    EXPECT_EQ(1, destroyed);
    EXPECT_TRUE(GEventHandler::info.IsA(&RTRoot::info));
}

}  // namespace
