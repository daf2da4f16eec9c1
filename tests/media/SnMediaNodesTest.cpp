// AudioClip, Sound, Sound2 and MovieTexture: field tables made through the node factory, a world
// read from text, activity on the world clock and the links between clips and Sound nodes.

#include <gtest/gtest.h>

#include "media/SnAudioClip.h"
#include "media/SnMovieTexture.h"
#include "media/SnSoundNode.h"
#include "media/SnStereoMovieTexture.h"
#include "support/NodeTestSupport.h"

namespace {

// The cast is unchecked, so T must be the class that typeName creates; a mismatch compiles and
// only misbehaves when the node is used. Tests that call this end with Release() on the node.
template <class T> T* make(const char* typeName)
{
    return static_cast<T*>(newNodeByTypeName(typeName));
}

}  // namespace

// describeFieldTable() turns a node's table into text that must match the expected string exactly,
// so a changed order, access kind, type or default of one field fails the row.
TEST(SnMediaFactory, EveryTypeHasItsTable)
{
    const char* const soundFields = "exposedField direction SFVec3f = 0 0 1\n"
                                    "exposedField intensity SFFloat = 1\n"
                                    "exposedField location SFVec3f = 0 0 0\n"
                                    "exposedField maxBack SFFloat = 10\n"
                                    "exposedField maxFront SFFloat = 10\n"
                                    "exposedField minBack SFFloat = 1\n"
                                    "exposedField minFront SFFloat = 1\n"
                                    "exposedField priority SFFloat = 0\n"
                                    "exposedField source SFNode = NULL\n"
                                    "field spatialize SFBool = TRUE\n";
    // Kept apart from soundFields because Sound2 puts its own fields between the two pieces, while
    // Sound joins them directly.
    const char* const soundTail = "eventIn* set_unload SFBool\n"
                                  "exposedField metadata SFNode = x3d\n";
    // The fields both movie textures end with.
    const std::string movieTail = "exposedField scaleImage SFBool = TRUE\n"
                                  "exposedField parameter MFString = []\n"
                                  "exposedField load SFBool = TRUE\n"
                                  "exposedField thumbEnabled SFBool = FALSE\n"
                                  "exposedField thumbSize SFVec2f = 0 0\n"
                                  "exposedField thumbTexture SFNode = NULL\n"
                                  "exposedField showThumb SFBool = FALSE\n"
                                  "exposedField stream SFBool = FALSE\n"
                                  "exposedField metadata SFNode = x3d\n";
    // typeName is what the node factory is asked for, className what the created node's Id()
    // reports, and table the expected text, one field to a line.
    const struct {
        const char* typeName;
        const char* className;
        std::string table;
    } cases[] = {
        {"AudioClip", "SnAudioClip",
         "exposedField description SFString =\n"
         "exposedField loop SFBool = FALSE\n"
         "exposedField pitch SFFloat = 1\n"
         "exposedField startTime SFTime = 0\n"
         "exposedField stopTime SFTime = 0\n"
         "exposedField url MFString = []\n"
         "eventOut duration SFTime\n"
         "eventOut isActive SFBool\n"
         "exposedField metadata SFNode = x3d\n"},
        {"Sound", "SnSound", std::string(soundFields) + soundTail},
        {"Sound2", "SnSound2",
         std::string(soundFields) +
             "exposedField updateVelocity SFBool = TRUE\n"
             "exposedField velocity SFVec3f = 0 0 0\n"
             "exposedField insideConeAngle SFFloat = 6.28319\n"
             "exposedField outsideConeAngle SFFloat = 6.28319\n"
             "exposedField outsideVolume SFFloat = 0\n"
             "exposedField parameter MFString = []\n"
             "exposedField muteAtMaxDistance SFBool = TRUE\n"
             "exposedField distanceModel SFString =\n"
             "exposedField soundFx MFNode = []\n" +
             soundTail},
        {"MovieTexture", "SnMovieTexture",
         "exposedField loop SFBool = FALSE\n"
         "exposedField speed SFFloat = 1\n"
         "exposedField startTime SFTime = -1\n"
         "exposedField stopTime SFTime = -1\n"
         "exposedField url MFString = []\n"
         "field repeatS SFBool = TRUE\n"
         "field repeatT SFBool = TRUE\n"
         "eventOut duration SFTime\n"
         "eventOut isActive SFBool\n"
         "eventIn* set_pause SFBool\n"
         "eventIn* set_unload SFBool\n"
         "eventIn* set_seekTime SFTime\n"
         "eventOut isLoaded SFBool\n"
         "eventOut isFlipped SFBool\n"
         "eventOut isEos SFBool\n"
         "eventOut mediaTime SFTime\n"
         "eventOut imageSize SFVec2f\n"
         "eventOut imageAspect SFFloat\n" +
             movieTail},
        {"StereoMovieTexture", "SnStereoMovieTexture",
         "exposedField type SFString =\n"
         "exposedField viewMap MFInt32 = []\n"
         "exposedField loop SFBool = FALSE\n"
         "exposedField speed SFFloat = 1\n"
         "exposedField url MFString = []\n"
         "exposedField rightUrl MFString = []\n"
         "exposedField textureTransform MFNode = []\n"
         "exposedField startTime SFTime = -1\n"
         "exposedField stopTime SFTime = -1\n"
         "exposedField repeatS SFBool = TRUE\n"
         "exposedField repeatT SFBool = TRUE\n"
         "eventIn* set_pause SFBool\n"
         "eventIn* set_unload SFBool\n"
         "eventIn* set_seekTime SFTime\n"
         "eventOut duration SFTime\n"
         "eventOut isActive SFBool\n"
         "eventOut isLoaded SFBool\n"
         "eventOut isEos SFBool\n"
         "eventOut isFlipped SFBool\n"
         "eventOut mediaTime SFTime\n"
         "eventOut imageSize SFVec2f\n"
         "eventOut imageAspect SFFloat\n" +
             movieTail},
    };
    for (const auto& c : cases) {
        SnNode* node = newNodeByTypeName(c.typeName);
        // An unknown type ends the whole test here, since the next lines use the node. The checks
        // after it only record a failure, so one wrong table does not hide the rows that follow.
        ASSERT_NE(node, nullptr) << c.typeName;
        EXPECT_STREQ(node->Id()->name, c.className);
        EXPECT_EQ(describeFieldTable(node), c.table) << c.typeName;
        node->Release();
    }
    // The table text shows no values for eventOuts, so the starting values of a movie's outputs
    // are checked on a node of its own. Before a load the size is -1 -1 and the media time -1, but
    // the duration is 0.
    auto* movie = make<SnMovieTexture>("MovieTexture");
    EXPECT_TRUE(movie->IsA(SnTexture::info));
    EXPECT_EQ(movie->imageSize.getValue(), Point2d<float>(-1, -1));
    EXPECT_EQ(movie->mediaTime.getValue(), -1);
    EXPECT_EQ(movie->imageAspect.getValue(), 1);
    EXPECT_EQ(movie->duration.getValue(), 0);
    movie->Release();
    // Unlike the types created above, these two base types have type info without a factory.
    EXPECT_EQ(SnAudioNode::info.factory, nullptr);
    EXPECT_EQ(SnSoundNode::info.factory, nullptr);
}

TEST(SnMediaRead, SoundWithClipAndMovieFromText)
{
    // The raw string starts directly after its parenthesis, so that the #VRML header is the first
    // line of the text. A is defined inside S, and M is defined before S2 refers to it with USE.
    NodeTextWorld w = NodeTextWorld::fromText(R"(#VRML V2.0 utf8
DEF S Sound {
  location 1 2 3 maxFront 20 spatialize FALSE
  source DEF A AudioClip { url "ding.wav" loop TRUE pitch 2 startTime 10 description "bell" }
}
DEF M MovieTexture { url [ "clip.mpg" ] loop TRUE speed 0.5 repeatS FALSE }
DEF S2 Sound { source USE M }
)");
    ASSERT_TRUE(w.ok()) << w.reporter.all();
    EXPECT_TRUE(w.reporter.errors.empty()) << w.reporter.all();
    auto* s = static_cast<SnSound*>(w.def("S"));
    auto* a = static_cast<SnAudioClip*>(w.def("A"));
    auto* m = static_cast<SnMovieTexture*>(w.def("M"));
    // The casts above are unchecked, so this catches a DEF name that was not found before a
    // pointer is used.
    ASSERT_TRUE(s && a && m);
    EXPECT_EQ(s->source.getValue(), a);
    EXPECT_EQ(s->location.getValue(), Point3<float>(1, 2, 3));
    EXPECT_EQ(s->maxFront.getValue(), 20);
    EXPECT_FALSE(s->spatialize.getValue());
    // The position comes from the location field; the text gives no direction, so the default 0 0
    // 1 is expected.
    Point3<float> position, direction;
    s->GetLocation(position, direction);
    EXPECT_EQ(position, Point3<float>(1, 2, 3));
    EXPECT_EQ(direction, Point3<float>(0, 0, 1));
    EXPECT_TRUE(a->loop.getValue());
    EXPECT_EQ(a->GetPitch(), 2);
    EXPECT_EQ(a->startTime.getValue(), 10);
    EXPECT_STREQ(a->url[0].getString(), "ding.wav");
    EXPECT_STREQ(m->url[0].getString(), "clip.mpg");
    EXPECT_FLOAT_EQ(m->speed.getValue(), 0.5f);
    EXPECT_FALSE(m->repeatS.getValue());
    // The link is followed backwards, from the movie to the Sound that has it as source. S2 got it
    // through USE, which must register the parent just as a node written in place does.
    SnMFNode sounds;
    ASSERT_TRUE(m->GetParentSounds(sounds));
    EXPECT_EQ(sounds.get1(0), w.def("S2"));
}

TEST(SnAudioClip, ActivityOnTheWorldClock)
{
    // Each row gives the clip's fields, the world time and the activity before and after. With
    // start 10 and length 4, the clip still plays at 13.9 and is over at exactly 14, as 10 + 4 =
    // 14. With loop set the length no longer ends it, but the stop does, at exactly 20.
    const struct {
        double start, stop, duration;
        bool loop;
        double now;
        bool wasActive, active;
    } cases[] = {
        {10, 20, 4, false, 9, false, false},  {10, 20, 4, false, 10, false, true},
        {10, 20, 4, false, 13.9, true, true}, {10, 20, 4, false, 14, true, false},
        {10, 20, 4, true, 19, true, true},    {10, 20, 4, true, 20, true, false},
        {10, 10, 4, false, 30, true, true},   // a stop at the start is no stop
        {10, 0, 4, false, 30, false, false},  // reached too late: not started
        {10, 0, -1, false, 30, false, true},  // unknown length
        {10, 0, 4, false, 9, true, false},
    };
    for (const auto& c : cases) {
        auto* a = make<SnAudioClip>("AudioClip");
        // setValue() writes the fields directly. The event handlers would not do here:
        // set_startTime() holds a new start back while the clip is active.
        a->startTime.setValue(c.start);
        a->stopTime.setValue(c.stop);
        a->duration.setValue(c.duration);
        a->loop.setValue(c.loop);
        a->isActive.setValue(c.wasActive);
        // The return value must agree with isActive: 1 when the clip is active after the call, 0
        // when it is not.
        EXPECT_EQ(a->OnTimeChange(c.now), c.active ? 1 : 0) << c.now << " loop " << c.loop;
        EXPECT_EQ(a->isActive.getValue(), c.active) << c.now;
        a->Release();
    }
}

TEST(SnAudioClip, StartAndStopEvents)
{
    // World time does not move in this test, so all these events fall into the same time step,
    // which the restart below depends on.
    auto* a = make<SnAudioClip>("AudioClip");
    SnSFTime t5(5), t8(8), t3(3);
    a->set_startTime(&t5);
    EXPECT_EQ(a->startTime.getValue(), 5);
    a->isActive.setValue(true);
    a->set_startTime(&t8);  // while active: kept aside
    EXPECT_EQ(a->startTime.getValue(), 5);
    a->set_stopTime(&t8);  // the same value in the same world time restarts at 8
    EXPECT_EQ(a->startTime.getValue(), 8);
    EXPECT_EQ(a->stopTime.getValue(), 0);  // a stop at the start is not taken
    // Stop 3 lies before start 8, so an active clip ignores it and stopTime stays 0. Once the clip
    // is inactive, the same event is stored as it is.
    a->set_stopTime(&t3);
    EXPECT_EQ(a->stopTime.getValue(), 0);
    a->isActive.setValue(false);
    a->set_stopTime(&t3);
    EXPECT_EQ(a->stopTime.getValue(), 3);
    a->Release();
}

TEST(SnAudioClip, ChangesReachTheSoundNodes)
{
    auto* sound = make<SnSound>("Sound");
    auto* clip = make<SnAudioClip>("AudioClip");
    // addChild() returns 1 when the node becomes the source and 0 when its type does not fit, as
    // with the ImageTexture below.
    EXPECT_EQ(sound->addChild(clip), 1);
    EXPECT_EQ(sound->source.getValue(), clip);
    SnNode* other = newNodeByTypeName("ImageTexture");
    EXPECT_EQ(sound->addChild(other), 0);
    other->Release();

    // Both notifications return 1 because a Sound holds the clip; the clip without a Sound further
    // down gives 0. They leave the Sound without an emitter here.
    EXPECT_EQ(clip->NotifyOnAudioClipLoaded(), 1);
    EXPECT_EQ(clip->NotifyOnAudioClipPitchChanged(), 1);
    EXPECT_EQ(sound->getEmitterState(), SnSoundNode::emitterNone);

    // An empty url list drops the clip: duration -1.
    auto* durations = new EventCounter;
    // The counter is connected before the url changes, so it shows that a non-empty list sends no
    // duration event and that emptying it sends exactly one.
    clip->duration.addConnection(durations, false);
    clip->url.set("[ \"a.wav\" ]");
    EXPECT_EQ(durations->count, 0);
    clip->url.set("[]");
    EXPECT_EQ(durations->count, 1);
    EXPECT_EQ(clip->duration.getValue(), -1);

    auto* lone = make<SnAudioClip>("AudioClip");
    EXPECT_EQ(lone->NotifyOnAudioClipLoaded(), 0);  // no Sound node holds it
    lone->Release();
    clip->Release();
    sound->Release();
}

TEST(SnMovieTexture, ActivityAndUnload)
{
    auto* m = make<SnMovieTexture>("MovieTexture");
    // Defaults: start and stop -1, clip length 1 s: reached later than that, no activation.
    EXPECT_EQ(m->OnTimeChange(5), 0);
    EXPECT_FALSE(m->isActive.getValue());
    // Without loop the clip would have ended at -1 + 1 = 0, long before 5. Looping removes that
    // end, so the same time now activates the node.
    m->loop.setValue(true);
    m->OnTimeChange(5);
    EXPECT_TRUE(m->isActive.getValue());

    // A stop within 1e-7 s does not stop yet; past it the node goes inactive.
    SnSFTime stop(5.00000005);
    // Activity is cleared first, so the TRUE below must come from OnTimeChange(). At 5.0000001 the
    // stop is only 0.00000005 s past, which is within the tolerance; at 5.1 it is well outside.
    m->isActive.setValue(false);
    m->set_stopTime(&stop);
    m->OnTimeChange(5.0000001);
    EXPECT_TRUE(m->isActive.getValue());
    m->OnTimeChange(5.1);
    EXPECT_FALSE(m->isActive.getValue());

    // A start sends isEos FALSE; unloading sends isActive FALSE only when it was TRUE.
    auto* eos = new EventCounter;
    m->isEos.addConnection(eos, false);
    SnSFTime start(6);
    // The node went inactive at 5.1, so the new start is taken at once instead of being held back.
    // Loop is still TRUE and the old stop lies before 6, so the node is active at 7.
    m->set_startTime(&start);
    EXPECT_EQ(eos->count, 1);
    EXPECT_EQ(m->startTime.getValue(), 6);
    m->OnTimeChange(7);
    EXPECT_TRUE(m->isActive.getValue());
    auto* active = new EventCounter;
    // Connected only after the activation, so the TRUE event is not counted. The first unload
    // sends the one FALSE; the second finds the node inactive and sends nothing.
    m->isActive.addConnection(active, false);
    SnSFBool yes(true);
    m->set_unload(&yes);
    m->set_unload(&yes);
    EXPECT_EQ(active->count, 1);
    EXPECT_FALSE(m->isActive.getValue());
    m->Release();
}

TEST(SnMediaCorpus, EveryMediaNodeIsKnown)
{
    const std::vector<std::string> types = {"AudioClip", "Sound", "MovieTexture"};
    std::string unknown;
    // A result of 0 is treated as having no corpus, and the test is skipped rather than passed on
    // an empty string. Otherwise the names of unknown classes are gathered in the string, which
    // must stay empty.
    if (unknownClassesInCorpus(types, &unknown) == 0)
        GTEST_SKIP() << "no corpus under " << ORVANE_SHARED_DIR;
    EXPECT_EQ(unknown, "");
}

TEST(SnStereoMovieTexture, TermReleasesTheRightEyeTextureAndNothingLoadsItsRightUrl)
{
    // A texture object that counts its release by the last handle.
    struct CountedTexture : GTexture {
        bool Ok() const override { return true; }
        // Counts instead of deleting, because the object lives on the stack.
        int Release() override { return ++released; }
        int released = 0;
    } right;
    // Starts without references, so the node's handle is the only holder and letting go of it is
    // the last release.
    right.refCount = 0;
    auto* movie = make<SnStereoMovieTexture>("StereoMovieTexture");
    ASSERT_NE(movie, nullptr);
    ASSERT_TRUE(movie->rightUrl.set("\"right.gif\""));
    movie->RightTexture().Take(&right);
    EXPECT_EQ(0, movie->getLayoutCode()) << "no layout before the first definition";
    // Term() must empty the handle while the texture object still exists, and release it exactly
    // once.
    movie->Term();
    EXPECT_FALSE(movie->RightTexture());
    EXPECT_EQ(1, right.released);
    EXPECT_EQ(kFileSetUp, movie->getLoadState()) << "rightUrl starts no load";
    movie->Release();
}
