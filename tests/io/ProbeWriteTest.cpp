// Runs orvane-probe write: each encoding's header, and the exit status of bad requests.

#include "support/CommandOutput.h"
#include "support/ProcessTempDir.h"
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#ifdef ORVANE_PROBE

namespace {

// Answers what RunCommand makes of the run, which the tests compare with the program's exit
// statuses 0, 1 and 2. Whatever the program prints on its standard output comes back in output.
int runProbeWriting(const std::string& args, std::string& output)
{
    // Standard error is dropped, so output holds the written world alone and can be compared from
    // its first character. A test that needs the error messages has to call RunCommand itself with
    // 2>&1.
    return RunCommand(std::string(ORVANE_PROBE) + " write " + args + " 2>/dev/null", output);
}

// A file that cannot be opened reads as an empty string, so a missing output shows up in the
// checks on the text and not as an error here.
std::string readFile(const std::string& path)
{
    // Binary mode keeps the bytes as written, line ends included, which the header checks depend
    // on.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

// Three exit statuses are told apart: 0 for a written world, 1 for a sound request whose reading
// or writing fails, and 2 for a request that is itself wrong.
TEST(ProbeWrite, WritesEachEncodingAndRefusesBadRequests)
{
    const std::string world = ProcessTempDir() + "probe-write.wrl";
    // The stream is a temporary, closed at the end of the statement, so the whole world is on disk
    // before the program is started. The title holds &, < and >, which are markup in XML, so the
    // x3d encoding has to cope with them as well.
    std::ofstream(world) << "#VRML V2.0 utf8\nWorldInfo { title \"a & <b>\" }\n";
    // The newline that ends the vrml97 start is needed: the mpeg4 header begins with the same 15
    // characters, and only what follows them tells the two apart.
    const struct {
        const char* encoding;
        const char* start;
    } cases[] = {{"vrml97", "#VRML V2.0 utf8\n"},
                 {"mpeg4", "#VRML V2.0 utf8 MPEG-4 Scene file\n"},
                 {"x3dv", "#X3D V3.0 utf8\nPROFILE Immersive\n"},
                 {"x3d", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<X3D profile=\"Immersive\""}};
    for (const auto& c : cases) {
        const std::string out = ProcessTempDir() + "probe-write-out-" + c.encoding;
        std::string output;
        // An EXPECT, not an ASSERT, so that one failing encoding does not keep the others from
        // being tried.
        EXPECT_EQ(runProbeWriting(
                      std::string("--encoding ") + c.encoding + " " + world + " -o " + out, output),
                  0)
            << c.encoding;
        const std::string text = readFile(out);
        // Searching backwards from position 0 can match only at position 0, which makes this a
        // test of the prefix.
        EXPECT_EQ(text.rfind(c.start, 0), 0u) << c.encoding << "\n" << text;
        EXPECT_NE(text.find("WorldInfo"), std::string::npos) << text;
        std::remove(out.c_str());
    }
    // Without -o the text goes to standard output.
    std::string output;
    EXPECT_EQ(runProbeWriting("--encoding vrml97 " + world, output), 0);
    EXPECT_EQ(output.rfind("#VRML V2.0 utf8\n", 0), 0u) << output;

    // An encoding name that is not known and, on the next line, no encoding at all are both bad
    // requests: there is no default to fall back on.
    EXPECT_EQ(runProbeWriting("--encoding vrml2 " + world, output), 2);
    EXPECT_EQ(runProbeWriting(world, output), 2);
    // Here the request is well formed but the world does not exist, hence 1 and not 2. The same
    // holds below for an output folder that does not exist.
    EXPECT_EQ(
        runProbeWriting("--encoding x3d " + ProcessTempDir() + "probe-write-none.wrl", output), 1);
    EXPECT_EQ(runProbeWriting("--encoding x3d " + world + " -o " + ProcessTempDir() +
                                  "probe-write-no-such-folder/out.x3d",
                              output),
              1);
    // A full disk: every encoding reports the failed write instead of success.
    if (FILE* full = std::fopen("/dev/full", "w")) {
        // The file was opened only to learn whether the system has this device; without it the
        // block is skipped. On Linux /dev/full opens normally and then fails each write for lack
        // of space, so the error comes after the output file was opened with success.
        std::fclose(full);
        for (const char* encoding : {"vrml97", "x3d", "x3dv", "mpeg4"})
            EXPECT_EQ(runProbeWriting(std::string("--encoding ") + encoding + " " + world +
                                          " -o /dev/full",
                                      output),
                      1)
                << encoding;
    }
    std::remove(world.c_str());
}

// A write that fails says why on the standard error stream, besides its exit status.
TEST(ProbeWrite, AFailedWriteSaysWhy)
{
    const std::string world = ProcessTempDir() + "probe-write-fails.wrl";
    std::ofstream(world) << "#VRML V2.0 utf8\nGroup { children [ DEF A WorldInfo { } USE A ] }\n";
    // Kept without a redirection, because both runs below add 2>&1 to get the messages into
    // output.
    const std::string probe = std::string(ORVANE_PROBE) + " write --encoding vrml97 " + world;
    std::string output;
    EXPECT_EQ(RunCommand(probe + " -o " + ProcessTempDir() + "probe-write-no-such-folder/out.wrl" +
                             " 2>&1",
                         output),
              1);
    EXPECT_NE(output.find("FAIL "), std::string::npos) << output;
    // Only the end of the path is looked for, since the folder before it differs from run to run.
    EXPECT_NE(output.find("out.wrl: cannot write"), std::string::npos) << output;
    if (FILE* full = std::fopen("/dev/full", "w")) {
        std::fclose(full);
        EXPECT_EQ(RunCommand(probe + " -o /dev/full 2>&1", output), 1);
        // A file that opens but cannot be filled is reported in other words than one that cannot
        // be opened: "write failed" here, "cannot write" above. The reason after the colon is left
        // open.
        EXPECT_NE(output.find("FAIL /dev/full: write failed: "), std::string::npos) << output;
    }
    std::remove(world.c_str());
}

// The MPEG-4 writer takes the node and field codes from the field tables: nodes of the MPEG-4
// set are written plainly, a node outside it and the fields without codes are marked.
TEST(ProbeWrite, Mpeg4OutputMarksOnlyWhatTheCodingTablesLack)
{
    // LineSet is the one node here expected to be marked. It sits inside a Transform and beside
    // plain nodes, so the test also shows that a mark does not spread to its parents or to the
    // Coordinate it holds.
    const std::string world = ProcessTempDir() + "probe-write-mpeg4.wrl";
    std::ofstream(world) << "#VRML V2.0 utf8\nWorldInfo { title \"t\" }\n"
                            "Group { children [\n"
                            "  Shape { appearance Appearance { material Material { diffuseColor 1 "
                            "0 0 } } geometry Box { size 1 2 3 } }\n"
                            "  Transform { translation 1 0 0 children Shape { geometry LineSet { "
                            "vertexCount [2] coord Coordinate { point [0 0 0, 1 0 0] } } } }\n"
                            "] }\n";
    std::string text;
    // Without -o the text arrives in output directly, so there is no second file to read or
    // remove. The ASSERT ends the test here if there is no text worth searching.
    ASSERT_EQ(runProbeWriting("--encoding mpeg4 " + world, text), 0);
    // The newline at the end of the searched text makes the name match whole: a mark on a longer
    // name that merely begins with "Shape" or "Box" would not count.
    for (const char* node : {"WorldInfo", "Group", "Shape", "Appearance", "Material", "Box",
                             "Transform", "Coordinate"})
        EXPECT_EQ(text.find(std::string("NOT an MPEG-4 Node ") + node + "\n"), std::string::npos)
            << node << "\n"
            << text;
    EXPECT_NE(text.find("NOT an MPEG-4 Node LineSet"), std::string::npos) << text;
    // The world sets neither this field nor bboxSize, so marks are expected for fields left at
    // their defaults too, not just for those the world gives.
    EXPECT_NE(text.find("NOT an MPEG-4 Field:useTransparentQuality"), std::string::npos) << text;
    EXPECT_NE(text.find("NOT an MPEG-4 Field:bboxSize"), std::string::npos) << text;
    // The values are searched up to the first digit, which leaves the number of decimals free.
    EXPECT_NE(text.find("diffuseColor 1"), std::string::npos) << text;
    EXPECT_NE(text.find("size 1"), std::string::npos) << text;
    EXPECT_NE(text.find("translation 1"), std::string::npos) << text;
    std::remove(world.c_str());
}

// Bindable nodes, sensors, interpolators and sound carry their codes too: an MPEG-4 world of them
// is written without a mark and with every value set.
TEST(ProbeWrite, Mpeg4OutputKnowsBindablesSensorsInterpolatorsAndSound)
{
    const std::string world = ProcessTempDir() + "probe-write-mpeg4-life.wrl";
    std::ofstream(world) << "#VRML V2.0 utf8\n"
                            "Viewpoint { fieldOfView 0.5 description \"v\" }\n"
                            "NavigationInfo { speed 2 type \"WALK\" }\n"
                            "Background { skyColor [0 0 1] }\n"
                            "Fog { visibilityRange 30 }\n"
                            "DEF C TimeSensor { cycleInterval 3 loop TRUE }\n"
                            "DEF P PositionInterpolator { key [0 1] keyValue [0 0 0, 1 0 0] }\n"
                            "DEF T Transform { children [\n"
                            "  TouchSensor { } PlaneSensor { offset 1 0 0 } SphereSensor { }\n"
                            "  CylinderSensor { diskAngle 0.5 }\n"
                            "  ProximitySensor { size 2 2 2 } VisibilitySensor { size 1 1 1 }\n"
                            "  Sound { intensity 0.5 source AudioClip { url \"a.wav\" pitch 2 } }\n"
                            "  ColorInterpolator { key [0] keyValue [1 0 0] }\n"
                            "  ScalarInterpolator { } OrientationInterpolator { }\n"
                            "] }\n"
                            "ROUTE C.fraction_changed TO P.set_fraction\n"
                            "ROUTE P.value_changed TO T.set_translation\n";
    std::string text;
    ASSERT_EQ(runProbeWriting("--encoding mpeg4 " + world, text), 0);
    // No node name follows in the searched text, so a mark on whichever node fails the test.
    EXPECT_EQ(text.find("NOT an MPEG-4 Node"), std::string::npos) << text;
    // Only the fields the coding tables lack are marked: the VisibilitySensor's limit, the
    // Transform's box and the TimeSensor's metadata, which is not an X3D-only entry.
    for (size_t at = text.find("NOT an MPEG-4 Field:"); at != std::string::npos;
         at = text.find("NOT an MPEG-4 Field:", at + 1)) {
        // The mark is 20 characters long and the field name runs from there to the line's end.
        // With a mark at 100 and the newline at 128, the length is 128 - 100 - 20 = 8, as for
        // "metadata". If no newline follows, the length is huge and substr stops at the end of the
        // text.
        const std::string field = text.substr(at + 20, text.find('\n', at) - at - 20);
        EXPECT_TRUE(field == "visibilityLimit" || field == "bboxSize" || field == "bboxCenter" ||
                    field == "metadata")
            << field;
    }
    // Each value is looked for anywhere in the text, not within its node, so a value should be
    // distinct enough to come from one place. The ROUTE shows that the DEF names survive together
    // with the connections between them.
    for (const char* value : {"fieldOfView 0.5", "description \"v\"", "speed 2", "skyColor",
                              "visibilityRange 30", "cycleInterval 3", "loop TRUE", "offset 1.0",
                              "diskAngle 0.5", "size 2.0", "intensity 0.5", "pitch 2",
                              "url \"a.wav\"", "ROUTE C.fraction_changed TO P.set_fraction"})
        EXPECT_NE(text.find(value), std::string::npos) << value << "\n" << text;
    std::remove(world.c_str());
}

// MPEG-4 text written from the coding tables reads back as the same scene: writing the written
// file again gives the same text, and every field the world sets survives unmarked.
TEST(ProbeWrite, Mpeg4OutputReadsBackUnchanged)
{
    const std::string world = ProcessTempDir() + "probe-write-mpeg4-trip.wrl";
    const std::string first = ProcessTempDir() + "probe-write-mpeg4-trip-1.wrl";
    const std::string second = ProcessTempDir() + "probe-write-mpeg4-trip-2.wrl";
    std::ofstream(world)
        << "#VRML V2.0 utf8\n"
           "Transform { translation 1 2 3 rotation 0 1 0 1 children [\n"
           "  Shape { appearance Appearance {\n"
           "      material Material { diffuseColor 1 0 0 transparency 0.25 }\n"
           "      textureTransform TextureTransform { scale 2 3 } }\n"
           "    geometry IndexedFaceSet { coord Coordinate { point [0 0 0, 1 0 0, 0 1 0] }\n"
           "      coordIndex [0 1 2 -1] creaseAngle 0.5 solid FALSE } }\n"
           "  Shape { geometry Extrusion { spine [0 0 0, 0 2 0] scale [1 1, 2 2] } }\n"
           "  Shape { geometry ElevationGrid { xDimension 2 zDimension 2 height [0 1 2 3] } }\n"
           "  Shape { geometry Text { string \"a\" maxExtent 4 fontStyle FontStyle { size 2 } } }\n"
           "  Billboard { axisOfRotation 0 0 1 }\n"
           "  Switch { whichChoice 0 choice Group { } }\n"
           "  LOD { range [10] level [Group { } Group { }] }\n"
           "  PointLight { location 1 1 1 radius 5 }\n"
           "  SpotLight { beamWidth 0.5 }\n"
           "  Anchor { url \"x.wrl\" description \"d\" }\n"
           "  Collision { collide FALSE }\n"
           "] }\n";
    std::string output;
    // Both runs are ASSERTs because each later step reads what the one before it wrote: the second
    // run takes the first one's output as its world.
    ASSERT_EQ(runProbeWriting("--encoding mpeg4 " + world + " -o " + first, output), 0);
    ASSERT_EQ(runProbeWriting("--encoding mpeg4 " + first + " -o " + second, output), 0);
    const std::string text = readFile(first);
    // The two written files are compared, not the first with the world, since the writer has its
    // own layout: "translation 1 2 3" comes out with decimals. Equality alone would miss a field
    // lost in the first run, or two empty files; the searches below cover those.
    EXPECT_EQ(readFile(second), text);
    EXPECT_EQ(text.find("NOT an MPEG-4 Node"), std::string::npos) << text;
    // Other fields may carry marks, so these are asked for by name. The closing newline keeps
    // "scale" from matching a mark on scaleOrientation.
    for (const char* field :
         {"translation", "rotation",    "diffuseColor",   "transparency", "scale",
          "coordIndex",  "creaseAngle", "solid",          "spine",        "height",
          "maxExtent",   "size",        "axisOfRotation", "whichChoice",  "range",
          "location",    "radius",      "beamWidth",      "url",          "description",
          "collide"})
        EXPECT_EQ(text.find(std::string("NOT an MPEG-4 Field:") + field + "\n"), std::string::npos)
            << field << "\n"
            << text;
    // These fix the writer's form as well as the values: seven decimals, commas between the
    // indices, and brackets around several values but none around a single one, so that range [10]
    // is expected as "range 10.0". The scale is the TextureTransform's; the Extrusion's begins
    // with 1 1.
    for (const char* value : {"translation 1.0",
                              "rotation 0.0000000 1.0",
                              "diffuseColor 1.0",
                              "transparency 0.25",
                              "scale 2.0000000 3.0",
                              "coordIndex [0,1,2,-1",
                              "creaseAngle 0.5",
                              "solid FALSE",
                              "spine [",
                              "height [0.0",
                              "xDimension 2",
                              "maxExtent 4.0",
                              "size 2.0",
                              "axisOfRotation 0.0000000 0.0000000 1.0",
                              "whichChoice 0",
                              "range 10.0",
                              "radius 5.0",
                              "beamWidth 0.5",
                              "url \"x.wrl\"",
                              "description \"d\"",
                              "collide FALSE"})
        EXPECT_NE(text.find(value), std::string::npos) << value << "\n" << text;
    for (const std::string& path : {world, first, second})
        std::remove(path.c_str());
}

#endif
