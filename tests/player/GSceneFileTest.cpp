// Scene files parsed into their target scene, and the EXTERNPROTO scenes the player keeps.

#include "scenegraph/GSceneFile.h"
#include "scenegraph/GSceneFileRef.h"

#include <gtest/gtest.h>

#include "base/GReporter.h"
#include "player/GPlayer.h"
#include "player/SnScene.h"
#include "resources/StreamTestUtil.h"
#include "scenegraph/SnExternProto.h"
#include "scenegraph/SnProto.h"

namespace {

// The order matters to the tests below: the external declaration stands first, so the first entry
// in the list and the first PROTO with a body are different ones.
const std::string kLibrary = "#VRML V2.0 utf8\n"
                             "EXTERNPROTO Far [ ] \"far.wrl\"\n"
                             "PROTO First [ ] { }\n"
                             "PROTO Second [ field SFInt32 n 1 ] { }\n";

// Stores error texts in place of showing them, so a test can check that a load reported none.
class QuietReporter : public GReporter {
public:
    int Error1(const char* text) override
    {
        errors.push_back(text);
        return 0;
    }
    std::vector<std::string> errors;
};

// The tests parse files into one target scene, which starts out empty and is held by the fixture,
// so declarations can still be counted after the file is done.
class SceneFileTest : public ::testing::Test {
protected:
    SceneFileTest() : target(new SnScene) { }

    // A scene file for path with the target attached, as the loader prepares one.
    Ref<GSceneFile> Prepare(const std::string& path)
    {
        Ref<GSceneFile> file(new GSceneFile);
        file->reporter = &reporter;
        file->Set(path.c_str());
        // A loader thread may work on a file, so the target is attached under the file's mutex.
        // The guard ends with this function, before the processing step starts.
        std::lock_guard<std::recursive_mutex> guard(file->mutex);
        file->SetTarget(target);
        return file;
    }

    TempDir dir;
    QuietReporter reporter;
    Ref<SnScene> target;
};

}  // namespace

TEST_F(SceneFileTest, TheWorkerStepLoadsAndParsesOnce)
{
    const std::string path = dir / "lib.wrl";
    WriteFile(path, kLibrary);
    Ref<GSceneFile> file = Prepare(path);
    EXPECT_EQ(0, file->ProcessEx());
    EXPECT_EQ(kFileLocal, file->state);
    EXPECT_TRUE(file->parsed);
    // Loading and parsing have separate results: ProcessEx returns that of the load, parseResult
    // that of the parse.
    EXPECT_EQ(0, file->parseResult);
    // Far, First and Second: external declarations count as well.
    EXPECT_EQ(3, target->getProtos().getNum());
    EXPECT_EQ(0, target->parseCount.load());

    // Already loaded and parsed: nothing is read again.
    EXPECT_EQ(0, file->ProcessEx());
    EXPECT_EQ(3, target->getProtos().getNum());
    EXPECT_TRUE(reporter.errors.empty());
}

TEST_F(SceneFileTest, AFileLoadedEarlierIsParsedByTheNextStep)
{
    const std::string path = dir / "lib.wrl";
    WriteFile(path, kLibrary);
    Ref<GSceneFile> file(new GSceneFile);
    file->Set(path.c_str());
    // Loads the file only. With no target there is nothing to parse into, so the parse is left for
    // later.
    ASSERT_EQ(0, file->Process());
    EXPECT_FALSE(file->parsed);  // no target yet
    {
        std::lock_guard<std::recursive_mutex> guard(file->mutex);
        file->SetTarget(target);
    }
    // The data is already there, so this step just makes up for the missing parse.
    EXPECT_EQ(0, file->ProcessEx());
    EXPECT_TRUE(file->parsed);
    EXPECT_EQ(3, target->getProtos().getNum());
}

TEST_F(SceneFileTest, WhatIsNotParsed)
{
    // An image is no scene: -5, and the parsed mark is cleared again.
    const std::string picture = dir / "p.jpg";
    WriteFile(picture, std::string("\xff\xd8\xff\xe0", 4) + std::string(64, 'x'));
    Ref<GSceneFile> image = Prepare(picture);
    // Loading the picture succeeds, so the step returns 0 and the refusal shows in parseResult
    // alone.
    EXPECT_EQ(0, image->ProcessEx());
    EXPECT_EQ(-5, image->parseResult);
    EXPECT_FALSE(image->parsed);

    // A killed file is not parsed, though its copy is present.
    const std::string path = dir / "lib.wrl";
    WriteFile(path, kLibrary);
    Ref<GSceneFile> killed = Prepare(path);
    killed->Kill();
    // The return value is left unchecked; what counts is that the killed file leaves the target
    // untouched.
    killed->ProcessEx();
    EXPECT_FALSE(killed->parsed);
    // The picture above used the same target, so zero declarations covers both files.
    EXPECT_EQ(0, target->getProtos().getNum());

    // A missing file: the load step's failure is the answer.
    Ref<GSceneFile> missing = Prepare(dir / "none.wrl");
    // Expects a negative result, since the arguments read as 0 > result.
    EXPECT_GT(0, missing->ProcessEx());
    EXPECT_EQ(kFileFailed, missing->state);
    EXPECT_FALSE(missing->parsed);
}

TEST_F(SceneFileTest, TheHandleMakesSceneFilesAndProcessesThemAtOnce)
{
    const std::string path = dir / "lib.wrl";
    WriteFile(path, kLibrary);
    GSceneFileRef handle;
    GString resolved;
    // Setting up only prepares the file. It is not loaded yet, which leaves time to attach the
    // target.
    ASSERT_EQ(kFileSetUp,
              handle.SetupUrl("", path.c_str(), "", "test", kFileReportErrors, nullptr, 0,
                              Poco::Timestamp(0), &reporter, nullptr, resolved, nullptr));
    GFile* file = handle.GetFile();
    // The type is checked before the static_cast below, which would not notice a wrong one.
    ASSERT_TRUE(file && file->IsA(GSceneFile::info));
    {
        std::lock_guard<std::recursive_mutex> guard(file->mutex);
        static_cast<GSceneFile*>(file)->SetTarget(target);
    }
    // The handle answers with the file's state, not with 0 for success as the file's own step
    // does.
    EXPECT_EQ(kFileLocal, handle.Process());
    EXPECT_EQ(3, target->getProtos().getNum());
}

TEST(PlayerProtoScenes, KeptScenesAnswerByUrlAndName)
{
    TempDir dir;
    const std::string path = dir / "lib.wrl";
    WriteFile(path, kLibrary);
    GPlayer* player = new GPlayer;
    player->AddRef();
    auto* scene = new SnScene;
    scene->AddRef();
    scene->SetUrl(path.c_str());
    scene->SetBaseUrl((dir.path + "/").c_str());
    Ref<GSceneFile> file(new GSceneFile);
    file->Set(path.c_str());
    {
        std::lock_guard<std::recursive_mutex> guard(file->mutex);
        file->SetTarget(scene);
    }
    ASSERT_EQ(0, file->ProcessEx());
    ASSERT_EQ(0, file->parseResult);
    // A world node in the kept scene goes; the declarations stay.
    scene->addChild(new SnScene);
    // Makes sure there is a child to lose; otherwise the empty list checked later would prove
    // nothing.
    ASSERT_EQ(1, scene->children.getNum());

    player->addProtoScene(scene);
    // Adding the same scene again must not create a second entry.
    player->addProtoScene(scene);
    EXPECT_EQ(1, player->getProtoScenes().getNum());
    EXPECT_EQ(0, scene->children.getNum());
    EXPECT_EQ(3, scene->getProtos().getNum());

    SnProto* second = player->getProto(path.c_str(), "Second");
    ASSERT_NE(nullptr, second);
    EXPECT_STREQ("Second", second->GetType());
    // Without a name: the first PROTO that is not external.
    SnProto* first = player->getProto(path.c_str(), "");
    ASSERT_NE(nullptr, first);
    // Far comes earlier in the file but is external, so it is passed over in favour of First.
    EXPECT_STREQ("First", first->GetType());
    EXPECT_EQ(nullptr, player->getProto(path.c_str(), "Missing"));
    EXPECT_EQ(nullptr, player->getProto((dir / "other.wrl").c_str(), "Second"));
    // An empty URL matches no kept scene, even though the name exists in one.
    EXPECT_EQ(nullptr, player->getProto("", "Second"));
    // The declarations of a kept file resolve their URLs against that file's folder.
    auto* far = static_cast<SnExternProto*>(scene->getProtos().get1(0));
    ASSERT_TRUE(far->IsA(SnExternProto::info));
    EXPECT_EQ(far, scene->getProto("Far"));
    // Far was given no base URL of its own by the test; it answers with the one set on the scene.
    EXPECT_EQ(dir.path + "/", far->getBaseUrl().getString());

    scene->Release();
    player->Release();
}

// With no PROTO that has a body, a request without a name falls back to the first external
// declaration. An empty and a null name are treated alike.
TEST(PlayerProtoScenes, ASceneOfExternalDeclarationsOnlyAnswersTheFirst)
{
    auto* scene = new SnScene;
    scene->AddRef();
    auto* a = new SnExternProto;
    a->setClassName(GName("A"));
    auto* b = new SnExternProto;
    b->setClassName(GName("B"));
    scene->SetBaseUrl("http://example.invalid/lib/");
    scene->addProto(a);
    scene->addProto(b);
    EXPECT_EQ(a, scene->getProto(""));
    EXPECT_EQ(a, scene->getProto(nullptr));
    EXPECT_STREQ("http://example.invalid/lib/", b->getBaseUrl().getString());
    scene->Release();
}
