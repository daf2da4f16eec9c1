/*
 * Ties the node factories to the life of the test program and turns a text into a scene that tests
 * can search by DEF name. TextWorld gives a parser its reporter, scene and factory, checks the
 * header and then reads; ok stays false if the header is refused. Messages are kept in the
 * reporter, so a test can inspect them afterwards.
 */
#include "GroupingTestSupport.h"

#include "scenegraph/SnDB.h"
#include "scenegraph/SnTextParser.h"

namespace {

// The variable exists only so that the call runs during static initialization, before the tests
// start. GoogleTest takes ownership of the environment and deletes it.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new GroupingFactories);

}  // namespace

void GroupingFactories::SetUp()
{
    SnDB::createFactories();
}

void GroupingFactories::TearDown()
{
    SnDB::deleteFactories();
}

int CollectingReporter::Error1(const char* text)
{
    errors.emplace_back(text);
    return 0;
}

int CollectingReporter::Warning1(const char* text)
{
    warnings.emplace_back(text);
    return 0;
}

TextWorld::TextWorld(const char* text, bool x3dMeanings) : scene(new SnScene)
{
    scene->AddRef();
    SnTextParser parser;
    parser.reporter = &reporter;
    parser.scene = scene;
    parser.nodeFactory = x3dMeanings ? SnDB::OrvaneX3DNodeFactory : SnDB::OrvaneNodeFactory;
    parser.setString(text, true);
    if (!parser.checkHeader())
        return;
    // The X3D header statements precede the nodes, so they must be consumed before the scene reads
    // its children.
    if (parser.x3d)
        SnNode::readX3DHeader(&parser);
    ok = scene->read(&parser);
}

TextWorld::~TextWorld()
{
    scene->Release();
}

SnNode* TextWorld::node(const char* defName) const
{
    return scene->getNode(GName(defName));
}
