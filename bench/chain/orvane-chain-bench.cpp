// orvane-chain-bench FILE SECONDS: runs a world as the window does (a tick of 1/60 s of world
// time, then a frame when asked) for SECONDS of world time and prints, once a world second:
//   t=<s> wall_ms=<since start> tick_rate=<ticks a wall second over that second> rss_mb=<n>
//   A=<state of Script A> made=<its field made> errors=<reported so far>
// then every error reported. A counter script K beside the world's runaways shows what the ticks
// keep: its tick rate here against the same world without them.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include "app/GHostWindow.h"
#include "nodes/shape/GOutlineFont.h"
#include "player/GGlobalClock.h"
#include "player/GPlayer.h"
#include "player/SnScene.h"
#include "render/GOpenglDeviceOffscreen.h"
#include "scenegraph/SnDB.h"
#include "scenegraph/SnSFNumber.h"
#include "script/SnScript.h"
#include "tools/ProbeReporter.h"

namespace {

class SteppedClock : public GGlobalClock {
public:
    double GetGlobalTime() override { return now; }
    double now = 1000;
};

double rssMb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FILE SECONDS\n", argv[0]);
        return 2;
    }
    const double seconds = std::atof(argv[2]);
    if (!SnDB::OrvaneNodeFactory)
        SnDB::createFactories();
    ProbeReporter reporter;
    SteppedClock clock;
    GPlayer* player = new GPlayer;
    player->AddRef();
    player->setHostReporter(&reporter);
    player->SetGlobalClock(&clock);
    player->SetRenderDeviceFactory([]() { return new GOpenglDeviceOffscreen(64, 64); });
    tagRECT rect {};
    rect.right = 64;
    rect.bottom = 64;
    GOutlineFont::Prepare();
    if (player->Initialize(GHostWindow(), &rect, nullptr) != 0 || player->LoadUrl(argv[1]) < 0 ||
        !player->getWorld()) {
        std::printf("FAIL %s\n", argv[1]);
        return 1;
    }
    SnNode* a = player->getWorld()->getNode(GName("A"));
    const auto start = std::chrono::steady_clock::now();
    auto wallMs = [&] {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
    };
    double secondStart = 0;
    const int ticks = int(seconds * 60 + 0.5);
    for (int i = 1; i <= ticks; ++i) {
        clock.now += 1.0 / 60;
        if (player->OnIdle())
            player->DrawScene(rect, GPlayer::kDrawNoSwap);
        if (i % 60)
            continue;
        const double ms = wallMs();
        auto* script = dynamic_cast<SnScript*>(a);
        auto* made = a ? dynamic_cast<SnSFFloat*>(a->getField("made")) : nullptr;
        std::printf("t=%d wall_ms=%.0f tick_rate=%.1f rss_mb=%.0f A=%d made=%.0f errors=%zu\n",
                    i / 60, ms, 60000.0 / std::max(ms - secondStart, 1e-3), rssMb(),
                    script ? script->getScriptState() : -1, made ? made->getValue() : -1.0,
                    reporter.getErrors().size());
        std::fflush(stdout);
        secondStart = ms;
    }
    for (const std::string& e : reporter.getErrors())
        std::printf("error: %s\n", e.c_str());
    player->Term();
    player->Release();
    return 0;
}
