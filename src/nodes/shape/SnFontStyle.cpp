/*
 * Holds the font fields of a text and translates some of them into a TextLayout record. The
 * constructor fills in the defaults and registers the fields, and GetTextLayout later reads the
 * current values, looking up justification words in a fixed table. Family, language, style and
 * horizontal are not passed on through that record.
 */
#include "nodes/shape/SnFontStyle.h"

#include <cstring>

#include "nodes/shape/ShapeFieldFlags.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnFontStyle, SnAttribute)

namespace {

// FIRST and BEGIN give the same major value and differ only in the minor one, -2 against -1.
struct JustifyWord {
    const char* word;
    int32_t major, minor;
};

// Words compare exactly: "middle" is not recognised.
const JustifyWord justifyWords[] = {
    {"FIRST", -1, -2}, {"BEGIN", -1, -1}, {"MIDDLE", 0, 0}, {"END", 1, 1}};

// The one-word defaults every FontStyle shows until a value is read or set (the list copies
// before it is written).
GString* sharedWord(int which)
{
    // Allocated once and never deleted here, so the lists that borrow these strings cannot outlive
    // them. Only 0 and 1 are valid for which.
    static GString* const words = new GString[2] {GString("SERIF"), GString("BEGIN")};
    return words + which;
}

// Answers null for an unknown word, which the caller takes as leave the setting alone.
const JustifyWord* findJustify(const GString& word)
{
    for (const JustifyWord& j : justifyWords)
        if (std::strcmp(word.getString(), j.word) == 0)
            return &j;
    return nullptr;
}

}  // namespace

SnFontStyle::SnFontStyle()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    size.editValue() = 1;
    spacing.editValue() = 1;
    style.editValue().Assign("PLAIN");
    const int vrml97 = kVrml97Field;
    r.field("family", family, SnFieldKindField, vrml97);
    r.field("horizontal", horizontal, SnFieldKindField, vrml97);
    r.field("justify", justify, SnFieldKindField, vrml97);
    r.field("language", language, SnFieldKindField, vrml97);
    r.field("leftToRight", leftToRight, SnFieldKindField, vrml97);
    r.field("size", size, SnFieldKindField, vrml97);
    r.field("spacing", spacing, SnFieldKindField, vrml97);
    r.field("style", style, SnFieldKindField, vrml97);
    r.field("topToBottom", topToBottom, SnFieldKindField, vrml97);
    addMetadataField(r);
    // The one-element lists are given after registration: the table keeps empty defaults.
    family.editValues().Borrow(sharedWord(0), 1);
    justify.editValues().Borrow(sharedWord(1), 1);
    setFlags(interfaceFixed);  // a built-in type for the writers
}

// The first word sets only the major value and the second only the minor one: END, FIRST gives 1
// and -2. With a single word the minor value stays the caller's.
int SnFontStyle::GetTextLayout(TextLayout& layout) const
{
    const int n = justify.getNum();
    if (n >= 1)
        if (const JustifyWord* j = findJustify(justify[0]))
            layout.majorJustify = j->major;
    if (n >= 2)
        if (const JustifyWord* j = findJustify(justify[1]))
            layout.minorJustify = j->minor;
    // This only ever switches wrapping on; a record that arrives with it set keeps it.
    if (n >= 3 && std::strcmp(justify[2].getString(), "WRAP") == 0)
        layout.wrapLines = true;
    // Directions become signs: with the defaults, x advances by +1 and y by -1, so lines run
    // downwards.
    layout.directionX = leftToRight.getValue() ? 1.0f : -1.0f;
    layout.directionY = topToBottom.getValue() ? -1.0f : 1.0f;
    layout.charHeight = size.getValue();
    layout.charSpacing = spacing.getValue();
    return 1;
}
