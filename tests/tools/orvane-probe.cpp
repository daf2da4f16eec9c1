// orvane-probe: drives the system without a window for tests, benchmarks and CI.
//
//   orvane-probe read FILE...   reads each world (file name or URL) into a scene and prints
//                               "OK <file> nodes=<N> routes=<R> protos=<P> ms=<parse time>" or
//                               "FAIL <file>: <first reported error>"; exit status 0 when every
//                               file read, 1 otherwise.
//   orvane-probe write --encoding vrml97|x3d|x3dv|mpeg4 FILE [-o OUT]
//                               reads the world, then writes it with the scene writer to OUT
//                               (standard output without -o); exit status 0 when written, 1
//                               when the world did not read or OUT could not be written.
//   orvane-probe snap FILE -o OUT.png [--size WxH] [--time SECONDS] [--frames N]
//                               draws the world through the player offscreen after SECONDS of
//                               world time in 1/60 s ticks and writes the frame as PNG; prints
//                               "OK <file> load_ms=<n> first_frame_ms=<n>" (with " frame_ms=<n>",
//                               the median of N more frames, when N > 0) ending " errors=<n>",
//                               then each error the world reported on a line "error: <text>"
//                               (the first 100); or "FAIL <file>: <error>".

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "base/GString.h"
#include "player/SnScene.h"
#include "resources/GFile.h"
#include "scenegraph/SnDB.h"
#include "tools/ProbeCounts.h"
#include "tools/ProbeReporter.h"
#include "tools/ProbeSnap.h"
#include "tools/ProbeWorld.h"

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: orvane-probe read FILE...\n"
                 "       orvane-probe write --encoding vrml97|x3d|x3dv|mpeg4 FILE [-o OUT]\n"
                 "       orvane-probe snap FILE -o OUT.png [--size WxH] [--time SECONDS] "
                 "[--frames N]\n");
    return 2;
}

int readCommand(int argc, char** argv)
{
    if (argc < 1)
        return usage();
    int failures = 0;
    for (int i = 0; i < argc; ++i) {
        const char* name = argv[i];
        ProbeReporter reporter;
        auto* scene = new SnScene;
        scene->AddRef();
        GString message;
        const auto start = std::chrono::steady_clock::now();
        const bool ok = ProbeReadWorld(name, reporter, scene, message);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        if (ok) {
            const ProbeCounts counts = CountScene(scene);
            std::printf("OK %s nodes=%d routes=%d protos=%d ms=%.1f\n", name, counts.nodes,
                        counts.routes, counts.protos, ms);
        } else {
            std::printf("FAIL %s: %s\n", name, message.getString());
            ++failures;
        }
        std::fflush(stdout);
        scene->Release();
    }
    return failures ? 1 : 0;
}

int writeCommand(int argc, char** argv)
{
    const char* input = nullptr;
    const char* output = nullptr;
    GFileFormat format = (GFileFormat)0;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--encoding") == 0 && i + 1 < argc)
            format = ProbeEncodingFormat(argv[++i]);
        else if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc)
            output = argv[++i];
        else if (!input && argv[i][0] != '-')
            input = argv[i];
        else
            return usage();
    }
    if (!input || format == 0)
        return usage();
    ProbeReporter reporter;
    auto* scene = new SnScene;
    scene->AddRef();
    GString message;
    int status = 0;
    if (!ProbeReadWorld(input, reporter, scene, message)) {
        std::fprintf(stderr, "FAIL %s: %s\n", input, message.getString());
        status = 1;
    } else if (!ProbeWriteScene(scene, format, output, message)) {
        std::fprintf(stderr, "FAIL %s\n", message.getString());
        status = 1;
    }
    scene->Release();
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    const bool read = std::strcmp(argv[1], "read") == 0;
    const bool snap = std::strcmp(argv[1], "snap") == 0;
    if (!read && !snap && std::strcmp(argv[1], "write") != 0)
        return usage();
    SnDB::createFactories();
    // Downloads are kept in the user's cache folder, so a world read twice downloads once.
    GFile::UseUserCacheDirectory();
    const int status = read ? readCommand(argc - 2, argv + 2)
        : snap              ? snapCommand(argc - 2, argv + 2)
                            : writeCommand(argc - 2, argv + 2);
    SnDB::deleteFactories();
    // Results that never reached their reader are a failure, whatever the worlds did.
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "orvane-probe: cannot write the results: %s\n",
                     std::strerror(errno ? errno : EIO));
        return 1;
    }
    return status;
}
