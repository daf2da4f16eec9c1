// Sound and AudioClip in a world drawn by the player: without a sound device (this platform)
// nothing is requested and the node rests unavailable, asking for no frames, with its fields,
// box and registration; with a recording device installed by the test the node walks set-up,
// play, stop and termination.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "media/SnAudioClip.h"
#include "media/SnSoundNode.h"
#include "player/ISoundDevice.h"
#include "player/SnScene.h"
#include "player/SnSceneInfo.h"
#include "resources/GFile.h"
#include "resources/GResourceManager.h"
#include "scenegraph/SnSFBool.h"
#include "support/OffscreenPlayer.h"

namespace {

using Clock = std::chrono::steady_clock;

// How long frames go on for a worker's load: only a guard against a hang.
Clock::time_point Deadline()
{
    return Clock::now() + std::chrono::minutes(2);
}

// Writes down every operation it is asked for.
class RecordingEmitter : public ISoundEmitter {
public:
    explicit RecordingEmitter(std::vector<std::string>& log) : log(log) { }
    void Destroy() override { log.push_back("Destroy"); }
    bool IsAlive() override { return alive; }
    void SetDistances(float minBack, float minFront, float maxBack, float maxFront,
                      float intensity) override
    {
        log.push_back("SetDistances " + std::to_string(int(maxFront)));
    }
    void SetIntensity(float) override { log.push_back("SetIntensity"); }
    bool Open(ISoundDevice*, const char* file, bool spatialize) override
    {
        log.push_back(std::string("Open ") + (spatialize ? "spatial" : "flat"));
        return true;
    }
    bool GetStatus(int& isPlaying, int&, double& length, int&, int&) override
    {
        isPlaying = playing;
        length = 2.0;
        return true;
    }
    void Play(bool loop, double start) override
    {
        playing = 1;
        log.push_back("Play");
    }
    void Stop() override
    {
        playing = 0;
        log.push_back("Stop");
    }
    void SetPlayRange(float, float) override { }
    void SetPitch(float) override { }
    void SetLoop(bool) override { log.push_back("SetLoop"); }
    void SetPosition(const Point3<float>& p) override { position = p; }
    void SetDirection(const Point3<float>&) override { }
    void SetVelocity(const Point3<float>&) override { }
    void SetCone(float, float) override { log.push_back("SetCone"); }
    void SetOutsideVolume(float) override { }
    void Close() override { log.push_back("Close"); }
    void WriteSample(const void*, int32_t) override { }

    std::vector<std::string>& log;
    bool alive = true;
    int playing = 0;
    Point3<float> position;
};

class RecordingDevice : public ISoundDevice {
public:
    void Release() override { }
    void Commit() override { log.push_back("Commit"); }
    ISoundEmitter* CreateEmitter(GFileFormat) override
    {
        emitters.emplace_back(new RecordingEmitter(log));
        return emitters.back().get();
    }
    std::vector<std::string> log;
    std::vector<std::unique_ptr<RecordingEmitter>> emitters;
};

const char* const kSoundWorld = "#VRML V2.0 utf8\n"
                                "Transform { translation 0 0 -5 children "
                                "DEF S Sound { location 1 2 3 maxFront 10 intensity 0.5\n"
                                " source DEF C AudioClip { url \"tone.wav\" loop TRUE } } }\n";

class SoundNodeWalk : public ManualClockPlayerTest {
protected:
    void Frame(double dt = 0)
    {
        clock.now += dt;
        player->OnIdle();
        ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    }
    template <class T> T* Node(const char* name)
    {
        return dynamic_cast<T*>(player->getWorld()->getNode(GName(name)));
    }
    void WriteTone()
    {
        FILE* f = std::fopen((dir + "/tone.wav").c_str(), "wb");
        ASSERT_NE(nullptr, f);
        std::fputs("RIFF....WAVE", f);
        std::fclose(f);
    }
    bool Registered(SnNode* node)
    {
        SnSceneInfo* info = player->sceneInfo;
        if (!info)
            return false;
        for (int i = 0; i < info->soundNodes.getNum(); ++i)
            if (info->soundNodes.get1(i) == node)
                return true;
        return false;
    }
    // Outlives the world, whose Sound nodes hold its emitters until the test ends.
    RecordingDevice device;

    static int Count(const std::vector<std::string>& log, const std::string& what)
    {
        int n = 0;
        for (const std::string& entry : log)
            n += entry == what;
        return n;
    }
};

}  // namespace

TEST_F(SoundNodeWalk, WithoutADeviceNothingLoadsAndTheNodeRestsUnavailable)
{
    WriteTone();
    GResourceManager* manager = player->GetResourceManager();
    const int before = manager ? manager->requestedCount.load() : 0;
    Load(kSoundWorld);
    for (int i = 0; i < 3; ++i)
        Frame(0.1);
    auto* sound = Node<SnSound>("S");
    auto* clip = Node<SnAudioClip>("C");
    ASSERT_NE(nullptr, sound);
    ASSERT_NE(nullptr, clip);
    EXPECT_EQ(nullptr, player->GetSoundDevice());
    EXPECT_EQ(kFileNothing, clip->getLoadState());
    EXPECT_EQ(before, manager ? manager->requestedCount.load() : 0);
    EXPECT_EQ(SnSoundNode::emitterUnavailable, sound->getEmitterState());
    EXPECT_TRUE(Registered(sound));
    // The clip never comes, so the ticks of a world at rest ask for no frames.
    player->clearRedraw();
    for (int i = 0; i < 3; ++i) {
        clock.now += 0.1;
        EXPECT_FALSE(player->OnIdle()) << i;
    }
    // Fields and box stay as the world gave them.
    EXPECT_EQ(clip, sound->source.getValue());
    EXPECT_FLOAT_EQ(0.5f, sound->intensity.getValue());
    BBox3<float> box;
    ASSERT_TRUE(sound->getBBoxEx(box));
    EXPECT_EQ(Point3<float>(-9, -8, -7), box.min);
    EXPECT_EQ(Point3<float>(11, 12, 13), box.max);
    SnSFBool on(true);
    sound->set_unload(&on);
    EXPECT_EQ(SnSoundNode::emitterNone, sound->getEmitterState());
}

TEST_F(SoundNodeWalk, AMovieTextureSourceNeverGetsAnEmitter)
{
    player->soundDevice = nullptr;
    Load("#VRML V2.0 utf8\n"
         "DEF S Sound { source MovieTexture { } }\n"
         "DEF N Sound { }\n");
    Frame(0.1);
    auto* sound = Node<SnSound>("S");
    auto* none = Node<SnSound>("N");
    ASSERT_NE(nullptr, sound);
    ASSERT_NE(nullptr, none);
    EXPECT_EQ(SnSoundNode::emitterUnavailable, sound->getEmitterState());
    EXPECT_EQ(SnSoundNode::emitterUnavailable, none->getEmitterState());
    EXPECT_EQ(0, sound->OnTimeChange(sound->getTime()));
    // Only Term leaves the unavailable state.
    sound->Term();
    EXPECT_EQ(SnSoundNode::emitterNone, sound->getEmitterState());
}

TEST_F(SoundNodeWalk, SoundSwitchedOffNeverRequestsTheClip)
{
    WriteTone();
    player->soundDevice = &device;
    player->soundInitPending = false;
    player->SetUseSound(false);
    EXPECT_EQ(nullptr, player->soundDevice);
    Load(kSoundWorld);
    Frame(0.1);
    Frame(0.1);
    auto* clip = Node<SnAudioClip>("C");
    ASSERT_NE(nullptr, clip);
    EXPECT_EQ(kFileSetUp, clip->getLoadState());
    EXPECT_TRUE(device.log.empty());
}

TEST_F(SoundNodeWalk, ARecordingDeviceSeesSetUpPlayAndTermination)
{
    WriteTone();
    Load(kSoundWorld);
    // Loading a world lets the last device go; this one is the new world's.
    player->soundDevice = &device;
    player->soundInitPending = false;
    auto* sound = Node<SnSound>("S");
    auto* clip = Node<SnAudioClip>("C");
    ASSERT_NE(nullptr, sound);
    // The clip loads on a worker; frames go on until it is in.
    for (const auto end = Deadline();
         clip->getLoadState() != kFileProcessed && Clock::now() < end;) {
        Frame(0.01);
        std::this_thread::yield();
    }
    Frame(0.01);
    ASSERT_EQ(kFileProcessed, clip->getLoadState());
    ASSERT_EQ(1u, device.emitters.size());
    EXPECT_EQ(1, Count(device.log, "Open spatial"));
    EXPECT_EQ(1, Count(device.log, "Commit"));
    EXPECT_EQ(1, Count(device.log, "SetDistances 10"));
    EXPECT_EQ(SnSoundNode::emitterPlaying, sound->getEmitterState());
    EXPECT_EQ(1, Count(device.log, "Play"));
    EXPECT_DOUBLE_EQ(2.0, clip->duration.getValue());  // from the emitter's status
    // The emitter sits where the Transform puts the location.
    EXPECT_EQ(Point3<float>(1, 2, -2), device.emitters[0]->position);

    // A Sound no frame draws is muted after that frame.
    sound->SetUnused();
    EXPECT_EQ(SnSoundNode::emitterStopped, sound->getEmitterState());
    EXPECT_EQ(1, Count(device.log, "Stop"));

    // Switching sound on again sets every Sound node up anew.
    Frame(0.1);
    ASSERT_EQ(SnSoundNode::emitterPlaying, sound->getEmitterState());
    player->SetUseSound(true);
    EXPECT_EQ(SnSoundNode::emitterNone, sound->getEmitterState());
    EXPECT_EQ(1, Count(device.log, "Close"));
    EXPECT_EQ(1, Count(device.log, "Destroy"));

    // A dead emitter is dropped and made again on the next frame.
    Frame(0.1);
    ASSERT_EQ(2u, device.emitters.size());
    device.emitters[1]->alive = false;
    Frame(0.1);
    EXPECT_EQ(3u, device.emitters.size());
}

TEST_F(SoundNodeWalk, PrefetchReachesTheClipThroughItsSoundOnlyWithADevice)
{
    WriteTone();
    GResourceManager* manager = player->GetResourceManager();
    auto requests = [manager] { return manager ? manager->requestedCount.load() : 0; };
    // Never drawn: only the prefetch walk reaches the clip, and only through its Sound node.
    Load("#VRML V2.0 utf8\nSwitch { whichChoice -1 choice\n"
         " DEF S Sound { source DEF C AudioClip { url \"tone.wav\" } } }\n");
    Frame(0.1);
    auto* clip = Node<SnAudioClip>("C");
    ASSERT_NE(nullptr, clip);
    ASSERT_EQ(kFileSetUp, clip->getLoadState());

    const int before = requests();
    player->PrefetchNodes();
    EXPECT_EQ(kFileNothing, clip->getLoadState()) << "no device: nothing to play it";
    EXPECT_EQ(before, requests());

    player->soundDevice = &device;
    player->soundInitPending = false;
    clip->url.OnChanged();  // back to a fresh request
    ASSERT_EQ(kFileSetUp, clip->getLoadState());
    player->PrefetchNodes();
    EXPECT_NE(kFileSetUp, clip->getLoadState());
    EXPECT_NE(kFileNothing, clip->getLoadState());
    EXPECT_GT(requests(), before) << "requested before the Sound was ever drawn";
    player->soundDevice = nullptr;
}

TEST_F(SoundNodeWalk, AClipWhoseEveryUrlFailedAsksForNoFramesUntilItsUrlChanges)
{
    Load("#VRML V2.0 utf8\n"
         "DEF S Sound {\n"
         " source DEF C AudioClip { url [\"missing.wav\" \"gone.wav\"] loop TRUE } }\n");
    player->soundDevice = &device;
    player->soundInitPending = false;
    auto* sound = Node<SnSound>("S");
    auto* clip = Node<SnAudioClip>("C");
    ASSERT_NE(nullptr, sound);
    ASSERT_NE(nullptr, clip);
    for (const auto end = Deadline(); clip->getLoadState() != kFileGivenUp && Clock::now() < end;) {
        Frame(0.01);
        std::this_thread::yield();
    }
    ASSERT_EQ(kFileGivenUp, clip->getLoadState());
    Frame(0.01);
    EXPECT_EQ(SnSoundNode::emitterUnavailable, sound->getEmitterState());
    player->clearRedraw();
    for (int i = 0; i < 3; ++i) {
        clock.now += 0.1;
        EXPECT_FALSE(player->OnIdle()) << i;
    }
    EXPECT_TRUE(device.emitters.empty());

    // A URL that loads brings the node back: it sets its sound up and plays.
    WriteTone();
    clip->url.set1String("tone.wav", 0);
    clip->url.OnChanged();
    for (const auto end = Deadline();
         sound->getEmitterState() != SnSoundNode::emitterPlaying && Clock::now() < end;) {
        Frame(0.01);
        std::this_thread::yield();
    }
    EXPECT_EQ(SnSoundNode::emitterPlaying, sound->getEmitterState());
    player->soundDevice = nullptr;
}
