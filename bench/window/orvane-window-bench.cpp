// Times the application window: from process start to the first frame of a world on the
// display, and the frame rate while the camera orbits the world's centre.
//   orvane-window-bench WORLD [FRAMES]
// After the application's own "Loading <WORLD>" line it prints "OK <world> first_frame_ms=<n> orbit_fps=<n>" or "FAIL <world>: <why>".

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <unistd.h>

#include <wx/evtloop.h>
#include <wx/timer.h>

#include "app/CMainFrame.h"
#include "app/COrvane.h"
#include "app/COrvaneApp.h"
#include "player/GPlayer.h"
#include "render/GCamera.h"

namespace {

constexpr int kDefaultFrames = 300;
constexpr double kTimeoutSeconds = 120;
constexpr double kPi = 3.14159265358979323846;

// How long this process has run, from /proc (its start time in clock ticks since boot).
double ProcessAgeMs()
{
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    // Fields after the name start at field 3; the start time is field 22.
    for (int i = 3; i < 22 && fields >> field; ++i) {
    }
    unsigned long long startTicks = 0;
    fields >> startTicks;
    std::ifstream uptimeFile("/proc/uptime");
    double uptime = 0;
    uptimeFile >> uptime;
    return (uptime - double(startTicks) / double(sysconf(_SC_CLK_TCK))) * 1000.0;
}

bool RunUntil(const std::function<bool()>& done)
{
    wxGUIEventLoop loop;
    bool exiting = false;
    auto exit = [&] {
        if (!exiting && loop.IsRunning()) {
            exiting = true;
            loop.Exit();
        }
    };
    wxTimer deadline;
    deadline.Bind(wxEVT_TIMER, [&exit](wxTimerEvent&) { exit(); });
    deadline.StartOnce(int(kTimeoutSeconds * 1000));
    auto onIdle = [&](wxIdleEvent& event) {
        if (done())
            exit();
        else
            event.RequestMore();
        event.Skip();
    };
    wxTheApp->Bind(wxEVT_IDLE, onIdle);
    if (!done())
        loop.Run();
    wxTheApp->Unbind(wxEVT_IDLE, onIdle);
    return done();
}

}  // namespace

int main(int argc, char** argv)
{
    const double startMs = ProcessAgeMs();
    const auto mainStart = std::chrono::steady_clock::now();
    if (argc < 2) {
        std::fprintf(stderr, "usage: orvane-window-bench WORLD [FRAMES]\n");
        return 2;
    }
    const int frames = argc > 2 ? std::max(1, std::atoi(argv[2])) : kDefaultFrames;
    auto* app = new COrvaneApp;
    wxApp::SetInstance(app);
    int wxArgc = 1;
    if (!wxEntryStart(wxArgc, argv)) {
        std::printf("FAIL %s: no display\n", argv[1]);
        return 1;
    }
    wxInitAllImageHandlers();
    wxArrayString arguments;
    arguments.Add(wxString::FromUTF8(argv[1]));
    CMainFrame* frame = app->StartMainFrame(arguments);
    COrvane& window = *frame->GetBrowserWindow();
    const bool drawn = RunUntil([&] { return window.GetFramesDrawn() > 0; });
    const double firstFrameMs = startMs +
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - mainStart)
            .count();
    GPlayer* player = window.GetPlayer();
    int status = 0;
    if (!drawn || !player->getWorld()) {
        std::printf("FAIL %s: %s\n", argv[1],
                    window.GetStartupError().empty() ? "no world drawn"
                                                     : window.GetStartupError().utf8_str().data());
        status = 1;
    } else {
        // Orbit the view around its target once over the frames, one frame per step.
        GCamera& camera = *player->viewCamera;
        const Point3<float> target = camera.target;
        const float dx = camera.position.x - target.x, dz = camera.position.z - target.z;
        const float radius = std::sqrt(dx * dx + dz * dz);
        const auto orbitStart = std::chrono::steady_clock::now();
        for (int i = 1; i <= frames; ++i) {
            const double angle = 2 * kPi * i / frames;
            camera.position.x = target.x + radius * float(std::sin(angle));
            camera.position.z = target.z + radius * float(std::cos(angle));
            const int before = window.GetFramesDrawn();
            window.Refresh();
            RunUntil([&] { return window.GetFramesDrawn() > before; });
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - orbitStart).count();
        std::printf("OK %s first_frame_ms=%.0f (before main %.0f) orbit_fps=%.1f\n", argv[1],
                    firstFrameMs, startMs, frames / seconds);
    }
    frame->Close(true);
    RunUntil([] { return wxTopLevelWindows.IsEmpty(); });
    wxEntryCleanup();
    return status;
}
