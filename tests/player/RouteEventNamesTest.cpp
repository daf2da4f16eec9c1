// Routes name the standard outputs as world files do: a table that keeps "fraction" for
// TimeSensor's fraction_changed must still show and write "fraction_changed", so that the
// written world reads in other browsers.

#include <gtest/gtest.h>

#include <string>

#include "base/GString.h"
#include "io/GioTraversal.h"
#include "player/SnScene.h"
#include "resources/GFileFormat.h"
#include "scenegraph/SnRoute.h"
#include "support/WorldText.h"

// Takes one world through a full round trip: parse seven routes, check the source event name each
// route reports, write the scene as VRML text, then parse that text in a second world and count
// the routes again.
TEST(RouteEventNames, StandardOutputsCarryTheirChangedSuffixAndReadBack)
{
    worldtext::World world;
    ASSERT_EQ(0, world.readText(R"(#VRML V2.0 utf8
DEF T TimeSensor {}
DEF P PositionInterpolator {}
DEF X Transform {}
DEF S SphereSensor {}
DEF K TouchSensor {}
DEF S2 Script { eventOut SFVec3f count eventIn SFVec3f add }
ROUTE T.fraction_changed TO P.set_fraction
ROUTE P.value_changed TO X.set_translation
ROUTE S.rotation_changed TO X.set_rotation
ROUTE K.hitPoint_changed TO X.set_scale
ROUTE T.cycleTime TO T.set_startTime
ROUTE X.translation_changed TO S2.add
ROUTE S2.count TO X.set_center
)")) << world.reporter.all();
    SnScene* scene = world.scene;
    // In the order of the ROUTE statements, since the loop pairs them by index. cycleTime and the
    // Script's own count carry no suffix, so adding _changed to every output would fail here too.
    const char* expected[] = {
        "fraction_changed",    "value_changed", "rotation_changed", "hitPoint_changed", "cycleTime",
        "translation_changed", "count"};
    // Fatal on a mismatch, because the loop below indexes routes 0 to 6.
    ASSERT_EQ(scene->getRoutes().getNum(), 7);
    for (int i = 0; i < 7; i++) {
        auto* route = static_cast<SnRoute*>(scene->getRoutes().get1(i));
        EXPECT_STREQ(route->getFromEventName().getString(), expected[i]) << i;
    }

    GString text;
    ASSERT_TRUE(GioTraversal::WriteString(scene, kFormatVrml, nullptr, text));
    const std::string vrml = text.getString();
    for (const char* route :
         {"ROUTE T.fraction_changed TO P.set_fraction",
          "ROUTE P.value_changed TO X.set_translation",
          "ROUTE S.rotation_changed TO X.set_rotation", "ROUTE K.hitPoint_changed TO X.set_scale"})
        EXPECT_NE(vrml.find(route), std::string::npos) << route << "\n" << vrml;
    // The trailing space matters: T.fraction_changed also begins with T.fraction, but an
    // underscore follows it, so only the bare name matches.
    EXPECT_EQ(vrml.find("T.fraction "), std::string::npos) << vrml;

    worldtext::World again;
    // rfind from position 0 can match only at the very start, making this a prefix test; the
    // header is added only when absent.
    const std::string file = vrml.rfind("#VRML", 0) == 0 ? vrml : "#VRML V2.0 utf8\n" + vrml;
    ASSERT_EQ(0, again.readText(file)) << again.reporter.all() << file;
    EXPECT_EQ(again.scene->getRoutes().getNum(), 7);
}
