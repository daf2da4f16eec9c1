#include "tools/ProbeSnap.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <png.h>

#include "app/GHostWindow.h"
#include "base/GString.h"
#include "nodes/shape/GOutlineFont.h"
#include "player/GGlobalClock.h"
#include "player/GPlayer.h"
#include "render/GOpenglDeviceOffscreen.h"
#include "render/GglRenderState.h"
#include "resources/GResourceManager.h"
#include "scenegraph/SnDB.h"
#include "tools/ProbeReporter.h"

namespace {

constexpr int kDefaultWidth = 320;
constexpr int kDefaultHeight = 240;
constexpr int kMaxSide = 8192;
constexpr double kTick = 1.0 / 60.0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
// Resources a world loads in the background (textures, inlines) are waited for this long.
constexpr double kResourceWaitMs = 20000;
constexpr auto kResourcePoll = std::chrono::milliseconds(2);
// A world may report without end: the first of its errors are printed, all are counted.
constexpr size_t kErrorsShown = 100;

// The world clock's time source: moved by hand, one tick at a time.
class SteppedClock : public GGlobalClock {
public:
    double GetGlobalTime() override { return now; }
    double now = 0;
};

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Reads the colour buffer being drawn into pixels, rows from the bottom. The buffer is reused
// from frame to frame: a new one of this size would be fresh pages to clear every frame.
void readFrame(GglRenderState& gl, int width, int height, std::vector<unsigned char>& pixels)
{
    pixels.resize(size_t(width) * size_t(height) * 4);
    gl.glReadBuffer(GL_BACK);
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // BGRA is the buffer's own order: read as it is, without converting every pixel.
    gl.glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
}

// Writes BGRA rows (bottom row first in pixels) as RGB PNG; false with message when it cannot.
bool writePng(const char* path, const std::vector<unsigned char>& pixels, int width, int height,
              std::string& message)
{
    FILE* out = std::fopen(path, "wb");
    if (!out) {
        message = std::string("cannot write ") + path + ": " + std::strerror(errno);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(out);
        message = std::string("cannot write ") + path;
        return false;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<unsigned char> row(size_t(width) * 3);
    for (int y = height - 1; y >= 0; --y) {
        const unsigned char* source = pixels.data() + size_t(y) * size_t(width) * 4;
        for (int x = 0; x < width; ++x) {
            const unsigned char* bgra = source + size_t(x) * 4;
            unsigned char* rgb = &row[size_t(x) * 3];
            rgb[0] = bgra[2];
            rgb[1] = bgra[1];
            rgb[2] = bgra[0];
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // A full disk shows only when the buffered data is flushed.
    if (std::fclose(out) != 0) {
        message = std::string("cannot write ") + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool parseSize(const char* text, int& width, int& height)
{
    char tail = 0;
    return std::sscanf(text, "%dx%d%c", &width, &height, &tail) == 2 && width > 0 && height > 0 &&
        width <= kMaxSide && height <= kMaxSide;
}

int fail(const char* file, const std::string& message)
{
    std::printf("FAIL %s: %s\n", file, message.c_str());
    return kExitFailed;
}

}  // namespace

int snapCommand(int argc, char** argv)
{
    const char* input = nullptr;
    const char* output = nullptr;
    int width = kDefaultWidth, height = kDefaultHeight, frames = 0;
    double seconds = 0;
    for (int i = 0; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "-o") == 0 && hasValue) {
            output = argv[++i];
        } else if (std::strcmp(argv[i], "--size") == 0 && hasValue) {
            if (!parseSize(argv[++i], width, height)) {
                std::fprintf(stderr, "orvane-probe snap: bad size %s (WxH)\n", argv[i]);
                return kExitUsage;
            }
        } else if (std::strcmp(argv[i], "--time") == 0 && hasValue) {
            char* end = nullptr;
            seconds = std::strtod(argv[++i], &end);
            if (*end || !(seconds >= 0)) {
                std::fprintf(stderr, "orvane-probe snap: bad time %s\n", argv[i]);
                return kExitUsage;
            }
        } else if (std::strcmp(argv[i], "--frames") == 0 && hasValue) {
            char* end = nullptr;
            const long n = std::strtol(argv[++i], &end, 10);
            if (*end || n < 0 || n > 100000) {
                std::fprintf(stderr, "orvane-probe snap: bad frame count %s\n", argv[i]);
                return kExitUsage;
            }
            frames = int(n);
        } else if (!input && argv[i][0] != '-') {
            input = argv[i];
        } else {
            input = nullptr;
            break;
        }
    }
    if (!input || !output) {
        std::fprintf(stderr,
                     "usage: orvane-probe snap FILE -o OUT.png [--size WxH] "
                     "[--time SECONDS] [--frames N]\n");
        return kExitUsage;
    }

    if (!SnDB::OrvaneNodeFactory)
        SnDB::createFactories();
    ProbeReporter reporter;
    SteppedClock clock;
    GPlayer* player = new GPlayer;
    player->AddRef();
    player->setHostReporter(&reporter);
    player->SetGlobalClock(&clock);
    player->SetRenderDeviceFactory(
        [width, height]() { return new GOpenglDeviceOffscreen(width, height); });
    tagRECT rect;
    rect.right = width;
    rect.bottom = height;

    auto finish = [player](int status) {
        player->Term();
        player->Release();
        return status;
    };
    auto firstError = [&reporter](const char* otherwise) {
        return reporter.getFirstError().isEmpty()
            ? std::string(otherwise)
            : std::string(reporter.getFirstError().getString());
    };

    // As the window does: fonts are looked up while the context is made.
    GOutlineFont::Prepare();
    if (player->Initialize(GHostWindow(), &rect, nullptr) != 0)
        return finish(fail(input, firstError("no offscreen OpenGL context")));
    auto* gl = dynamic_cast<GglRenderState*>(player->renderState);
    if (!gl)
        return finish(fail(input, "no OpenGL render state"));

    // The read-back buffer is the probe's, not the player's (a window swaps instead): made and its
    // pages touched before the clock starts, at a millisecond or so it would be a fair part of
    // a small world's first frame.
    std::vector<unsigned char> pixels(size_t(width) * size_t(height) * 4);
    // Like the peer snappers, one empty frame drawn and read back before the clock starts: the
    // context's first clear and read-back are part of making it, not of showing the world.
    player->DrawScene(rect, GPlayer::kDrawNoSwap);
    readFrame(*gl, width, height, pixels);

    // load_ms: the world read; first_frame_ms: the first frame after it, shells built, as its
    // user waits for it. Both end before any resource the world names has been waited for.
    const auto loadStart = std::chrono::steady_clock::now();
    if (player->LoadUrl(input) < 0 || !player->getWorld())
        return finish(fail(input, firstError("cannot load")));
    const double loadMs = msSince(loadStart);
    const auto firstStart = std::chrono::steady_clock::now();
    player->DrawScene(rect, GPlayer::kDrawNoSwap);
    readFrame(*gl, width, height, pixels);
    const double firstMs = msSince(firstStart);

    // The picture waits for the world's resources. Frames start and adopt Inlines and define at
    // most so many textures each; ticks collect finished files. A collected file is adopted by
    // the next frame, which may start nested loads: two quiet rounds in a row end the wait.
    GResourceManager* manager = player->GetResourceManager();
    const auto waitStart = std::chrono::steady_clock::now();
    for (int quiet = 0; quiet < 2 && msSince(waitStart) <= kResourceWaitMs;) {
        const int before = manager ? manager->requestedCount.load() : 0;
        player->DrawScene(rect, GPlayer::kDrawNoSwap);
        player->OnIdle();
        const bool idle = player->pendingLoadsLastFrame == 0 &&
            (!manager || (manager->requestedCount == before && manager->finishedCount == before));
        quiet = idle ? quiet + 1 : 0;
        if (!idle)
            std::this_thread::sleep_for(kResourcePoll);
    }

    const int ticks = int(seconds / kTick + 0.5);
    // A window has shown its first frame before the world's time runs: the frames of the ticks
    // are later frames.
    if (ticks > 0)
        player->world.firstFramePending = false;
    // Like the window, a tick after which the world asks to be drawn again is drawn: what
    // simulates per drawn frame (particles) advances as it would on screen.
    for (int i = 0; i < ticks; ++i) {
        clock.now += kTick;
        if (player->OnIdle())
            player->DrawScene(rect, GPlayer::kDrawNoSwap);
    }
    player->OnIdle();

    player->DrawScene(rect, GPlayer::kDrawNoSwap);
    readFrame(*gl, width, height, pixels);
    player->world.firstFramePending = false;

    std::vector<double> times;
    for (int i = 0; i < frames; ++i) {
        const auto start = std::chrono::steady_clock::now();
        player->DrawScene(rect, GPlayer::kDrawNoSwap);
        readFrame(*gl, width, height, pixels);
        times.push_back(msSince(start));
    }

    std::string message;
    if (!writePng(output, pixels, width, height, message))
        return finish(fail(input, message));

    std::printf("OK %s load_ms=%.0f first_frame_ms=%.0f", input, loadMs, firstMs);
    if (!times.empty()) {
        std::sort(times.begin(), times.end());
        std::printf(" frame_ms=%.2f", times[times.size() / 2]);
    }
    // A picture drawn over errors (a part left out, a file not found) says so.
    const std::vector<std::string>& errors = reporter.getErrors();
    std::printf(" errors=%zu\n", errors.size());
    const size_t shown = std::min(errors.size(), kErrorsShown);
    for (size_t i = 0; i < shown; ++i)
        std::printf("error: %s\n", errors[i].c_str());
    if (errors.size() > shown)
        std::printf("error: ... %zu more\n", errors.size() - shown);
    return finish(0);
}
