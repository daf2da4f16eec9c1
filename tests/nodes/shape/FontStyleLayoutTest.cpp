// FontStyle's text layout record, the Text node's children and the index eventIns of the
// geometry nodes.

#include <gtest/gtest.h>

#include "nodes/shape/SnBox.h"
#include "nodes/shape/SnFontStyle.h"
#include "nodes/shape/SnIndexedFaceSet.h"
#include "nodes/shape/SnIndexedTriangleSet.h"
#include "nodes/shape/SnText.h"
#include "nodes/shape/SnTriangleGeometry.h"
#include "scenegraph/SnSFVec.h"
#include "support/NodeRef.h"

namespace {

}  // namespace

// Each case runs on a fresh style. The justify list is emptied before the case's words go in,
// because a new FontStyle already holds one word, and appending to it would shift every word by
// one place.
TEST(FontStyleLayout, JustifyWordsDirectionsAndSizes)
{
    struct Case {
        std::vector<const char*> justify;
        // The first word sets major and the second sets minor, and the same word can differ by
        // place: FIRST gives -1 as major but -2 as minor. A lone END changes major to 1 and leaves
        // minor at -1.
        int major, minor;
        bool wrap;
    } cases[] = {
        {{"MIDDLE", "MIDDLE"}, 0, 0, false},
        {{"END"}, 1, -1, false},
        {{"FIRST", "FIRST"}, -1, -2, false},
        {{"middle"}, -1, -1, false},  // words are exact
        {{"BEGIN", "FIRST", "WRAP"}, -1, -2, true},
        {{"END", "bogus", "wrap"}, 1, -1, false},
        {{}, 7, 7, false},  // empty: the caller's values stay
    };
    for (const Case& c : cases) {
        auto style = MakeNode<SnFontStyle>();
        style->justify.editValues().Resize(0);
        for (const char* word : c.justify)
            style->justify.editValues().Append(GString(word));
        TextLayout layout;
        // The empty case seeds 7, a number that no word in the table produces, so a member left
        // untouched can be told from one reset to a default.
        layout.majorJustify = layout.minorJustify = c.justify.empty() ? 7 : -1;
        EXPECT_EQ(style->GetTextLayout(layout), 1);
        EXPECT_EQ(layout.majorJustify, c.major);
        EXPECT_EQ(layout.minorJustify, c.minor);
        EXPECT_EQ(layout.wrapLines, c.wrap);
    }

    auto style = MakeNode<SnFontStyle>();
    TextLayout layout;
    style->GetTextLayout(layout);
    EXPECT_EQ(layout.directionX, 1);
    EXPECT_EQ(layout.directionY, -1);
    style->leftToRight.setValue(false);
    style->topToBottom.setValue(false);
    style->size.setValue(-2);  // copied unchecked
    style->spacing.setValue(0.5f);
    style->GetTextLayout(layout);
    EXPECT_EQ(layout.directionX, -1);
    EXPECT_EQ(layout.directionY, 1);
    EXPECT_EQ(layout.charHeight, -2);
    EXPECT_EQ(layout.charSpacing, 0.5f);
    // The same record has now been through both calls, and maxWidth still reads -1.
    EXPECT_EQ(layout.maxWidth, -1);  // not the style's business
}

// A refused child answers 0 and leaves fontStyle null; an accepted one answers 1, fills the field
// and clears its default mark.
TEST(FontStyleLayout, TextTakesAFontStyleChildOnly)
{
    auto text = MakeNode<SnText>();
    auto style = MakeNode<SnFontStyle>();
    auto box = MakeNode<SnBox>();
    EXPECT_EQ(text->addChild(box.get()), 0);
    EXPECT_EQ(text->fontStyle.getValue(), nullptr);
    EXPECT_EQ(text->addChild(style.get()), 1);
    EXPECT_EQ(text->fontStyle.getValue(), style.get());
    EXPECT_FALSE(text->fontStyle.isDefaultValue());
    EXPECT_FALSE(text->solid.getValue());
    EXPECT_TRUE(text->solid.isDefaultValue());
}

TEST(GeometryEvents, IndexEventsSetTheirFieldsAndRefuseOtherTypes)
{
    auto faces = MakeNode<SnIndexedFaceSet>();
    SnMFInt32 value;
    // The -1 is stored like any other index, so the list counts four entries.
    for (int i : {0, 1, 2, -1})
        value.editValues().Append(i);
    faces->set_coordIndex(&value);
    ASSERT_EQ(faces->coordIndex.getNum(), 4);
    EXPECT_EQ(faces->coordIndex[2], 2);
    EXPECT_FALSE(faces->coordIndex.isDefaultValue());

    // A vector sent to an index list must change neither the count nor the default mark.
    SnSFVec3f wrong;
    faces->set_texCoordIndex(&wrong);
    EXPECT_EQ(faces->texCoordIndex.getNum(), 0);
    EXPECT_TRUE(faces->texCoordIndex.isDefaultValue());

    // The field itself as the event's value: nothing to copy, but it counts as set.
    faces->set_normalIndex(&faces->normalIndex);
    EXPECT_FALSE(faces->normalIndex.isDefaultValue());

    auto fans = MakeNode<SnIndexedTriangleFanSet>();
    fans->set_index(&value);
    EXPECT_EQ(fans->index.getNum(), 4);
}
