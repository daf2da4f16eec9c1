// Reading into scenes: route records, strings read into new or existing scenes (also gzip bytes)
// and PROTOs of the calling world.

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "base/GReporter.h"
#include "base/Ref.h"
#include "player/SnScene.h"
#include "scenegraph/SnDB.h"
#include "scenegraph/SnMetadata.h"
#include "scenegraph/SnRoute.h"
#include "scenegraph/SnTextParser.h"

namespace {

// Errors and warnings are joined into one string without separators, so a test can print it on
// failure or search it for a piece of text.
class Collect : public GReporter {
public:
    int Error1(const char* text) override
    {
        all += text;
        return 0;
    }
    int Warning1(const char* text) override { return Error1(text); }
    std::string all;
};

std::string gzip(const std::string& text)
{
    z_stream z {};
    // Adding 16 to MAX_WBITS makes zlib write a gzip header and trailer instead of its own zlib
    // wrapper.
    deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // The bound leaves room for the whole result, with 64 bytes more for the larger gzip wrapper,
    // so that the single deflate call with Z_FINISH can complete.
    std::string out(compressBound(text.size()) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    // Trims the buffer to the bytes really written; the tests pass this size on as the length of
    // the packed text.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

class SceneReading : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the factories exist before any text is
    // read.
    static void SetUpTestSuite() { SnDB::createFactories(); }
    SceneReading() : scene(new SnScene) { }

    // Each call uses a parser of its own but the fixture's one scene and reporter, so content and
    // messages add up over several reads in a test.
    bool read(const char* text)
    {
        SnTextParser parser;
        parser.reporter = &reporter;
        parser.setString(text, false);
        return scene->read(&parser);
    }

    Ref<SnScene> scene;
    Collect reporter;
};

// B starts without a value, so any string found in it later must have come over the route.
const char* const twoStrings = "DEF A MetadataString { name \"a\" value \"one\" }\n"
                               "DEF B MetadataString { name \"b\" }\n"
                               "ROUTE A.value_changed TO B.set_value\n";

}  // namespace

// A worker reads into an Inline that already hangs in the shown world: what the file followed is
// recorded without a change event, whose handlers would run on the worker and reach that world.
TEST_F(SceneReading, TheEncodingReadIsRecordedWithoutAChangeEvent)
{
    // Cleared first, so that a flag found after the read can only have been set by the read.
    scene->clearFlags(SnNode::changedFlag);
    ASSERT_TRUE(read("#VRML V2.0 utf8\nGroup { }\n")) << reporter.all;
    EXPECT_EQ(1, scene->children.getNum());
    // Both encoding fields are true in a new scene; it is x3d turning false that shows the header
    // was recorded.
    EXPECT_TRUE(scene->vrml2.getValue());
    EXPECT_FALSE(scene->x3d.getValue());
    EXPECT_FALSE(scene->getFlags() & SnNode::changedFlag);
}

TEST_F(SceneReading, RoutesAreRecordedAndCarryEvents)
{
    ASSERT_TRUE(read(twoStrings)) << reporter.all;
    ASSERT_EQ(scene->children.getNum(), 2);
    ASSERT_EQ(scene->getRoutes().getNum(), 1);
    auto* route = static_cast<SnRoute*>(scene->getRoutes().get1(0));
    EXPECT_EQ(route->getFrom(), scene->getNode(GName("A")));
    EXPECT_EQ(route->getTo(), scene->getNode(GName("B")));
    EXPECT_FALSE(scene->routes.isDefaultValue());
    EXPECT_EQ(scene->findRoute(route), route);

    auto* a = static_cast<SnMetadataString*>(scene->getNode(GName("A")));
    auto* b = static_cast<SnMetadataString*>(scene->getNode(GName("B")));
    // The text is given in VRML syntax, quotes included, and arrives in B as the bare word two.
    a->value.set("\"two\"");
    ASSERT_EQ(b->value.getNum(), 1);
    EXPECT_STREQ(b->value[0].getString(), "two");

    // Deleting the record takes the connection down.
    EXPECT_TRUE(scene->deleteRoute(route));
    // With the record gone, A changes to three while B keeps two, the last value the route
    // carried.
    EXPECT_EQ(scene->getRoutes().getNum(), 0);
    a->value.set("\"three\"");
    EXPECT_STREQ(b->value[0].getString(), "two");
}

TEST_F(SceneReading, RoutesOfRemovedNodesAreDropped)
{
    ASSERT_TRUE(read(twoStrings)) << reporter.all;
    SnNode* b = scene->getNode(GName("B"));
    ASSERT_TRUE(scene->removeNode(b));
    // The second removal finds no such child and returns false. The raw pointer is still usable
    // here because the route keeps a reference to the node; it must not be used once the route is
    // dropped.
    EXPECT_FALSE(scene->removeNode(b));
    EXPECT_EQ(scene->children.getNum(), 1);
    EXPECT_TRUE(scene->removeUnusedRoutes());  // B is held by the route alone now
    EXPECT_EQ(scene->getRoutes().getNum(), 0);
    EXPECT_FALSE(scene->removeUnusedRoutes());
}

// Repeating a ROUTE statement is no error: the read succeeds and the second statement adds no
// record.
TEST_F(SceneReading, DuplicateRouteLeavesOneRecord)
{
    ASSERT_TRUE(read("DEF A MetadataString {} DEF B MetadataString {}\n"
                     "ROUTE A.value_changed TO B.set_value\n"
                     "ROUTE A.value_changed TO B.set_value\n"));
    EXPECT_EQ(scene->getRoutes().getNum(), 1);
}

TEST_F(SceneReading, AddNodeTakesEachNodeOnceAndNamesIt)
{
    auto* node = new SnMetadataString;
    node->setName(GName("Added"));
    EXPECT_TRUE(scene->addNode(node));
    // A node that is already a child is refused, so the count stays at 1.
    EXPECT_FALSE(scene->addNode(node));
    EXPECT_EQ(scene->children.getNum(), 1);
    // The node was named before it was added, and adding it also entered that name in the scene's
    // name space.
    EXPECT_EQ(scene->getNode(GName("Added")), node);
}

TEST_F(SceneReading, CreateVrmlFromStringUsesTheCallingWorldsProtos)
{
    ASSERT_TRUE(
        read("PROTO Named [ field SFString label \"x\" ] { MetadataString { name IS label } }\n"))
        << reporter.all;
    ASSERT_NE(scene->getProto("Named"), nullptr);
    // An empty name also finds a prototype; here that is Named, the only one declared.
    EXPECT_EQ(scene->getProto(""), scene->getProto("Named"));
    scene->SetBaseUrl("http://example.org/base/");
    // The text has no header line and does not declare Named, so the instance can only be resolved
    // through the prototypes of the calling scene.
    SnScene* made = scene->createVrmlFromString("Named { label \"y\" } DEF C MetadataString {}",
                                                &reporter, "test");
    ASSERT_NE(made, nullptr);
    // The scene comes back as a plain pointer, so the test takes a reference for as long as it
    // looks at it and releases it at the end.
    made->AddRef();
    EXPECT_EQ(made->children.getNum(), 2) << reporter.all;
    EXPECT_NE(made->getNode(GName("C")), nullptr);
    EXPECT_EQ(scene->getNode(GName("C")), nullptr);  // the new scene's names stay its own
    // The new scene takes over the base URL of the scene that created it.
    EXPECT_STREQ(made->GetHomeUrl(), "http://example.org/base/");
    made->Release();

    EXPECT_EQ(scene->createVrmlFromString(nullptr, &reporter, "test"), nullptr);
    // XML text gives an empty scene, unlike null text, which gives no scene at all.
    SnScene* xml = scene->createVrmlFromString("<X3D/>", &reporter, "test");
    ASSERT_NE(xml, nullptr);
    xml->AddRef();
    EXPECT_EQ(xml->children.getNum(), 0);
    xml->Release();
}

TEST_F(SceneReading, ErrorsInStringsNameTheirContext)
{
    // An unknown field does not prevent a scene from being returned; the problem shows only in the
    // reporter, prefixed with the context passed as the third argument.
    SnScene* made = scene->createVrmlFromString("MetadataString { bogus 1 }", &reporter, "ctx");
    ASSERT_NE(made, nullptr);
    made->AddRef();
    EXPECT_NE(reporter.all.find("createVrmlFromString(), ctx"), std::string::npos) << reporter.all;
    made->Release();
}

TEST_F(SceneReading, GzipStringsAreReadWithTheirLength)
{
    // Compressed bytes hold zeros: cutting at the first one would lose the world.
    const std::string packed = gzip("#VRML V2.0 utf8\nDEF Z MetadataString { name \"zipped\" }\n");
    // Checks the premise of the test: without a zero byte in the data, passing the length would
    // prove nothing.
    ASSERT_NE(packed.find('\0'), std::string::npos);
    SnScene* made = scene->createVrmlFromString(packed.data(), &reporter, "gz", packed.size());
    ASSERT_NE(made, nullptr);
    made->AddRef();
    EXPECT_EQ(made->children.getNum(), 1) << reporter.all;
    EXPECT_NE(made->getNode(GName("Z")), nullptr);
    made->Release();

    // The same bytes now go into the fixture's own scene, which was empty until here, so its count
    // becomes 1.
    EXPECT_TRUE(scene->addVrmlFromString(packed.data(), &reporter, nullptr, packed.size()));
    EXPECT_EQ(scene->children.getNum(), 1) << reporter.all;
    EXPECT_NE(scene->getNode(GName("Z")), nullptr);
}

TEST_F(SceneReading, AddVrmlFromStringAppendsToTheScene)
{
    ASSERT_TRUE(read("DEF First MetadataString {}"));
    EXPECT_TRUE(scene->addVrmlFromString("DEF Second MetadataString {}", &reporter, nullptr));
    EXPECT_EQ(scene->children.getNum(), 2);
    EXPECT_NE(scene->getNode(GName("Second")), nullptr);
    // XML text counts as success but adds nothing, so the two children remain.
    EXPECT_TRUE(scene->addVrmlFromString("<X3D/>", &reporter, nullptr));
    EXPECT_EQ(scene->children.getNum(), 2);
}

TEST_F(SceneReading, DeleteAllEmptiesWhatWasRead)
{
    ASSERT_TRUE(read(twoStrings));
    scene->deleteAll(true);
    EXPECT_EQ(scene->children.getNum(), 0);
    EXPECT_EQ(scene->getRoutes().getNum(), 0);
    // The names go together with the nodes, so a lookup must not return a node that was deleted.
    EXPECT_EQ(scene->getNode(GName("A")), nullptr);
}
