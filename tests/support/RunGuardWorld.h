#pragma once
// A world on the run guard's stepping clock, drawn as the window draws it (a tick, then a frame):
// the clock the scripts' budgets read is also the world's, so a runaway's share moves it.

#include <functional>

#include <gtest/gtest.h>

#include "base/GReporter.h"
#include "player/SnScene.h"
#include "scenegraph/SnSFNumber.h"
#include "script/SnScript.h"
#include "support/MessageLists.h"
#include "support/OffscreenPlayer.h"
#include "support/RunGuardBudget.h"

// The world's clock reads the guard's stepping clock, so the scripts' time moves the world's.
class SteppedWorldClock : public GGlobalClock {
public:
    double GetGlobalTime() override { return clockNow; }
};

class RunGuardWorld : public OffscreenPlayerTest {
protected:
    void SetUp() override
    {
        OffscreenPlayerTest::SetUp();
        // Each test starts its clock where a program's first test does: where a world's cycles
        // fall against its runaways' frames must not hang on the tests run before it.
        clockNow = 0;
        previous = GReporter::current;
        GReporter::current = &said;
        host.reporter = &said;
        player->SetGlobalClock(&clock);
    }
    void TearDown() override
    {
        player->SetGlobalClock(nullptr);
        OffscreenPlayerTest::TearDown();
        GReporter::current = previous;
    }
    // A tick and its frame, as the window runs them, after idle time between frames; true when
    // the frame held the clock for a second or more (a runaway's share ran in it).
    bool Frame(double idle = 1.0 / 60)
    {
        clockNow += idle;
        const double start = clockNow;
        player->OnIdle();
        DrawAsWindow();
        return clockNow - start >= 1;
    }
    // Frames until the named Script is stopped, at most `most`: how many ran.
    int FramesUntilStopped(const char* script, int most)
    {
        int frames = 0;
        while (frames < most && State(script) != SnScript::scriptStopped) {
            Frame();
            frames++;
        }
        return frames;
    }
    // `frames` frames after the Script `stopped` was stopped: none holds the clock, what `kept`
    // counts stays as it was, and the Script `counter` counts each frame in its field n.
    void ExpectQuietFramesAfter(const char* stopped, int frames, const char* counter,
                                const std::function<int()>& kept)
    {
        const int before = kept();
        const float n = Float(counter, "n");
        for (int i = 0; i < frames; i++)
            EXPECT_FALSE(Frame()) << "a frame after " << stopped << ", " << i;
        EXPECT_EQ(before, kept());
        EXPECT_FLOAT_EQ(n + frames, Float(counter, "n"));
    }
    SnNode* Def(const char* name) const
    {
        return player->getWorld() ? player->getWorld()->getNode(GName(name)) : nullptr;
    }
    float Float(const char* node, const char* field) const
    {
        SnNode* n = Def(node);
        auto* f = n ? dynamic_cast<SnSFFloat*>(n->getField(field)) : nullptr;
        return f ? f->getValue() : -999;
    }
    int State(const char* node) const
    {
        auto* script = dynamic_cast<SnScript*>(Def(node));
        return script ? script->getScriptState() : -1;
    }

    MessageList said;
    GReporter* previous = nullptr;
    SteppedWorldClock clock;
};
