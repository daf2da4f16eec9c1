// orvane-probe: drives the system without a window for tests, benchmarks and CI.
//
//   orvane-probe read FILE...   reads each world (file name or URL) into a scene and prints
//                               "OK <file> nodes=<N> routes=<R> protos=<P> ms=<parse time>" or
//                               "FAIL <file>: <first reported error>"; exit status 0 when every
//                               file read, 1 otherwise.

#include <chrono>
#include <cstdio>
#include <cstring>

#include "base/GString.h"
#include "io/ReadVrmlFile.h"
#include "player/SnScene.h"
#include "resources/GFile.h"
#include "resources/PathUtils.h"
#include "scenegraph/SnDB.h"
#include "tools/ProbeCounts.h"
#include "tools/ProbeReporter.h"

namespace {

int usage()
{
    std::fprintf(stderr, "usage: orvane-probe read FILE...\n");
    return 2;
}

// Fetches (for URLs), unpacks and identifies the request, then reads it. Answers whether the
// world was read; message holds the first error otherwise.
bool readOne(const char* name, ProbeReporter& reporter, SnScene* scene, GString& message)
{
    GFile* file = new GFile;
    file->AddRef();
    file->SetReporter(&reporter);
    int status = file->Set(name);
    if (status >= 0)
        status = file->Process();
    if (status < 0) {
        if (reporter.getFirstError().isEmpty()) {
            GString text;
            GetErrorMessage(status, text);
            message = text.isEmpty() ? GString("cannot load") : text;
        } else {
            message = reporter.getFirstError();
        }
        file->Release();
        return false;
    }
    scene->SetUrl(name);
    const int answer = ReadVrmlFile(file->processedFile.getString(), file->format, file,
                                    &reporter, scene, 0);
    file->Release();
    if (answer < 0 || !reporter.getFirstError().isEmpty()) {
        message = reporter.getFirstError();
        if (message.isEmpty())
            message = GString("read failed");
        return false;
    }
    return true;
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
        const bool ok = readOne(name, reporter, scene, message);
        const double ms = std::chrono::duration<double, std::milli>(
                              std::chrono::steady_clock::now() - start).count();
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

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    if (std::strcmp(argv[1], "read") != 0)
        return usage();
    SnDB::createFactories();
    const int status = readCommand(argc - 2, argv + 2);
    SnDB::deleteFactories();
    return status;
}
