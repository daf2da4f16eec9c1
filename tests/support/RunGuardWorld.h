#pragma once
// A world on the run guard's stepping clock, drawn as the window draws it (a tick, then a frame):
// the clock the scripts' budgets read is also the world's, so a runaway's share moves it.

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
