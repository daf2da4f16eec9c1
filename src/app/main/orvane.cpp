// The program's entry: answers --help and a wrong command line itself, then hands the command
// line to the GUI library, which creates COrvaneApp.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/COrvaneApp.h"

wxIMPLEMENT_APP_NO_MAIN(COrvaneApp);

namespace {

constexpr const char* kUsage = "usage: orvane [WORLD-OR-URL]\n";

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // One world at most: more would be dropped without a word.
    if (argc > 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // The canvas draws through GLX, which a Wayland session offers through its X server.
    setenv("GDK_BACKEND", "x11", 0);
    // A movie's media player must never pick DirectFB's video sink, tried when no X sink is
    // installed: its thread crashes the program in a desktop session.
    setenv("GST_PLUGIN_FEATURE_RANK", "dfbvideosink:NONE", 0);
    return wxEntry(argc, argv);
}
