// MovieTexture drawn through the player on a clock the test moves: the frames of an animated GIF
// at the times they are due, the first frame of a generated video, the "useMovies" switch,
// files that cannot be used, and the Sound nodes' walk without a sound device and with a
// recording one.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <Poco/Timestamp.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "media/GMovieFrames.h"
#include "media/ImageFixtures.h"
#include "media/MovieFixtures.h"
#include "media/SnAudioClip.h"
#include "media/SnMovieTexture.h"
#include "media/SnSoundNode.h"
#include "media/SnStereoMovieTexture.h"
#include "player/ISoundDevice.h"
#include "player/SnScene.h"
#include "player/SnSceneInfo.h"
#include "render/GglRenderTraversal.h"
#include "resources/GFile.h"
#include "resources/GResourceManager.h"
#include "scenegraph/SnSFBool.h"
#include "scenegraph/SnSFNumber.h"
#include "support/OffscreenPlayer.h"
#include "support/SwapAfterOpen.h"
#include "support/WarningLog.h"

namespace {

// Red, green and blue, 100 ms each.
fixtures::Bytes ThreeFrameGif()
{
    const std::vector<uint8_t> palette = {255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0};
    std::vector<fixtures::GifFrame> frames;
    for (uint8_t index = 0; index < 3; ++index) {
        fixtures::GifFrame f;
        f.width = f.height = 2;
        f.indices.assign(4, index);
        f.delay = 10;
        frames.push_back(f);
    }
    return fixtures::Gif(2, 2, palette, frames);
}

// A box face filling the view, unlit unless a material is given, with the texture given.
std::string Quad(const std::string& texture, const std::string& material = "")
{
    return "#VRML V2.0 utf8\n"
           "Viewpoint { position 0 0 3.41421 }\n"
           "Shape { appearance Appearance { " +
        material + " texture " + texture + " } geometry Box { size 2 2 2 } }\n";
}

bool NearColour(const OffscreenPlayerTest::Rgba& px, int r, int g, int b, int tolerance = 48)
{
    return std::abs(px[0] - r) <= tolerance && std::abs(px[1] - g) <= tolerance &&
        std::abs(px[2] - b) <= tolerance;
}

// The warnings of one test, and its errors apart.
class ErrorLog : public WarningLog {
public:
    int Error1(const char* text) override
    {
        errors.push_back(text ? text : "");
        return 0;
    }
    std::vector<std::string> errors;
};

class MovieTextureDraw : public ManualClockPlayerTest {
protected:
    void Frame(double dt = 0)
    {
        clock.now += dt;
        player->OnIdle();
        ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    }
    void Settle()
    {
        for (int frames = 0; frames < 5000; ++frames) {
            Frame();
            if (player->pendingLoadsLastFrame == 0)
                return;
            std::this_thread::yield();
        }
        ADD_FAILURE() << "loads did not finish";
    }
    void Write(const std::string& name, const fixtures::Bytes& bytes)
    {
        FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
        ASSERT_NE(nullptr, f);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    template <class T> T* Node(const char* name)
    {
        return dynamic_cast<T*>(player->getWorld()->getNode(GName(name)));
    }
    OffscreenPlayerTest::Rgba Centre() { return Pixel(kSize / 2, kSize / 2); }
    int Requests()
    {
        GResourceManager* manager = player->GetResourceManager();
        return manager ? manager->requestedCount.load() : 0;
    }
};

}  // namespace

TEST_F(MovieTextureDraw, GifShowsTheFrameThatIsDue)
{
    Write("movie.gif", ThreeFrameGif());
    Load(Quad("DEF M MovieTexture { url \"movie.gif\" loop TRUE }").c_str());
    Settle();
    auto* movie = Node<SnMovieTexture>("M");
    ASSERT_NE(nullptr, movie);
    ASSERT_EQ(SnMovieTexture::MEDIA_GIF, movie->getMediaKind());
    EXPECT_EQ(3, movie->getFrameCount());
    EXPECT_NEAR(0.3, movie->duration.getValue(), 1e-6);
    EXPECT_EQ(Point2d<float>(2, 2), movie->imageSize.getValue());
    EXPECT_TRUE(movie->isLoaded.getValue());

    // Restart the clip now (a looping clip is active: a start and a stop of the same value in
    // the same time step restart it), then look 50 ms (frame 1) and 250 ms (frame 3) into it.
    SnSFTime start(movie->getTime());
    movie->set_startTime(&start);
    EXPECT_NE(start.getValue(), movie->startTime.getValue());
    movie->set_stopTime(&start);
    EXPECT_EQ(start.getValue(), movie->startTime.getValue());
    Frame(0.05);
    EXPECT_EQ(0, movie->getCurrentFrame());
    EXPECT_TRUE(NearColour(Centre(), 255, 0, 0)) << Text(Centre());
    Frame(0.2);
    EXPECT_EQ(2, movie->getCurrentFrame());
    EXPECT_EQ(2, movie->getDefinedFrame());
    EXPECT_FALSE(movie->isFrameDirty());
    EXPECT_TRUE(NearColour(Centre(), 0, 0, 255)) << Text(Centre());
    EXPECT_NEAR(0.2, movie->mediaTime.getValue(), 1e-9);
    // Looping: 0.35 s into the clip is 0.05 s into its second round.
    Frame(0.1);
    EXPECT_EQ(0, movie->getCurrentFrame());
    EXPECT_TRUE(NearColour(Centre(), 255, 0, 0)) << Text(Centre());
    // After a device reset the frame is uploaded again.
    movie->ReleaseSurface();
    EXPECT_EQ(nullptr, movie->getTexture());
    Frame();
    EXPECT_NE(nullptr, movie->getTexture());
    EXPECT_TRUE(NearColour(Centre(), 255, 0, 0)) << Text(Centre());
    // Dropped by an unload walk, the movie loads again when next drawn.
    movie->Term();
    EXPECT_EQ(SnMovieTexture::MEDIA_NONE, movie->getMediaKind());
    Settle();
    EXPECT_EQ(SnMovieTexture::MEDIA_GIF, movie->getMediaKind());
    EXPECT_TRUE(NearColour(Centre(), 255, 0, 0)) << Text(Centre());
    // A new url drops the movie and loads again.
    ASSERT_TRUE(movie->url.set("\"missing.gif\""));
    EXPECT_EQ(SnMovieTexture::MEDIA_NONE, movie->getMediaKind());
    EXPECT_EQ(kFileSetUp, movie->getLoadState());
}

TEST_F(MovieTextureDraw, SpeedTwoShowsTheThirdFrameAtAnEighthOfASecond)
{
    Write("movie.gif", ThreeFrameGif());
    Load(Quad("DEF M MovieTexture { url \"movie.gif\" speed 2 }").c_str());
    Settle();
    auto* movie = Node<SnMovieTexture>("M");
    ASSERT_NE(nullptr, movie);
    // Long past its clip length after -1, the clip is not active: a new start is taken.
    EXPECT_FALSE(movie->isActive.getValue());
    SnSFTime start(movie->getTime());
    movie->set_startTime(&start);
    Frame(0.125);  // 0.25 s of clip time
    EXPECT_TRUE(movie->isActive.getValue());
    EXPECT_EQ(2, movie->getCurrentFrame());
    EXPECT_TRUE(NearColour(Centre(), 0, 0, 255)) << Text(Centre());
    // A frame that stays selected is not uploaded again.
    Frame(0.001);
    EXPECT_FALSE(movie->isFrameDirty());
}

TEST_F(MovieTextureDraw, GeneratedVideoShowsItsFirstFrameColour)
{
    if (!GMovieFrames::IsAvailable())
        GTEST_SKIP() << "GStreamer's playbin, appsink or videoconvert is not installed";
    std::string why;
    const std::string path = dir + "/clip.ogv";
    if (!fixtures::SolidColourMovie(path, 0x00ff00, 32, 32, 5, why))
        GTEST_SKIP() << "no test movie: " << why;
    Load(Quad("DEF M MovieTexture { url \"clip.ogv\" }").c_str());
    Settle();
    Frame();
    auto* movie = Node<SnMovieTexture>("M");
    ASSERT_NE(nullptr, movie);
    ASSERT_EQ(SnMovieTexture::MEDIA_PLAYER, movie->getMediaKind());
    EXPECT_TRUE(movie->isLoaded.getValue());
    EXPECT_EQ(Point2d<float>(32, 32), movie->imageSize.getValue());
    EXPECT_NEAR(0.5, movie->duration.getValue(), 0.05);
    EXPECT_TRUE(NearColour(Centre(), 0, 255, 0)) << Text(Centre());
}

TEST_F(MovieTextureDraw, AGeneratedMpeg1MovieShowsItsFirstFrameColour)
{
    if (!GMovieFrames::IsAvailable())
        GTEST_SKIP() << "GStreamer's playbin, appsink or videoconvert is not installed";
    std::string why;
    if (!fixtures::SolidColourMpeg1(dir + "/clip.mpg", 0xff0000, 64, 48, 10, why))
        GTEST_SKIP() << "no MPEG-1 test movie: " << why;
    ErrorLog errors;
    Load(Quad("DEF M MovieTexture { url \"clip.mpg\" }").c_str());
    Settle();
    Frame();
    auto* movie = Node<SnMovieTexture>("M");
    ASSERT_NE(nullptr, movie);
    ASSERT_EQ(SnMovieTexture::MEDIA_PLAYER, movie->getMediaKind())
        << testing::PrintToString(errors.errors);
    EXPECT_TRUE(movie->isLoaded.getValue());
    EXPECT_EQ(Point2d<float>(64, 48), movie->imageSize.getValue());
    EXPECT_TRUE(NearColour(Centre(), 255, 0, 0)) << Text(Centre());
    EXPECT_TRUE(errors.errors.empty()) << testing::PrintToString(errors.errors);
}

TEST_F(MovieTextureDraw, AMovieWithoutItsDecoderIsReportedOnceByNameAndDecoder)
{
    if (!GMovieFrames::IsAvailable())
        GTEST_SKIP() << "GStreamer's playbin, appsink or videoconvert is not installed";
    std::string why;
    // A name of its own: each file is reported once in a process.
    const std::string name = "undecodable-" + std::to_string(::getpid()) + ".mpg";
    if (!fixtures::SolidColourMpeg1(dir + "/" + name, 0x00ff00, 32, 32, 5, why))
        GTEST_SKIP() << "no MPEG-1 test movie: " << why;
    fixtures::HiddenDecoders hidden("video/mpeg, mpegversion=(int)1, systemstream=(boolean)false");
    ASSERT_GT(hidden.Count(), 0);
    ErrorLog errors;
    // Two textures of the same movie, and the world loaded twice: one message.
    const std::string world = Quad("DEF M MovieTexture { url \"" + name + "\" }",
                                   "material Material { diffuseColor 0 0 0 emissiveColor 1 1 0 }") +
        "Shape { appearance Appearance { texture MovieTexture { url \"" + name +
        "\" } } geometry Box { size 0.1 0.1 0.1 } }\n";
    for (int load = 0; load < 2; ++load) {
        Load(world.c_str());
        Settle();
        Frame(0.5);
    }
    auto* movie = Node<SnMovieTexture>("M");
    ASSERT_NE(nullptr, movie);
    EXPECT_FALSE(movie->isLoaded.getValue());
    EXPECT_EQ(-1, movie->duration.getValue());
    ASSERT_EQ(1u, errors.errors.size()) << testing::PrintToString(errors.errors);
    EXPECT_NE(errors.errors[0].find(name), std::string::npos) << errors.errors[0];
    EXPECT_NE(errors.errors[0].find("MPEG-1"), std::string::npos) << errors.errors[0];
    EXPECT_TRUE(NearColour(Centre(), 255, 255, 0)) << Text(Centre());
}

TEST_F(MovieTextureDraw, FramesOfAGeneratedVideoFollowTheClipPosition)
{
    if (!GMovieFrames::IsAvailable())
        GTEST_SKIP() << "GStreamer's playbin, appsink or videoconvert is not installed";
    std::string why;
    const std::string path = dir + "/clip.ogv";
    if (!fixtures::SolidColourMovie(path, 0x0000ff, 16, 8, 10, why))
        GTEST_SKIP() << "no test movie: " << why;
    GMovieFrames frames;
    ASSERT_EQ(1, frames.Open(path.c_str()));
    EXPECT_EQ(16, frames.Width());
    EXPECT_EQ(8, frames.Height());
    EXPECT_EQ(0, frames.FrameNumber());
    EXPECT_TRUE(frames.SeekFrame(0.55));
    EXPECT_EQ(5, frames.FrameNumber());
    EXPECT_FALSE(frames.SeekFrame(0.58));  // the same frame
    EXPECT_TRUE(frames.SeekFrame(0.15));   // back: a seek
    EXPECT_EQ(1, frames.FrameNumber());
    EXPECT_TRUE(frames.SeekFrame(5.0));  // past the end: the last frame
    EXPECT_EQ(9, frames.FrameNumber());
    ASSERT_NE(nullptr, frames.Pixels());
    EXPECT_NEAR(255, frames.Pixels()[2], 48);
}

// A movie is opened once, as a regular file, and decoded from that descriptor: a file put under its
// name after the open is never read, and a FIFO given as the movie is refused without waiting.
TEST_F(MovieTextureDraw, AMovieIsDecodedFromTheFileItOpened)
{
    if (!GMovieFrames::IsAvailable())
        GTEST_SKIP() << "GStreamer's playbin, appsink or videoconvert is not installed";
    std::string why;
    const std::string path = dir + "/clip.ogv";
    if (!fixtures::SolidColourMovie(path, 0x0000ff, 16, 8, 10, why))
        GTEST_SKIP() << "no test movie: " << why;
    Write("other.ogv", "this is no movie at all");
    GMovieFrames frames;
    {
        const SwapAfterOpen swap(path, dir + "/other.ogv");
        ASSERT_EQ(1, frames.Open(path.c_str()));
        EXPECT_TRUE(SwapAfterOpen::Done());
    }
    EXPECT_EQ(16, frames.Width());
    EXPECT_TRUE(frames.SeekFrame(0.55));
    EXPECT_EQ(5, frames.FrameNumber());
    ASSERT_NE(nullptr, frames.Pixels());
    EXPECT_NEAR(255, frames.Pixels()[2], 48);
    frames.Close();

    const std::string fifo = dir + "/pipe.ogv";
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    EXPECT_EQ(-6, frames.Open(fifo.c_str()));
    EXPECT_FALSE(frames.IsOpen());
}

TEST_F(MovieTextureDraw, MoviesSwitchedOffNeverRequestTheirFile)
{
    Write("movie.gif", ThreeFrameGif());
    player->SetOption("useMovies", "FALSE");
    ASSERT_EQ(0, player->movieMode);
    const int before = Requests();
    Load(Quad("DEF M MovieTexture { url \"movie.gif\" loop TRUE }").c_str());
    for (int i = 0; i < 5; ++i)
        Frame(0.1);
    auto* movie = Node<SnMovieTexture>("M");
    ASSERT_NE(nullptr, movie);
    EXPECT_EQ(before, Requests());
    EXPECT_EQ(kFileSetUp, movie->getLoadState());
    EXPECT_FALSE(movie->isLoaded.getValue());
    EXPECT_EQ(SnMovieTexture::MEDIA_NONE, movie->getMediaKind());

    // Switched on, the next frames request and show it.
    ASSERT_TRUE(player->SetOption("useMovies", "TRUE"));
    ASSERT_EQ(2, player->movieMode);
    Settle();
    EXPECT_EQ(SnMovieTexture::MEDIA_GIF, movie->getMediaKind());
    EXPECT_TRUE(movie->isLoaded.getValue());
}

TEST_F(MovieTextureDraw, UnusableFilesGiveUpOnceAndDrawUntextured)
{
    const struct {
        const char* name;
        fixtures::Bytes bytes;
    } cases[] = {
        {"bad.gif", "GIF89a\x02\x00"},                      // cut short
        {"empty.gif", fixtures::Gif(0, 0, {0, 0, 0}, {})},  // no frame at all
        {"bad.ogv", "this is no movie at all"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.name, c.bytes);
        WarningLog log;
        Load(Quad(std::string("DEF M MovieTexture { url \"") + c.name + "\" }",
                  "material Material { diffuseColor 0 0 0 emissiveColor 1 1 0 }")
                 .c_str());
        Settle();
        Frame(0.5);
        auto* movie = Node<SnMovieTexture>("M");
        ASSERT_NE(nullptr, movie);
        EXPECT_EQ(kFileGivenUp, movie->getLoadState());
        EXPECT_FALSE(movie->isLoaded.getValue());
        EXPECT_EQ(-1, movie->duration.getValue());
        EXPECT_EQ(SnMovieTexture::MEDIA_NONE, movie->getMediaKind());
        int said = 0;
        for (const std::string& w : log.warnings)
            said += w.find("Missing or bad MovieTexture file") != std::string::npos;
        EXPECT_EQ(1, said) << log.all();
        EXPECT_TRUE(movie->isDefined());  // no new attempt every frame
        EXPECT_TRUE(NearColour(Centre(), 255, 255, 0)) << Text(Centre());
    }
}

TEST_F(MovieTextureDraw, PrefetchLoadsTheFileWithoutDefiningIt)
{
    Write("movie.gif", ThreeFrameGif());
    // Inside a Switch that shows nothing: only the prefetch walk reaches the texture.
    Load("#VRML V2.0 utf8\nDEF S Switch { whichChoice -1 choice Shape { appearance Appearance {"
         " texture DEF M MovieTexture { url \"movie.gif\" } } geometry Box {} } }\n");
    Frame();
    auto* movie = Node<SnMovieTexture>("M");
    ASSERT_NE(nullptr, movie);
    ASSERT_EQ(kFileSetUp, movie->getLoadState()) << "not drawn, not loaded";
    player->PrefetchNodes();
    EXPECT_EQ(kFileLocal, movie->getLoadState()) << "present on the prefetch walk";
    EXPECT_EQ(SnMovieTexture::MEDIA_NONE, movie->getMediaKind()) << "defined only when drawn";
    EXPECT_FALSE(movie->isLoaded.getValue());

    // Switched off by option, the prefetch walk asks for nothing either.
    player->SetOption("useMovies", "FALSE");
    SnSFBool unload(true);
    movie->set_unload(&unload);
    const int before = Requests();
    player->PrefetchNodes();
    EXPECT_EQ(kFileSetUp, movie->getLoadState());
    EXPECT_EQ(before, Requests());
}

TEST_F(MovieTextureDraw, MediaForThePlayerIsNeverDownloadedAndFailsWithAMessage)
{
    // Garbage in files the media player would take by URL: RealMedia by its extension, Flash by
    // the "flash:" prefix, any file with "stream" set. This host has no such player for them.
    Write("clip.rm", "no real media");
    Write("clip.swf", "no flash either");
    Write("clip.ogv", "not a movie");
    const char* cases[] = {
        "DEF M MovieTexture { url \"clip.rm\" }",
        "DEF M MovieTexture { url \"flash:clip.swf\" }",
        "DEF M MovieTexture { url \"clip.ogv\" stream TRUE }",
    };
    for (const char* texture : cases) {
        SCOPED_TRACE(texture);
        WarningLog log;
        const int before = Requests();
        Load(Quad(texture, "material Material { diffuseColor 0 0 0 emissiveColor 1 1 0 }").c_str());
        Settle();
        Frame(0.5);
        auto* movie = Node<SnMovieTexture>("M");
        ASSERT_NE(nullptr, movie);
        EXPECT_EQ(before, Requests()) << "handed over by URL, never fetched";
        EXPECT_EQ(kFileGivenUp, movie->getLoadState());
        EXPECT_FALSE(movie->isLoaded.getValue());
        EXPECT_EQ(-1, movie->duration.getValue());
        int said = 0;
        for (const std::string& w : log.warnings)
            said += w.find("Missing or bad media file") != std::string::npos;
        EXPECT_EQ(1, said) << log.all();
        EXPECT_TRUE(NearColour(Centre(), 255, 255, 0)) << Text(Centre());
    }
}

TEST_F(MovieTextureDraw, AStreamedVideoPlaysFromItsUrlWithoutADownload)
{
    if (!GMovieFrames::IsAvailable())
        GTEST_SKIP() << "GStreamer's playbin, appsink or videoconvert is not installed";
    std::string why;
    if (!fixtures::SolidColourMovie(dir + "/clip.ogv", 0x00ff00, 32, 32, 5, why))
        GTEST_SKIP() << "no test movie: " << why;
    const int before = Requests();
    Load(Quad("DEF M MovieTexture { url \"clip.ogv\" stream TRUE }").c_str());
    Settle();
    Frame();
    auto* movie = Node<SnMovieTexture>("M");
    ASSERT_NE(nullptr, movie);
    EXPECT_EQ(before, Requests());
    ASSERT_EQ(SnMovieTexture::MEDIA_PLAYER, movie->getMediaKind());
    EXPECT_TRUE(movie->isLoaded.getValue());
    EXPECT_TRUE(NearColour(Centre(), 0, 255, 0)) << Text(Centre());
}

TEST_F(MovieTextureDraw, AnExpiredStillPictureLoadsAgain)
{
    Write("still.jpg", fixtures::Jpeg(2, 2, 3, {255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0}));
    Load(Quad("DEF M MovieTexture { url \"still.jpg\" }").c_str());
    Settle();
    Frame();
    auto* movie = Node<SnMovieTexture>("M");
    ASSERT_NE(nullptr, movie);
    ASSERT_EQ(SnMovieTexture::MEDIA_STILL, movie->getMediaKind());
    ASSERT_EQ(kFileProcessed, movie->getLoadState());
    EXPECT_EQ(0, movie->SetCurrentFrame(1.0)) << "no expiry: nothing to do";

    // A file whose expiry has passed is asked for again on the next drawing pass.
    movie->getFileRef().expiry = Poco::Timestamp::fromEpochTime(1000);
    EXPECT_EQ(1, movie->SetCurrentFrame(1.0));
    EXPECT_EQ(kFileSetUp, movie->getLoadState());
    EXPECT_FALSE(movie->isDefined());
    movie->getFileRef().expiry = Poco::Timestamp(0);
    Settle();
    Frame();
    EXPECT_EQ(kFileProcessed, movie->getLoadState()) << "loaded again";
    EXPECT_TRUE(movie->isDefined());
    EXPECT_TRUE(NearColour(Centre(), 255, 0, 0)) << Text(Centre());
}

TEST_F(MovieTextureDraw, AStereoMovieTextureAnimatesItsGifAsAMovieTextureDoes)
{
    Write("movie.gif", ThreeFrameGif());
    const std::string fields = "url \"movie.gif\" loop TRUE speed 2";
    Load(("#VRML V2.0 utf8\n"
          "Viewpoint { position 0 0 3.41421 }\n"
          "Transform { translation -1 0 0 children Shape { appearance Appearance { texture DEF M "
          "MovieTexture { " +
          fields +
          " } } geometry Box { size 1 2 2 } } }\n"
          "Transform { translation 1 0 0 children Shape { appearance Appearance { texture DEF S "
          "StereoMovieTexture { type \"SPLIT-VERTICAL\" " +
          fields + " } } geometry Box { size 1 2 2 } } }\n")
             .c_str());
    Settle();
    auto* movie = Node<SnMovieTexture>("M");
    auto* stereo = Node<SnStereoMovieTexture>("S");
    ASSERT_TRUE(movie && stereo);
    ASSERT_EQ(SnMovieTexture::MEDIA_GIF, stereo->getMediaKind());
    EXPECT_EQ(5, stereo->getLayoutCode());
    EXPECT_EQ(movie->duration.getValue(), stereo->duration.getValue());
    EXPECT_EQ(movie->imageSize.getValue(), stereo->imageSize.getValue());
    for (int step = 0; step < 8; ++step) {
        Frame(0.03);
        EXPECT_EQ(movie->getCurrentFrame(), stereo->getCurrentFrame()) << step;
        EXPECT_EQ(movie->isActive.getValue(), stereo->isActive.getValue()) << step;
        EXPECT_EQ(Text(Pixel(16, 32)), Text(Pixel(48, 32))) << step;
    }
}

TEST_F(MovieTextureDraw, AStereoMovieDefinedByTheLoadWalkHasItsLayout)
{
    // Hidden in a Switch, the texture is reached only by the prefetch and by a load walk that
    // moves its load on and defines the file without defining the texture for drawing.
    Write("movie.gif", ThreeFrameGif());
    Load("#VRML V2.0 utf8\nSwitch { whichChoice -1 choice Shape { appearance Appearance { "
         "texture DEF S StereoMovieTexture { type \"RIGHT-LEFT\" url \"movie.gif\" rightUrl "
         "\"missing-right.gif\" viewMap [ 1 0 ] } } geometry Box {} } }\n");
    Frame();
    auto* stereo = Node<SnStereoMovieTexture>("S");
    ASSERT_NE(nullptr, stereo);
    player->PrefetchNodes();
    ASSERT_EQ(kFileLocal, stereo->getLoadState());
    GglRenderTraversal walk;
    walk.player = player;
    walk.renderState = static_cast<GglRenderState*>(player->renderState);
    walk.texturesOn = false;
    std::fill(std::begin(walk.loadModes), std::end(walk.loadModes), 100);
    EXPECT_EQ(1, stereo->Do(walk));
    ASSERT_EQ(SnMovieTexture::MEDIA_GIF, stereo->getMediaKind());
    EXPECT_TRUE(stereo->isLoaded.getValue());
    EXPECT_EQ(2, stereo->getLayoutCode());
    EXPECT_FALSE(stereo->RightTexture()) << "the right-eye picture is not loaded";

    // A changed type takes effect when the URL is loaded again; a name of no layout gives 1.
    ASSERT_TRUE(stereo->type.set("\"NO-SUCH-LAYOUT\""));
    EXPECT_EQ(2, stereo->getLayoutCode());
    ASSERT_TRUE(stereo->url.set("\"movie.gif\""));
    player->PrefetchNodes();
    EXPECT_EQ(1, stereo->Do(walk));
    EXPECT_EQ(1, stereo->getLayoutCode());
}
