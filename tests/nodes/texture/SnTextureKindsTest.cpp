// The remaining texture node classes without drawing: their tables and type records, classic
// text with nodes given without a field name, the stereo layouts and the procedural picture.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/TypeInfo.h"
#include "media/SnStereoMovieTexture.h"
#include "media/image/GImage.h"
#include "media/image/ImageRecord.h"
#include "nodes/texture/SnEnvironmentTextureNode.h"
#include "nodes/texture/SnFontTexture.h"
#include "nodes/texture/SnImage.h"
#include "nodes/texture/SnImageTextureLOD.h"
#include "nodes/texture/SnImageTextureMipmapLOD.h"
#include "nodes/texture/SnProceduralTexture.h"
#include "nodes/texture/SnStereoTexture.h"
#include "nodes/texture/SnTexture3DNode.h"
#include "nodes/texture/SnTiledImageTexture.h"
#include "render/GPathElement.h"
#include "render/GPathTraversal.h"
#include "support/NodeTestSupport.h"

// The exact class is read from the node's own type record through Id(), while IsA also accepts
// ancestors, so a row fails both when the name makes a sibling class and when the class no longer
// descends from SnTexture.
TEST(SnTextureKinds, EveryNodeTypeNameMakesItsClass)
{
    const struct {
        const char* typeName;
        const char* className;
        bool builtIn;
    } cases[] = {
        {"TiledImageTexture", "SnTiledImageTexture", false},
        {"ImageTextureLOD", "SnImageTextureLOD", false},
        {"ImageTextureMipmapLOD", "SnImageTextureMipmapLOD", false},
        {"ComposedCubeMapTexture", "SnComposedCubeMapTexture", true},
        {"GeneratedCubeMapTexture", "SnGeneratedCubeMapTexture", true},
        {"ImageCubeMapTexture", "SnImageCubeMapTexture", true},
        {"ComposedTexture3D", "SnComposedTexture3D", false},
        {"ImageTexture3D", "SnImageTexture3D", false},
        {"PixelTexture3D", "SnPixelTexture3D", false},
        {"StereoTexture", "SnStereoTexture", false},
        {"ProceduralTexture", "SnProceduralTexture", false},
        {"FontTexture", "SnFontTexture", false},
        {"StereoMovieTexture", "SnStereoMovieTexture", false},
    };
    for (const auto& c : cases) {
        SnNode* node = newNodeByTypeName(c.typeName);
        ASSERT_NE(node, nullptr) << c.typeName;
        EXPECT_STREQ(node->Id()->name, c.className);
        EXPECT_TRUE(node->IsA(SnTexture::info)) << c.typeName;
        // The masked flag is turned into a bool before the comparison, so the false rows are
        // checked as well: a class that gains interfaceFixed fails just like one of the three cube
        // map classes that loses it.
        EXPECT_EQ((node->getFlags() & SnNode::interfaceFixed) != 0, c.builtIn) << c.typeName;
        // newNodeByTypeName hands its caller a reference, so each iteration has to give it back
        // here.
        node->Release();
    }
}

// The whole table is compared as one text, so a moved, added or retyped field fails as surely as a
// changed default. The order belongs to the class: metadata comes first in PixelTexture3D but last
// in FontTexture and StereoTexture.
TEST(SnTextureKinds, TablesKeepTheirOrderAndDefaults)
{
    const struct {
        const char* typeName;
        const char* table;
    } cases[] = {
        {"PixelTexture3D",
         "exposedField metadata SFNode = x3d\n"
         "exposedField repeatS SFBool = FALSE\n"
         "exposedField repeatT SFBool = FALSE\n"
         "exposedField repeatR SFBool = FALSE\n"
         "exposedField image MFInt32 = []\n"},
        {"ComposedCubeMapTexture",
         "exposedField metadata SFNode = x3d\n"
         "exposedField back SFNode = NULL\n"
         "exposedField bottom SFNode = NULL\n"
         "exposedField front SFNode = NULL\n"
         "exposedField left SFNode = NULL\n"
         "exposedField right SFNode = NULL\n"
         "exposedField top SFNode = NULL\n"},
        {"FontTexture",
         "exposedField minChar SFInt32 = 33\n"
         "exposedField maxChar SFInt32 = 127\n"
         "exposedField fontStyle SFNode = NULL\n"
         "exposedField metadata SFNode = x3d\n"},
        {"StereoTexture",
         "exposedField type SFString =\n"
         "exposedField viewMap MFInt32 = []\n"
         "exposedField texture MFNode = []\n"
         "exposedField metadata SFNode = x3d\n"},
    };
    for (const auto& c : cases) {
        SnNode* node = newNodeByTypeName(c.typeName);
        ASSERT_NE(node, nullptr) << c.typeName;
        EXPECT_EQ(describeFieldTable(node), c.table) << c.typeName;
        node->Release();
    }
}

TEST(SnTextureKinds, TypeRecords)
{
    ASSERT_NE(SnScaledImage::info.factory, nullptr);
    auto* scaled = new SnScaledImage;
    // A node made with plain new gets its reference from this AddRef, which the Release below
    // pairs with. Nodes from newNodeByTypeName are released without one, because they arrive with
    // a reference already held.
    scaled->AddRef();
    ASSERT_NE(scaled, nullptr);
    // These are ancestors at several depths, so IsA has to follow the base records upwards and not
    // stop at the direct base.
    for (const TypeInfo* record :
         {&SnImage::info, &SnImageTexture::info, &SnTexture::info, &SnAttribute::info})
        EXPECT_TRUE(scaled->IsA(*record)) << record->name;
    scaled->Release();
    // The abstract records make nothing.
    for (const TypeInfo* record :
         {&SnTexture::info, &SnEnvironmentTextureNode::info, &SnTexture3DNode::info})
        EXPECT_EQ(record->factory, nullptr) << record->name;
    EXPECT_TRUE(SnComposedCubeMapTexture::info.factory != nullptr);
}

// The records of the texture classes that other pictures, procedures, pairs and groups make:
// each names one base and has a factory unless the class is abstract.
TEST(SnTextureKinds, TypeRecordsOfTheFurtherTextureClasses)
{
    const struct {
        const char* name;
        const char* base;
        bool factory;
    } rows[] = {
        {"SnCompositeTexture2D", "SnTexture", true},
        {"SnCompositeTexture3D", "SnTexture", true},
        {"SnProceduralTexture", "SnTexture", true},
        {"SnFontTexture", "SnTexture", true},
        {"SnOffscreenDCTexture", "SnTexture", true},
        {"SnBufferTexture", "SnTexture", true},
        {"SnStereoTexture", "SnTexture", true},
        {"SnTiledImageTexture", "SnImageTexture", true},
        {"SnImageTextureLOD", "SnImageTexture", true},
        {"SnImageTextureMipmapLOD", "SnImageTexture", true},
        {"SnEnvironmentTextureNode", "SnTexture", false},
        {"SnComposedCubeMapTexture", "SnEnvironmentTextureNode", true},
        {"SnGeneratedCubeMapTexture", "SnEnvironmentTextureNode", true},
        {"SnImageCubeMapTexture", "SnEnvironmentTextureNode", true},
        {"SnTexture3DNode", "SnTexture", false},
        {"SnComposedTexture3D", "SnTexture3DNode", true},
        {"SnImageTexture3D", "SnTexture3DNode", true},
        {"SnPixelTexture3D", "SnTexture3DNode", true},
        {"SnGroupRenderToTexture", "SnGroup", true},
        {"SnGroupAntiAlias", "SnGroup", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Records form a linked list starting at TypeInfo::root. The std::string on one side makes
        // the comparison go by characters and not by pointer. An unregistered name runs off the
        // end and leaves record null, which the next assertion reports before anything is read
        // through it.
        const TypeInfo* record = TypeInfo::root;
        while (record && std::string(record->name) != row.name)
            record = record->next;
        ASSERT_NE(nullptr, record);
        ASSERT_NE(nullptr, record->bases);
        ASSERT_NE(nullptr, record->bases[0]);
        EXPECT_STREQ(row.base, record->bases[0]->name);
        // The base list ends with a null entry, so a null second entry proves that there is
        // exactly one base. It may be read only because the first entry was just found to be
        // non-null.
        EXPECT_EQ(nullptr, record->bases[1]);
        EXPECT_EQ(row.factory, record->factory != nullptr);
        // The size must be positive for the two abstract classes too, although they have no
        // factory.
        EXPECT_GT(record->instanceSize, 0);
    }
}

// Nodes given without a field name (as readers hand them over) find their field.
TEST(SnTextureKinds, NodesWithoutAFieldNameFindTheirField)
{
    // Hands a new node of the type to parent; the parent keeps its own reference.
    auto add = [](SnNode* parent, const char* type) {
        SnNode* child = newNodeByTypeName(type);
        const int answer = parent->addChild(child);
        // This runs whether or not the parent took the child. After an answer of 1 the parent's
        // reference keeps the node alive; after 0 the caller's reference is the one given up here,
        // so a refused node does not leak.
        child->Release();
        return answer;
    };
    auto* c = static_cast<SnComposedTexture3D*>(newNodeByTypeName("ComposedTexture3D"));
    ASSERT_NE(c, nullptr);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(1, add(c, "ImageTexture"));
    // The metadata node is accepted as well but must land in another field: three children are
    // added, yet texture holds 2.
    EXPECT_EQ(1, add(c, "MetadataString"));
    EXPECT_EQ(c->texture.getNum(), 2);
    c->Release();

    auto* s = static_cast<SnStereoTexture*>(newNodeByTypeName("StereoTexture"));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(1, add(s, "PixelTexture"));
    // A Box is no texture, so the answer is 0 and the count below stays at 1, showing that a
    // refused child leaves no entry behind.
    EXPECT_EQ(0, add(s, "Box"));
    EXPECT_EQ(s->texture.getNum(), 1);
    s->Release();

    NodeTextWorld w = NodeTextWorld::fromText(R"(#VRML V2.0 utf8
DEF M ImageTextureMipmapLOD { url [ "a.png" "b.png" ] range [ 10 5 ] center 1 2 3 }
DEF L ImageTextureLOD { showThumb FALSE thumbTexture PixelTexture { } }
)");
    ASSERT_TRUE(w.ok()) << w.reporter.all();
    EXPECT_TRUE(w.reporter.errors.empty()) << w.reporter.all();
    // Nodes looked up by their DEF name are used without a Release, so w has to outlive m and l.
    // The cast is unchecked and relies on the type written in the text above.
    auto* m = static_cast<SnImageTextureMipmapLOD*>(w.def("M"));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->range.getNum(), 2);
    EXPECT_EQ(m->center.getValue(), Point3<float>(1, 2, 3));
    auto* l = static_cast<SnImageTextureLOD*>(w.def("L"));
    ASSERT_NE(l, nullptr);
    EXPECT_FALSE(l->showThumb.getValue());
    EXPECT_NE(l->thumbTexture.getValue(), nullptr);
}

TEST(SnTextureKinds, StereoLayoutNames)
{
    // A name outside the table falls back to 1, the code of LEFT-RIGHT, and case matters: MONO
    // gives 0 while mono gives 1. A null name takes the same fallback.
    const struct {
        const char* name;
        int code;
    } cases[] = {{"MONO", 0},         {"LEFT-RIGHT", 1},   {"SideBySideLF", 3},
                 {"SideBySideRF", 4}, {"OverUnderRT", 6},  {"TILED-9", 9},
                 {"TILED-5", 7},      {"MultiStream", 10}, {"", 1},
                 {"mono", 1},         {"INTERLACED", 14}};
    for (const auto& c : cases)
        EXPECT_EQ(GetStereoFormat(c.name), c.code) << c.name;
    EXPECT_EQ(GetStereoFormat(nullptr), 1);
}

namespace {

// Records each node a path traversal reaches with the field and entry of the element above it.
class RecordingPath : public GPathTraversal {
public:
    int Do(GNode* node) override
    {
        // At this moment currentPath still describes the way to node, so its element is the one
        // for the parent's field. At the root it is null, and the visit then gets a null field and
        // index -2, which cannot be mistaken for an entry number.
        const GPathElement* above = currentPath;
        visits.push_back({static_cast<SnNode*>(node), above ? above->field : nullptr,
                          above ? above->index : -2});
        // The visit is stored before the base class carries on, so a parent comes before its
        // children in visits.
        return GPathTraversal::Do(node);
    }
    // Holds plain pointers without references, compared by address, so the nodes must stay alive
    // until the visits have been compared.
    struct Visit {
        SnNode* node;
        SnField* field;
        int index;
        // Needed for comparing the two vectors with EXPECT_EQ.
        bool operator==(const Visit& o) const
        {
            return node == o.node && field == o.field && index == o.index;
        }
    };
    std::vector<Visit> visits;
};

}  // namespace

// A path to a stereo texture's child names the "texture" field and the child's entry.
TEST(SnTextureKinds, StereoTexturePathsNameTheirEntry)
{
    Ref<SnStereoTexture> stereo(new SnStereoTexture);
    Ref<SnNode> left(newNodeByTypeName("PixelTexture"));
    Ref<SnNode> right(newNodeByTypeName("PixelTexture"));
    // The Ref has taken its own reference, so the one that came with the new node is dropped,
    // leaving the Ref as the holder.
    left->Release();
    right->Release();
    stereo->texture.append(left.get());
    // The empty entry must cause no visit and yet keep its place: right is expected at index 2,
    // not 1, because the index is the position in the field and not a count of visited children.
    stereo->texture.append(nullptr);
    stereo->texture.append(right.get());
    RecordingPath t;
    stereo->Traverse(t);
    const std::vector<RecordingPath::Visit> expected = {{stereo.get(), nullptr, -2},
                                                        {left.get(), &stereo->texture, 0},
                                                        {right.get(), &stereo->texture, 2}};
    EXPECT_EQ(expected, t.visits);
    // The walk has to take back the path elements it put up, or the traversal would start its next
    // use below a stale parent.
    EXPECT_EQ(nullptr, t.currentPath);
}

namespace {

// The procedural picture of node, as bytes of its first row (one byte per pixel).
std::string FirstRow(SnProceduralTexture& node, int& format)
{
    GImage picture;
    // The lock is declared after picture, so it is destroyed first and the mutex is released while
    // it still exists. It is held across both Compute and the reading of the pixels.
    std::lock_guard<std::recursive_mutex> lock(picture.mutex);
    EXPECT_GE(node.Compute(picture), 0);
    format = picture.image.format;
    std::string row;
    // Reads as many bytes as the picture is wide, which is the full first row only at one byte per
    // pixel. Wider formats give just the start of the row, so callers using them look at format
    // alone. Each number is followed by a space, the last one too.
    for (int i = 0; i < picture.image.width; ++i)
        row += std::to_string(picture.image.pixels[i]) + " ";
    // The pixels are gone after this, so format and the row text are copied out beforehand.
    picture.Free();
    return row;
}

}  // namespace

TEST(SnTextureKinds, ProceduralPictures)
{
    auto* p = static_cast<SnProceduralTexture*>(newNodeByTypeName("ProceduralTexture"));
    ASSERT_NE(p, nullptr);
    int format = 0;
    p->mode.set("TILE");
    p->pixelWidth.set("5");
    p->pixelHeight.set("5");
    p->scale.set("4 4 1");
    // The bytes are 255 times 0.5, 0.75, 0, 0.25 and 0.5 with the fraction dropped: 191.25 becomes
    // 191 and 63.75 becomes 63. The pattern advances a quarter per pixel and starts over at 1, so
    // the first and fifth pixels agree.
    EXPECT_EQ(FirstRow(*p, format), "127 191 0 63 127 ");
    EXPECT_EQ(format, kFmtGray);

    p->format.set("ALPHA");
    FirstRow(*p, format);
    EXPECT_EQ(format, kFmtA8);

    // Amplitude 2 wraps: a value of 0.75 gives 382, stored as 126.
    // X on 2 pixels with scale 0.5: the first pixel samples x = -0.75, v = 0.75.
    p->format.set("");
    // The same node is used throughout, so settings carry over unless replaced; the height, for
    // one, is still 5 here.
    p->mode.set("X");
    p->pixelWidth.set("2");
    p->scale.set("0.5 1 1");
    p->parameters.set("2");
    const std::string row = FirstRow(*p, format);
    // 0.75 * 2 * 255 is 382.5, cut to 382, and 382 - 256 = 126; a clamped value would read 255.
    // Just the first pixel is compared.
    EXPECT_EQ(row.substr(0, 4), "126 ") << row;

    // An alpha ramp makes RGBA.
    p->parameters.set("");
    p->alpha.set("0 1");
    FirstRow(*p, format);
    EXPECT_EQ(format, kFmtRGBA);
    p->Release();
}

// A huge picture is computed at the capped size.
TEST(SnTextureKinds, ProceduralSizeIsCapped)
{
    auto* p = static_cast<SnProceduralTexture*>(newNodeByTypeName("ProceduralTexture"));
    ASSERT_NE(p, nullptr);
    // 1073741824 is 2^30, and with height 3 the area alone is 3221225472, too much for a signed
    // 32-bit int. The height is below the cap and must come through unchanged, which shows that
    // the sides are limited separately.
    p->pixelWidth.set("1073741824");
    p->pixelHeight.set("3");
    p->pixelDepth.set("1073741824");
    p->mode.set("Y");
    GImage picture;
    std::lock_guard<std::recursive_mutex> lock(picture.mutex);
    EXPECT_GE(p->Compute(picture), 0);
    EXPECT_EQ(picture.image.width, SnProceduralTexture::maxSide);
    EXPECT_EQ(picture.image.height, 3);
    picture.Free();
    p->Release();
}

// Values past any integer, from a world or a script, give a picture instead of undefined
// conversions: alpha ramps, octave counts and noise scales.
TEST(SnTextureKinds, ProceduralValuesPastAnyIntegerStillGiveAPicture)
{
    // 3e38 still fits a float, whose limit is about 3.4e38, but no integer type of 64 bits or
    // fewer, and C++ leaves such a conversion undefined. Each row puts the extreme in one setting,
    // and both signs occur.
    const struct {
        const char* mode;
        const char* parameters;
        const char* scale;
        const char* alpha;
    } cases[] = {
        {"NOISE", "", "1 1 1", "3e38 -3e38"},   {"TURBULENCE", "1 3e38", "1 1 1", ""},
        {"TURBULENCE", "1 -3e38", "1 1 1", ""}, {"NOISE", "", "3e38 3e38 3e38", ""},
        {"ABSNOISE", "", "-3e38 1 1", ""},      {"RAW", "", "3e38 -3e38 3e38", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.parameters + " " + c.scale + " " + c.alpha);
        auto* p = static_cast<SnProceduralTexture*>(newNodeByTypeName("ProceduralTexture"));
        ASSERT_NE(p, nullptr);
        p->pixelWidth.set("4");
        p->pixelHeight.set("4");
        p->mode.set(c.mode);
        p->parameters.set(c.parameters);
        p->scale.set(c.scale);
        p->alpha.set(c.alpha);
        int format = 0;
        // No pixel values are pinned here; it is enough that Compute reports no failure, which
        // FirstRow checks, and that the row has pixels.
        EXPECT_FALSE(FirstRow(*p, format).empty());
        p->Release();
    }
    // A script may give the octave count NaN.
    auto* p = static_cast<SnProceduralTexture*>(newNodeByTypeName("ProceduralTexture"));
    ASSERT_NE(p, nullptr);
    p->mode.set("TURBULENCE");
    p->pixelWidth.set("4");
    p->pixelHeight.set("1");
    // Room for both values has to exist before they are written through editValues. The second one
    // is the octave count.
    p->parameters.makeRoom(2, false);
    p->parameters.editValues()[0] = 1.0f;
    // NaN compares false with any number, so limiting it by comparisons alone can let it through
    // to the integer conversion.
    p->parameters.editValues()[1] = std::nanf("");
    int format = 0;
    // With no octave added the sum stays 0, which gives four zero bytes for the width of 4.
    EXPECT_EQ(FirstRow(*p, format), "0 0 0 0 ");  // no octave at all
    p->Release();
}
