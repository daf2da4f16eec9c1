// Every message a reading reports, in order, errors and warnings alike, and the scene written
// back in each encoding: what must stay the same when the reader changes. The probe prints only
// the first error; this prints them all.
// usage: orvane-read-messages OUTDIR FILE...
//   prints "== FILE" and one line per message ("E: text" / "W: text", line breaks as "\n"), and
//   writes OUTDIR/<n>.wrl, <n>.x3d and <n>.x3dv (n: the file's place on the command line).
#include <cstdio>
#include <string>

#include "base/Ref.h"
#include "player/SnScene.h"
#include "resources/GFile.h"
#include "scenegraph/SnDB.h"
#include "tools/ProbeReporter.h"
#include "tools/ProbeWorld.h"

namespace {

class EveryMessage : public ProbeReporter {
public:
    int Error1(const char* text) override
    {
        say("E", text);
        return ProbeReporter::Error1(text);
    }
    int Warning1(const char* text) override
    {
        say("W", text);
        return 0;
    }

private:
    static void say(const char* kind, const char* text)
    {
        std::string line;
        for (const char* p = text ? text : ""; *p; ++p)
            line += *p == '\n' ? std::string("\\n") : std::string(1, *p);
        std::printf("%s: %s\n", kind, line.c_str());
    }
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: orvane-read-messages OUTDIR FILE...\n");
        return 2;
    }
    SnDB::createFactories();
    GFile::UseUserCacheDirectory();
    const std::string out = argv[1];
    for (int i = 2; i < argc; ++i) {
        std::printf("== %s\n", argv[i]);
        EveryMessage reporter;
        auto* scene = new SnScene;
        scene->AddRef();
        GString message;
        const bool ok = ProbeReadWorld(argv[i], reporter, scene, message);
        std::printf("%s\n", ok ? "OK" : "FAIL");
        if (ok) {
            const struct {
                const char* encoding;
                const char* extension;
            } encodings[] = {{"vrml97", "wrl"}, {"x3d", "x3d"}, {"x3dv", "x3dv"}};
            for (const auto& e : encodings) {
                const std::string name = out + "/" + std::to_string(i - 1) + "." + e.extension;
                if (!ProbeWriteScene(scene, ProbeEncodingFormat(e.encoding), name.c_str(), message))
                    std::printf("WRITE FAIL %s\n", message.getString());
            }
        }
        std::fflush(stdout);
        scene->Release();
    }
    SnDB::deleteFactories();
    return 0;
}
