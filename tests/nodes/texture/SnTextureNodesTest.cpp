// Texture nodes and texture transforms: field tables made through the node factory, type
// records, and values read from a world text.

#include <gtest/gtest.h>

#include "nodes/texture/SnImageTexture.h"
#include "nodes/texture/SnMultiTextureTransform.h"
#include "nodes/texture/SnPixelTexture.h"
#include "nodes/texture/SnTextureMatrixTransform.h"
#include "nodes/texture/SnTextureTransform.h"
#include "support/NodeTestSupport.h"

// Checks what callers can rely on in texture and texture-transform nodes: how they describe
// themselves, parse values, answer events and turn parameter words into option bits or a time
// stamp. Nodes come either from newNodeByTypeName, with a reference the test gives back through
// Release, or from a NodeTextWorld, where they are looked up by DEF name and not released here. No
// test keeps a node for another, and the corpus test skips itself when there is nothing to search.
TEST(SnTextureFactory, EveryTypeHasItsTable)
{
    const struct {
        const char* typeName;
        const char* className;
        const char* table;
        // Expected state of the interfaceFixed flag. It is independent of the class prefix:
        // TextureTransform has it, TextureTransform3D does not.
        bool builtIn;
    } cases[] = {
        {"ImageTexture", "SnImageTexture",
         "exposedField url MFString = []\n"
         "field repeatS SFBool = TRUE\n"
         "field repeatT SFBool = TRUE\n"
         "eventIn* set_unload SFBool\n"
         "eventOut isLoaded SFBool\n"
         "eventOut isFlipped SFBool\n"
         "exposedField parameter MFString = []\n"
         "exposedField metadata SFNode = x3d\n",
         true},
        {"PixelTexture", "SnPixelTexture",
         "exposedField image SFImage = 0 0 0\n"
         "field repeatS SFBool = TRUE\n"
         "field repeatT SFBool = TRUE\n"
         "exposedField parameter MFString = []\n"
         "eventOut isFlipped SFBool\n"
         "exposedField metadata SFNode = x3d\n",
         true},
        {"TextureTransform", "SnTextureTransform",
         "exposedField center SFVec2f = 0 0\n"
         "exposedField rotation SFFloat = 0\n"
         "exposedField scale SFVec2f = 1 1\n"
         "exposedField translation SFVec2f = 0 0\n"
         "exposedField metadata SFNode = x3d\n",
         true},
        {"TextureTransform3D", "SnTextureTransform3D",
         "exposedField metadata SFNode =\n"
         "exposedField center SFVec3f = 0 0 0\n"
         "exposedField rotation SFRotation = 0 0 1 0\n"
         "exposedField scale SFVec3f = 1 1 1\n"
         "exposedField translation SFVec3f = 0 0 0\n",
         false},
        {"TextureMatrixTransform", "SnTextureMatrixTransform",
         "exposedField matrix SFMatrix = 1 0 0 0\t0 1 0 0\t0 0 1 0\t0 0 0 1\t\n"
         "exposedField metadata SFNode = x3d\n",
         false},
        {"TextureTransformMatrix3D", "SnTextureTransformMatrix3D",
         "exposedField matrix SFMatrix = 1 0 0 0\t0 1 0 0\t0 0 1 0\t0 0 0 1\t\n"
         "exposedField metadata SFNode =\n",
         false},
        {"MultiTextureTransform", "SnMultiTextureTransform",
         "exposedField textureTransform MFNode = []\n"
         "exposedField metadata SFNode = x3d\n",
         false},
    };
    for (const auto& c : cases) {
        SnNode* node = newNodeByTypeName(c.typeName);
        ASSERT_NE(node, nullptr) << c.typeName;
        EXPECT_STREQ(node->Id()->name, c.className);
        EXPECT_TRUE(node->IsA(SnAttribute::info)) << c.typeName;
        // The table is compared as one string, so field order, access kind, default text and even
        // the tabs in a matrix value all count. Reordering a node's field declarations fails here.
        EXPECT_EQ(describeFieldTable(node), c.table) << c.typeName;
        EXPECT_EQ((node->getFlags() & SnNode::interfaceFixed) != 0, c.builtIn) << c.typeName;
        node->Release();
    }
}

TEST(SnTextureFactory, TypeRecords)
{
    SnNode* image = newNodeByTypeName("ImageTexture");
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->IsA(SnTexture::info));
    EXPECT_FALSE(image->IsA(SnTextureTransformNode::info));
    // static_cast checks nothing at run time; it relies on the factory having made an SnTexture,
    // as the IsA test above expects.
    auto* texture = static_cast<SnTexture*>(image);
    EXPECT_EQ(texture->getStatusFlags(), 0u);
    image->Release();
    SnNode* transform = newNodeByTypeName("TextureTransform");
    EXPECT_TRUE(transform->IsA(SnTextureTransformNode::info));
    transform->Release();
    // The abstract records make nothing.
    EXPECT_EQ(SnTexture::info.factory, nullptr);
    EXPECT_EQ(SnTextureTransformNode::info.factory, nullptr);
}

TEST(SnTextureRead, TexturesAndTransformsFromText)
{
    NodeTextWorld w = NodeTextWorld::fromText(R"(#VRML V2.0 utf8
DEF I ImageTexture { url [ "missing.png" "brick.jpg" ] repeatS FALSE parameter "nomipmap" }
DEF P PixelTexture { image 2 1 3 0xFF0000 0x00FF00 repeatT FALSE }
DEF T TextureTransform { center 0.5 0.5 rotation 1.5708 scale 2 2 translation 1 0 }
)");
    ASSERT_TRUE(w.ok()) << w.reporter.all();
    EXPECT_TRUE(w.reporter.errors.empty()) << w.reporter.all();

    auto* i = static_cast<SnImageTexture*>(w.def("I"));
    ASSERT_NE(i, nullptr);
    // Stops the test on a wrong count, because url[1] is read next.
    ASSERT_EQ(i->url.getNum(), 2);
    EXPECT_STREQ(i->url[1].getString(), "brick.jpg");
    EXPECT_FALSE(i->repeatS.getValue());
    // The text leaves repeatT out, so this shows that setting repeatS does not disturb its default
    // of TRUE.
    EXPECT_TRUE(i->repeatT.getValue());
    EXPECT_EQ(i->getOptionBits(true), SnTexture::optionNoMipmap);

    auto* p = static_cast<SnPixelTexture*>(w.def("P"));
    ASSERT_NE(p, nullptr);
    GString image;
    p->image.get(image);
    // Width, height and component count come first, then the pixels in lower-case hex without
    // leading zeros: 0x00FF00 is written as 0xff00.
    EXPECT_STREQ(image.getString(), "2 1 3, 0xff0000 0xff00");
    EXPECT_FALSE(p->repeatT.getValue());
    EXPECT_TRUE(p->image.getOwner() == p);

    auto* t = static_cast<SnTextureTransform*>(w.def("T"));
    ASSERT_NE(t, nullptr);
    // 0.5 is exact in binary, so plain equality works; 1.5708 is not, hence the tolerant
    // comparison for rotation.
    EXPECT_EQ(t->center.getValue(), Point2d<float>(0.5f, 0.5f));
    EXPECT_FLOAT_EQ(t->rotation.getValue(), 1.5708f);
    EXPECT_EQ(t->scale.getValue(), Point2d<float>(2, 2));
    EXPECT_EQ(t->translation.getValue(), Point2d<float>(1, 0));
}

TEST(SnTextureEvents, UnloadAndPriority)
{
    auto* i = static_cast<SnImageTexture*>(newNodeByTypeName("ImageTexture"));
    auto* loaded = new EventCounter;
    i->isLoaded.addConnection(loaded, false);
    SnSFBool no(false), yes(true);
    // A FALSE event must send nothing, so the count stays 0 and the total of 2 below comes from
    // the two TRUE events alone.
    i->set_unload(&no);
    EXPECT_EQ(loaded->count, 0);
    i->set_unload(&yes);
    i->set_unload(&yes);  // sent every time, changed or not
    EXPECT_EQ(loaded->count, 2);
    EXPECT_FALSE(i->isLoaded.getValue());
    // The default mark is separate from the value: isLoaded reads FALSE, yet having been sent
    // clears the mark.
    EXPECT_FALSE(i->isLoaded.isDefaultValue());

    SnSFFloat p(3);
    i->set_priority(&p);
    EXPECT_EQ(i->priority.getValue(), 3);
    EXPECT_FALSE(i->priority.isDefaultValue());
    i->Release();
}

TEST(SnTextureOptions, WordsAndTheirBits)
{
    auto* p = static_cast<SnPixelTexture*>(newNodeByTypeName("PixelTexture"));
    const struct {
        const char* words;
        // The argument of getOptionBits decides only whether "flip" counts: 0x400010 with it,
        // 0x400000 without. Words must match in full and in letter case, though "=yes" may follow:
        // "nomipmap=yes" gives 0x100, "nomipmapx" gives 0, and "Nomipmap" adds no 0x100 to 0x8400.
        int withFlip, withoutFlip;
    } cases[] = {
        {"[]", 0, 0},
        {"[ \"nomipmapx\" ]", 0, 0},
        {"[ \"nomipmap=yes\" ]", 0x100, 0x100},
        {"[ \"flip\" \"compress\" ]", 0x400010, 0x400000},
        {"[ \"Nomipmap\" \"noalphablend\" \"subtexture\" ]", 0x8400, 0x8400},
        {"[ \"animated\" \"preload\" \"colorkey\" \"forcemipmap\" ]", 0xB0200, 0xB0200},
    };
    for (const auto& c : cases) {
        // One node serves all rows because set replaces the whole list; bits from an earlier row
        // would otherwise show up in a later one.
        ASSERT_TRUE(p->parameter.set(c.words)) << c.words;
        EXPECT_EQ(p->getOptionBits(true), c.withFlip) << c.words;
        EXPECT_EQ(p->getOptionBits(false), c.withoutFlip) << c.words;
    }
    p->Release();
}

TEST(SnTextureCorpus, EveryTextureNodeIsKnown)
{
    const std::vector<std::string> types = {"ImageTexture", "PixelTexture", "TextureTransform"};
    std::string unknown;
    // This has to come before the check below, since an empty corpus also leaves the string empty
    // and would pass without testing anything.
    if (unknownClassesInCorpus(types, &unknown) == 0)
        GTEST_SKIP() << "no corpus under " << ORVANE_SHARED_DIR;
    EXPECT_EQ(unknown, "");
}

// "lastModified" is read as UTC whatever zone it names; an unreadable value is ignored.
TEST(SnTextureParameters, LastModifiedIsReadAsUtc)
{
    SnNode* node = newNodeByTypeName("ImageTexture");
    ASSERT_NE(node, nullptr);
    auto* texture = static_cast<SnTexture*>(node);
    const struct {
        const char* parameter;
        bool read;
        // Both readable rows expect 1588327200, which is 10:00 UTC. Applying the +02:00 offset
        // would give 08:00, or 1588320000.
        std::time_t stamp;
    } cases[] = {
        {"\"lastModified=2020-05-01T10:00:00+02:00\"", true, 1588327200},
        {"\"lastModified=2020-05-01T10:00:00Z\"", true, 1588327200},
        {"\"lastModified=yesterday\"", false, 7},
        {"\"nomipmap\"", false, 7},
    };
    for (const auto& c : cases) {
        texture->parameter.set(c.parameter);
        // Reset for each row to a value no date here produces, so a failed read that still wrote
        // to its output would be noticed.
        std::time_t stamp = 7;
        EXPECT_EQ(texture->GetLastModified(stamp), c.read) << c.parameter;
        EXPECT_EQ(stamp, c.stamp) << c.parameter;
    }
    node->Release();
}
