// Geometry nodes read from VRML97 text carry the values written, and the corpus worlds that use
// them read without an unknown node class among them.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/GReporter.h"
#include "geometry/GShell.h"
#include "io/ReadVrmlFile.h"
#include "nodes/shape/SnBox.h"
#include "nodes/shape/SnElevationGrid.h"
#include "nodes/shape/SnExtrusion.h"
#include "nodes/shape/SnFontStyle.h"
#include "nodes/shape/SnIndexedFaceSet.h"
#include "nodes/shape/SnIndexedLineSet.h"
#include "nodes/shape/SnPointSet.h"
#include "nodes/shape/SnSphere.h"
#include "nodes/shape/SnText.h"
#include "player/SnScene.h"
#include "render/GTraversal.h"
#include "scenegraph/SnDB.h"
#include "support/ProcessTempDir.h"

namespace {

// Keeps errors and warnings in separate lists, so a test can require that there were no errors
// while a warning goes unnoticed. The text is copied into a string, so a message doesn't depend on
// the reporter's caller keeping its buffer.
class Collecting : public GReporter {
public:
    int Error1(const char* text) override
    {
        errors.push_back(text);
        return 0;
    }
    int Warning1(const char* text) override
    {
        warnings.push_back(text);
        return 0;
    }
    std::vector<std::string> errors, warnings;
};

// Gives each test its own factories, scene and message lists. The scene is created after the
// factories and released before they are deleted, so keep the two orders mirrored when adding to
// either method.
class GeometryRead : public testing::Test {
protected:
    void SetUp() override
    {
        SnDB::createFactories();
        scene = new SnScene;
        scene->AddRef();
    }
    void TearDown() override
    {
        scene->Release();
        SnDB::deleteFactories();
    }

    int read(const std::string& path, GFileFormat format = kFormatVrml)
    {
        return ReadVrmlFile(path.c_str(), format, nullptr, &reporter, scene, 0);
    }

    int readText(const std::string& body)
    {
        // The file name is fixed, so a second call within a test overwrites the first text. The
        // stream is a temporary that closes at the end of its statement, which puts the whole text
        // on disk before read opens the file. Binary mode keeps the line ends exactly as written.
        const std::string path = ProcessTempDir() + "geometry-read.wrl";
        std::ofstream(path, std::ios::binary) << "#VRML V2.0 utf8\n" << body;
        return read(path);
    }

    // Answers null both for a missing name and for a node of another type; the IsA check is what
    // makes the cast valid. No reference is taken for the caller, so the pointer shouldn't be used
    // after the scene is released.
    template <class T> T* named(const char* name)
    {
        SnNode* node = scene->getNode(GName(name));
        return node && node->IsA(T::info) ? static_cast<T*>(node) : nullptr;
    }

    SnScene* scene = nullptr;
    // Messages pile up over all reads of a test unless the test clears them.
    Collecting reporter;
};

}  // namespace

TEST_F(GeometryRead, ValuesOfASmallWorld)
{
    ASSERT_EQ(readText(R"(
DEF B Box { size 4 2 1 }
DEF S Sphere { radius 0.5 }
DEF F IndexedFaceSet { coordIndex [ 0 1 2 -1 2 3 0 -1 ] ccw FALSE creaseAngle 0.5 solid FALSE }
DEF L IndexedLineSet { coordIndex [ 0 1 -1 ] colorPerVertex FALSE }
DEF X Extrusion { spine [ 0 0 0, 0 2 0, 1 3 0 ] scale [ 1 1, 0.5 0.5 ] endCap FALSE }
DEF E ElevationGrid { xDimension 2 zDimension 2 height [ 0 1 2 3 ] xSpacing 0.5 }
DEF T Text { string [ "one" "two" ]
             fontStyle DEF FS FontStyle { justify [ "MIDDLE" "END" ] size 2 } }
)"),
              0)
        << (reporter.errors.empty() ? "" : reporter.errors[0]);
    // The message is evaluated only when the check fails, and then the list has a first element.
    // The read check above can fail with an empty list, so it tests for that first.
    EXPECT_TRUE(reporter.errors.empty()) << reporter.errors[0];

    SnBox* box = named<SnBox>("B");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->size.getValue(), Point3<float>(4, 2, 1));
    EXPECT_FALSE(box->size.isDefaultValue());
    ASSERT_NE(named<SnSphere>("S"), nullptr);
    EXPECT_FLOAT_EQ(named<SnSphere>("S")->radius.getValue(), 0.5f);

    SnIndexedFaceSet* faces = named<SnIndexedFaceSet>("F");
    ASSERT_NE(faces, nullptr);
    // Two triangles of three indices, each closed by -1, make 2 × 4 = 8 entries, the last of them
    // a -1.
    ASSERT_EQ(faces->coordIndex.getNum(), 8);
    EXPECT_EQ(faces->coordIndex[7], -1);
    EXPECT_FALSE(faces->getModeCCW());
    EXPECT_FALSE(faces->isSolid());
    EXPECT_FLOAT_EQ(faces->creaseAngle.getValue(), 0.5f);
    // A field the text doesn't mention keeps its default mark.
    EXPECT_TRUE(faces->colorIndex.isDefaultValue());

    SnIndexedLineSet* lines = named<SnIndexedLineSet>("L");
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->coordIndex.getNum(), 3);
    EXPECT_FALSE(lines->colorPerVertex.getValue());

    SnExtrusion* sweep = named<SnExtrusion>("X");
    ASSERT_NE(sweep, nullptr);
    ASSERT_EQ(sweep->spine.getNum(), 3);
    EXPECT_EQ(sweep->spine[2], Point3<float>(1, 3, 0));
    EXPECT_EQ(sweep->scale.getNum(), 2);
    EXPECT_EQ(sweep->crossSection.getNum(), 5);  // the default square stays
    EXPECT_FALSE(sweep->endCap.getValue());

    SnElevationGrid* grid = named<SnElevationGrid>("E");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->xDimension.getValue(), 2);
    EXPECT_EQ(grid->height.getNum(), 4);
    EXPECT_FLOAT_EQ(grid->xSpacing.getValue(), 0.5f);
    EXPECT_FLOAT_EQ(grid->zSpacing.getValue(), 1.0f);

    SnText* text = named<SnText>("T");
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->string.getNum(), 2);
    EXPECT_STREQ(text->string[1].getString(), "two");
    SnFontStyle* style = named<SnFontStyle>("FS");
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(text->fontStyle.getValue(), style);
    TextLayout layout;
    EXPECT_EQ(style->GetTextLayout(layout), 1);
    // The words MIDDLE and END arrive as major 0 and minor 1, which shows that their order in the
    // file is kept.
    EXPECT_EQ(layout.majorJustify, 0);
    EXPECT_EQ(layout.minorJustify, 1);
    EXPECT_FLOAT_EQ(layout.charHeight, 2.0f);
    EXPECT_STREQ(style->family[0].getString(), "SERIF");
}

// The family and justify values that a new FontStyle starts with must not be shared storage:
// reading or editing one node may not show up in another, nor in nodes made later.
TEST_F(GeometryRead, FontStyleDefaultsStayEachNodesOwnWhenAnotherIsReadOrSet)
{
    ASSERT_EQ(readText(R"(
DEF A FontStyle { family "SANS" }
DEF B FontStyle { }
DEF C FontStyle { justify [ "END" "MIDDLE" ] }
DEF D FontStyle { }
)"),
              0);
    SnFontStyle* a = named<SnFontStyle>("A");
    SnFontStyle* b = named<SnFontStyle>("B");
    SnFontStyle* c = named<SnFontStyle>("C");
    SnFontStyle* d = named<SnFontStyle>("D");
    ASSERT_TRUE(a && b && c && d);
    EXPECT_STREQ(a->family[0].getString(), "SANS");
    EXPECT_STREQ(a->justify[0].getString(), "BEGIN");
    EXPECT_STREQ(c->family[0].getString(), "SERIF");
    ASSERT_EQ(c->justify.getNum(), 2);
    EXPECT_STREQ(c->justify[1].getString(), "MIDDLE");
    EXPECT_TRUE(b->family.isDefaultValue());
    EXPECT_STREQ(c->style.getValue().getString(), "PLAIN");

    // A value set on one node, and one set into another in place, reach no other node.
    b->family.set1(0, GString("TYPEWRITER"));
    // The arguments are the value and then the index, the reverse of set1 above.
    EXPECT_TRUE(d->justify.set1String("END", 0));
    EXPECT_STREQ(b->family[0].getString(), "TYPEWRITER");
    EXPECT_STREQ(d->justify[0].getString(), "END");
    for (SnFontStyle* other : {a, c, d})
        EXPECT_STREQ(other->family[0].getString(), other == a ? "SANS" : "SERIF");
    EXPECT_STREQ(b->justify[0].getString(), "BEGIN");
    EXPECT_STREQ(a->justify[0].getString(), "BEGIN");
    // This node is created after the edits to B and D. SERIF and BEGIN here show that those edits
    // didn't reach whatever new nodes take their starting values from.
    ASSERT_EQ(readText("DEF E FontStyle { }\n"), 0);
    SnFontStyle* e = named<SnFontStyle>("E");
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->family[0].getString(), "SERIF");
    EXPECT_STREQ(e->justify[0].getString(), "BEGIN");
}

TEST_F(GeometryRead, PropertyNodesReadIntoTheirFieldsAndBuild)
{
    ASSERT_EQ(readText(R"(
DEF F IndexedFaceSet {
  coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0 ] }
  color Color { color [ 1 0 0, 0 1 0 ] }
  coordIndex [ 0 1 2 3 -1 ] colorIndex [ 0 1 ] colorPerVertex FALSE
}
DEF P PointSet { coord Coordinate { point [ 0 0 0, 1 1 1 ] } }
)"),
              0);
    SnIndexedFaceSet* faces = named<SnIndexedFaceSet>("F");
    ASSERT_NE(faces, nullptr);
    ASSERT_NE(faces->coord.getValue(), nullptr);
    EXPECT_STREQ(faces->coord.getValue()->ClassName(), "SnCoordinate");
    GTraversal t;
    EXPECT_EQ(faces->BuildShell(t), 1);
    ASSERT_NE(faces->getShell(), nullptr);
    // The four indices before -1 form a single polygon, which stays one face because convex keeps
    // its TRUE default.
    EXPECT_EQ(faces->getShell()->GetFaceCount(), 1);
    BBox3<float> box;
    // The point set is asked for its box without an earlier BuildShell call.
    EXPECT_TRUE(named<SnPointSet>("P")->getBBox(box));
    EXPECT_EQ(box.max, Point3<float>(1, 1, 1));
}

// No child element says which field it belongs to, so the reader has to choose coord, texCoord,
// normal or fontStyle from the child itself.
TEST_F(GeometryRead, XmlChildrenReachTheirFields)
{
    const std::string path = ProcessTempDir() + "geometry-read.x3d";
    std::ofstream(path, std::ios::binary) << R"(<?xml version="1.0" encoding="UTF-8"?>
<X3D profile="Immersive" version="3.0"><Scene>
<IndexedFaceSet DEF="F" coordIndex="0 1 2 -1">
  <Coordinate point="0 0 0 1 0 0 0 1 0"/>
  <TextureCoordinate point="0 0 1 0 0 1"/>
</IndexedFaceSet>
<ElevationGrid DEF="E" xDimension="2" zDimension="2" height="0 0 0 0"><Normal/></ElevationGrid>
<Text DEF="T" string='"x"'><FontStyle justify='"END"'/></Text>
</Scene></X3D>
)";
    // The format is passed explicitly because read takes VRML unless told otherwise.
    ASSERT_EQ(read(path, kFormatX3D), 0) << (reporter.errors.empty() ? "" : reporter.errors[0]);
    SnIndexedFaceSet* faces = named<SnIndexedFaceSet>("F");
    ASSERT_NE(faces, nullptr);
    EXPECT_NE(faces->coord.getValue(), nullptr);
    EXPECT_NE(faces->texCoord.getValue(), nullptr);
    EXPECT_EQ(faces->coordIndex.getNum(), 4);
    ASSERT_NE(named<SnElevationGrid>("E"), nullptr);
    // Even an empty Normal element must end up in the field.
    EXPECT_NE(named<SnElevationGrid>("E")->normal.getValue(), nullptr);
    ASSERT_NE(named<SnText>("T"), nullptr);
    EXPECT_NE(named<SnText>("T")->fontStyle.getValue(), nullptr);
}

TEST_F(GeometryRead, CorpusWorldsKnowEveryGeometryType)
{
    const std::string root = std::string(ORVANE_SHARED_DIR) + "/corpus/sourcebook";
    std::error_code ec;
    // With an error code argument the check answers false for a missing directory instead of
    // throwing, so the test is skipped on a machine without the corpus.
    if (!std::filesystem::is_directory(root, ec))
        GTEST_SKIP() << "no corpus at " << root;
    const char* const ours[] = {"Box",
                                "Cone",
                                "Cylinder",
                                "Sphere",
                                "IndexedFaceSet",
                                "IndexedLineSet",
                                "PointSet",
                                "LineSet",
                                "Extrusion",
                                "ElevationGrid",
                                "Text",
                                "FontStyle",
                                "TriangleSet",
                                "TriangleStripSet",
                                "TriangleFanSet",
                                "IndexedTriangleSet",
                                "IndexedTriangleStripSet",
                                "IndexedTriangleFanSet"};
    int worlds = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".wrl")
            continue;
        const std::string path = entry.path().string();
        // Every world gets an empty error list and a new scene, so messages and DEF names from one
        // file can't affect the next. TearDown releases the last scene.
        reporter.errors.clear();
        scene->Release();
        scene = new SnScene;
        scene->AddRef();
        // The result is ignored on purpose: a world may fail to read for other reasons, and only
        // unknown node messages naming one of these types count.
        read(path);
        ++worlds;
        for (const std::string& error : reporter.errors) {
            // Leaving out the first letter matches the message with either a capital or a small u.
            if (error.find("nknown node") == std::string::npos)
                continue;
            // The quotes around the name force a whole-word match; without them Text would also be
            // found in a message about 'TextureTransform'.
            for (const char* type : ours)
                EXPECT_EQ(error.find(std::string("'") + type + "'"), std::string::npos)
                    << path << ": " << error;
        }
    }
    // Without this the test would pass on an empty directory, where the loop checks nothing.
    EXPECT_GT(worlds, 100);
}
