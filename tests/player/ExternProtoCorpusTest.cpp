// The EXTERNPROTO worlds of the corpus load their PROTOs from the library files beside them.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/GReporter.h"
#include "io/ReadVrmlFile.h"
#include "player/GPlayer.h"
#include "player/SnScene.h"
#include "render/GTraversal.h"
#include "scenegraph/SnDB.h"
#include "scenegraph/SnExternProto.h"

namespace {

// Reads six worlds twice, first without the loader pool and then with it, and waits for each
// prototype a world declares to resolve. Every round builds its own factories, reporter, player
// and scene and tears them down at its end, so no state passes between worlds but the count of
// resolved prototypes. The reporter gathers error texts, which decide afterwards whether an
// unresolved prototype is excused or fails the test.
class ListReporter : public GReporter {
public:
    int Error1(const char* text) override
    {
        errors.push_back(text);
        return 0;
    }
    int Status1(const char*) override { return 0; }
    std::string Matching(const char* part) const
    {
        std::string found;
        for (const std::string& e : errors)
            if (e.find(part) != std::string::npos)
                found += e + "\n";
        return found;
    }
    std::vector<std::string> errors;
};

// Only the classic-encoding libraries of this machine: the lists also name the files on the
// web, which a test must not reach, and X3D XML libraries, which the XML reader's tests cover.
void KeepLocalUrls(SnExternProto* proto)
{
    // The kept entries are copied out first because the same list is then resized and overwritten.
    // Order is preserved: if only entry 1 of three is dropped, entries 0 and 2 become 0 and 1.
    std::vector<GString> local;
    for (int i = 0; i < proto->url.getNum(); i++) {
        const char* url = proto->url[i].getString();
        // Requiring the '#' here is also what lets the test cut the library name at that character
        // later.
        if (!std::strstr(url, "://") && std::strstr(url, ".wrl#"))
            local.push_back(proto->url[i]);
    }
    proto->url.makeRoom(int(local.size()), false);
    for (int i = 0; i < int(local.size()); i++)
        proto->url.set1String(local[i].getString(), i);
}

}  // namespace

TEST(ExternProtoCorpus, LibrariesBesideTheWorldsLoad)
{
    const std::filesystem::path folder =
        std::filesystem::path(ORVANE_SHARED_DIR) / "corpus/sourcebook/Chapter31-Prototypes";
    if (!std::filesystem::exists(folder))
        GTEST_SKIP() << "no corpus at " << folder;
    const char* worlds[] = {
        "Figure31.3MaterialExternalPrototypes.wrl",
        "Figure31.5WoodAppearanceExternalPrototypes.wrl",
        "Figure31.7DonutExternalPrototype.wrl",
        "Figure31.3MaterialExternalPrototypes.x3dv",
        "Figure31.5WoodAppearanceExternalPrototypes.x3dv",
        "Figure31.7DonutExternalPrototype.x3dv",
    };
    int loaded = 0;
    for (int background = 0; background < 2; background++) {
        for (const char* name : worlds) {
            SCOPED_TRACE(std::string(name) + (background ? " (background)" : " (at once)"));
            SnDB::createFactories();
            // A fresh reporter for each world keeps one world's errors from excusing a failure in
            // another.
            ListReporter reporter;
            auto* player = new GPlayer;
            player->AddRef();
            player->setHostReporter(&reporter);
            if (background)
                player->StartLoaderPool();
            const std::string path = (folder / name).string();
            auto* scene = new SnScene;
            scene->AddRef();
            scene->setBrowser(player);
            scene->SetUrl(path.c_str());
            scene->SetBaseUrl((folder.string() + "/").c_str());
            ReadVrmlFile(path.c_str(), 0, nullptr, &reporter, scene, 0);

            GTraversal t;
            t.player = player;
            t.loadModes[4] = 2;
            const int n = scene->getProtos().getNum();
            EXPECT_GT(n, 0);
            for (int i = 0; i < n; i++) {
                auto* proto = static_cast<SnExternProto*>(scene->getProtos().get1(i));
                // The cast above is unchecked, so this must pass before url or the load state is
                // touched.
                ASSERT_TRUE(proto->IsA(SnExternProto::info));
                KeepLocalUrls(proto);
                const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
                // Each pass asks again and then runs the player's tasks. A processed file ends the
                // wait even without a PROTO, since more polling would only run into the deadline.
                while (!proto->getProto(t) && proto->getLoadState() != kFileGivenUp &&
                       proto->getLoadState() != kFileProcessed &&
                       std::chrono::steady_clock::now() < end) {
                    player->CheckTasks();
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
                // The count guards url[0]: a prototype left with no local URL gets no excuse and
                // fails below.
                if (!proto->getProto() && proto->url.getNum() > 0) {
                    // A library whose body uses a node class not built yet cannot give its PROTO.
                    std::string library = proto->url[0].getString();
                    // "lib.wrl#Lamp" becomes "lib.wrl", the part to look for in the error texts.
                    library.resize(library.find('#'));
                    // Both texts must have been reported, though not necessarily in the same
                    // message.
                    if (!reporter.Matching(library.c_str()).empty() &&
                        !reporter.Matching("Unknown node class").empty())
                        continue;
                }
                ASSERT_NE(nullptr, proto->getProto()) << proto->GetType() << "\n"
                                                      << reporter.Matching("");
                EXPECT_STREQ(proto->GetType(), proto->getProto()->GetType());
                loaded++;
            }
            EXPECT_EQ("", reporter.Matching("EXTERNPROTO"));
            EXPECT_EQ("", reporter.Matching("File Error"));
            scene->Release();
            player->Term();
            player->Release();
            SnDB::deleteFactories();
        }
    }
    // Excused prototypes are not counted, so a run in which every one was excused still fails.
    EXPECT_GT(loaded, 0);
}
