// Single-value field classes: text round trips for every class, set/get forms, defaults,
// interpolation rules and notification counts.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

#include "FieldTestUtil.h"
#include "base/AStream.h"
#include "base/CommaLocale.h"
#include "scenegraph/SnSFBlob.h"
#include "scenegraph/SnSFBool.h"
#include "scenegraph/SnSFColor.h"
#include "scenegraph/SnSFImage.h"
#include "scenegraph/SnSFMatrix.h"
#include "scenegraph/SnSFNumber.h"
#include "scenegraph/SnSFRotation.h"
#include "scenegraph/SnSFString.h"
#include "scenegraph/SnSFVec.h"

namespace {

// One row of the round-trip test. The expected text may differ from the input, as with 0x10, which
// comes back as 16.
struct RoundTrip {
    TypeInfo* type;
    const char* input;     // classic-encoding text
    const char* expected;  // get() of the value read; set() of it gives it back
};

// Blanks and tabs at the end of an expected text belong to the form that get() gives, as with
// SFVec2d and SFMatrix, and must not be trimmed.
const RoundTrip roundTrips[] = {
    {&SnSFBool::info, "TRUE", "TRUE"},
    {&SnSFBool::info, "0", "FALSE"},
    {&SnSFFloat::info, "2.5", "2.5"},
    {&SnSFFloat::info, "-1e-3", "-0.001"},
    {&SnSFDouble::info, "0.1", "0.1"},
    {&SnSFTime::info, "12345.678", "12345.678"},
    {&SnSFLong::info, "-42", "-42"},
    {&SnSFInt32::info, "0x10", "16"},
    {&SnSFVec2f::info, "1 2.5", "1 2.5"},
    {&SnSFVec3f::info, "1, 2.5, -3", "1 2.5 -3"},
    {&SnSFVec4f::info, "1 2 3 4", "1 2 3 4"},
    {&SnSFColor::info, "1 0 0.5", "1 0 0.5"},
    {&SnSFColorRGBA::info, "1 0 0 0.5", "1 0 0 0.5"},
    {&SnSFVec2d::info, "1 2", "1 2 "},
    {&SnSFVec3d::info, "0.1 2 3", "0.1 2 3"},
    {&SnSFVec4d::info, "1 2 3 0.25", "1 2 3 0.25"},
    {&SnSFRotation::info, "0 1 0 1.5", "0 1 0 1.5"},
    {&SnSFMatrix::info, "1 0 0 0 0 1 0 0 0 0 1 0 5 6 7 1", "1 0 0 0\t0 1 0 0\t0 0 1 0\t5 6 7 1\t"},
    {&SnSFString::info, "\"say \\\"hi\\\"\"", "say \"hi\""},
    {&SnSFBlob::info, "\"YWJj\"", "YWJj"},
    {&SnSFImage::info, "1 1 3 0xFF0000", "1 1 3, 0xff0000"},
    {&SnSFImage::info, "2 1 1 255 0", "2 1 1, 0xff 0"},
};

// Makes a field from its type record alone. The cast holds only for types derived from SnField,
// and the caller owns the result.
std::unique_ptr<SnField> create(TypeInfo* type)
{
    return std::unique_ptr<SnField>(static_cast<SnField*>(TypeId(type).New()));
}

}  // namespace

TEST(SnSFieldClasses, TextRoundTripForEveryClass)
{
    for (const RoundTrip& c : roundTrips) {
        SCOPED_TRACE(std::string(c.type->name) + " " + c.input);
        auto read = create(c.type);
        ASSERT_TRUE(read);
        // The input goes through the parser first. A second, new field then takes the expected
        // text through set(), so nothing left over from the first can hide a difference.
        TextReader reader(c.input);
        ASSERT_TRUE(reader.read(*read)) << reader.messages.errors;
        EXPECT_EQ(text(*read), c.expected);

        auto again = create(c.type);
        EXPECT_TRUE(again->set(c.expected));
        EXPECT_EQ(text(*again), c.expected);
        // set() clears the default mark even if the value does not change: FALSE is what a new
        // SFBool already holds.
        EXPECT_FALSE(again->isDefaultValue());
    }
}

TEST(SnSFieldClasses, TypeNamesCodesAndRecords)
{
    struct Case {
        TypeInfo* type;
        const char* name;
        int code;
    } cases[] = {
        {&SnSFBool::info, "SFBool", 1},
        {&SnSFImage::info, "SFImage", 2},
        {&SnSFTime::info, "SFTime", 3},
        {&SnSFColor::info, "SFColor", 4},
        {&SnSFFloat::info, "SFFloat", 6},
        {&SnSFInt32::info, "SFInt32", 8},
        {&SnSFRotation::info, "SFRotation", 12},
        {&SnSFString::info, "SFString", 14},
        {&SnSFVec2f::info, "SFVec2f", 16},
        {&SnSFVec3f::info, "SFVec3f", 18},
        {&SnSFMatrix::info, "SFMatrix", 22},
        {&SnSFLong::info, "SFLong", 23},
        {&SnSFVec4f::info, "SFVec4f", 29},
        {&SnSFDouble::info, "SFDouble", 33},
        {&SnSFVec2d::info, "SFVec2d", 35},
        {&SnSFVec3d::info, "SFVec3d", 37},
        {&SnSFColorRGBA::info, "SFColorRGBA", 39},
        {&SnSFBlob::info, "SFBlob", 44},
        {&SnSFVec4d::info, "SFVec4d", 45},
    };
    for (const Case& c : cases) {
        auto f = create(c.type);
        EXPECT_STREQ(f->GetType(), c.name);
        EXPECT_EQ(f->getFieldType(), c.code) << c.name;
        // For a single-value class the code of the field and the code of its single form are the
        // same.
        EXPECT_EQ(f->getSFFieldType(), c.code) << c.name;
        EXPECT_TRUE(f->IsA(&SnSField::info)) << c.name;
        EXPECT_TRUE(f->isDefaultValue()) << c.name;
    }
    // SFInt32 is derived from SFLong but keeps a code of its own, 8 instead of 23.
    EXPECT_TRUE(SnSFInt32().IsA(&SnSFLong::info));
    // Shares the type name SFTime but starts at 0, whereas SnSFTime starts at -1.
    SnSFTimeAbs start;
    EXPECT_STREQ(start.GetType(), "SFTime");
    EXPECT_EQ(start.getValue(), 0);
}

TEST(SnSFieldClasses, Defaults)
{
    EXPECT_EQ(make<SnSFTime>()->getValue(), -1);
    EXPECT_EQ(make<SnSFRotation>()->getValue(), Rotation(0, 0, 1, 0));
    EXPECT_EQ(make<SnSFColorRGBA>()->getValue().w, 0);
    auto m = make<SnSFMatrix>();
    // A new matrix is marked as identity, and its text shows the ones on the diagonal.
    EXPECT_EQ(m->getValue().kind, MK_IDENTITY);
    EXPECT_EQ(text(*m), "1 0 0 0\t0 1 0 0\t0 0 1 0\t0 0 0 1\t");
    EXPECT_FALSE(make<SnSFBool>()->getValue());
    EXPECT_EQ(text(*make<SnSFString>()), "");
}

TEST(SnSFieldClasses, OneNumberSetKeepsValueOnFailure)
{
    SnSFFloat f(3);
    CountingConnection* n = countNotifications(f);
    // Text that is no number changes nothing: the 3 from the constructor stays, it still counts as
    // the default, and no one is notified.
    EXPECT_FALSE(f.set("abc"));
    EXPECT_EQ(f.getValue(), 3);
    EXPECT_EQ(n->count, 0);
    EXPECT_TRUE(f.isDefaultValue());
    EXPECT_TRUE(f.set("0.5"));
    EXPECT_EQ(f.getValue(), 0.5f);
    EXPECT_EQ(n->count, 1);
}

TEST(SnSFieldClasses, VectorSetStoresLeadingComponentsAndNotifies)
{
    SnSFVec3f v(7, 8, 9);
    CountingConnection* n = countNotifications(v);
    // Unlike the single number above, a vector keeps what it could read. The 1 and 2 are stored,
    // the 9 stays, and listeners are told although set returns false.
    EXPECT_FALSE(v.set("1 2"));
    EXPECT_EQ(v.getValue(), Point3<float>(1, 2, 9));
    EXPECT_EQ(n->count, 1);
    EXPECT_FALSE(v.isDefaultValue());

    SnSFMatrix m;
    EXPECT_FALSE(m.set("2 0 0"));
    // The kind must leave MK_IDENTITY even after a partial set, because the stored 2 means that
    // the matrix is no longer the identity.
    EXPECT_EQ(m.getValue().kind, MK_GENERAL);
    EXPECT_EQ(m.getValue().m[0][0], 2);
}

TEST(SnSFieldClasses, BoolWords)
{
    SnSFBool b;
    CountingConnection* n = countNotifications(b);
    // Mixed case is refused without touching the field, while TRUE and true are both accepted.
    EXPECT_FALSE(b.set("True"));
    EXPECT_TRUE(b.isDefaultValue());
    EXPECT_EQ(n->count, 0);
    EXPECT_TRUE(b.set("true"));
    EXPECT_TRUE(b.getValue());
    EXPECT_EQ(n->count, 1);

    {
        TextReader r("2");
        // Numbers and words fail with different messages, so each gets a reader with its own
        // messages.
        EXPECT_FALSE(r.read(b));
        EXPECT_NE(r.messages.errors.find("Illegal value for SFBool field: 2 (must be 0 or 1)"),
                  std::string::npos);
    }
    {
        TextReader r("yes");
        EXPECT_FALSE(r.read(b));
        EXPECT_NE(r.messages.errors.find(
                      "Unknown value (\"yes\") for SFBool field (must be TRUE or FALSE)"),
                  std::string::npos);
    }
}

TEST(SnSFieldClasses, StringSetFromItsOwnText)
{
    SnSFString s;
    s.set("a text longer than the inline buffer");
    // The argument points into the string's own buffer, so set must copy the text before it gives
    // that buffer up. Skipping two characters drops the leading "a ".
    s.set(s.getValue().getString() + 2);
    EXPECT_EQ(text(s), "text longer than the inline buffer");
    s.set(nullptr);
    EXPECT_EQ(text(s), "");
}

TEST(SnSFieldClasses, NumbersIgnoreTheProcessLocale)
{
    // Switches to a locale with a decimal comma, if the system has one. Number code that follows
    // the locale would then stop at the point in 0.5.
    CommaLocaleGuard comma;
    if (!comma.active)
        GTEST_SKIP() << "no locale with a decimal comma";
    SnSFFloat f;
    EXPECT_TRUE(f.set("0.5"));
    EXPECT_EQ(f.getValue(), 0.5f);
    EXPECT_EQ(text(f), "0.5");
    SnSFVec3d v;
    EXPECT_TRUE(v.set("0.25 1.5 2"));
    EXPECT_EQ(text(v), "0.25 1.5 2");
    TextReader r("1.25");
    SnSFDouble d;
    EXPECT_TRUE(r.read(d));
    EXPECT_EQ(d.getValue(), 1.25);
    // The comma must still be in force at the end, which shows that the field code did not change
    // the locale for the rest of the process.
    EXPECT_STREQ(localeconv()->decimal_point, ",");
}

TEST(SnSFieldClasses, LinearInterpolation)
{
    SnSFLong a(10), b(20), out;
    out.InterpolateFrom(&a, &b, 0.5f);
    EXPECT_EQ(out.getValue(), 15);
    // 10 + 0.25 * 10 is 12.5, and the fraction is cut off.
    out.InterpolateFrom(&a, &b, 0.25f);
    EXPECT_EQ(out.getValue(), 12);

    SnSFTime t0(1e9), t1(1e9 + 1), t;
    // Near 1e9 neighbouring float values are 64 apart, so a step through float would lose the half
    // second.
    t.InterpolateFrom(&t0, &t1, 0.5f);
    EXPECT_DOUBLE_EQ(t.getValue(), 1e9 + 0.5);  // double precision throughout

    SnSFVec3f v0(0, 0, 0), v1(2, 4, -8), v;
    CountingConnection* n = countNotifications(v);
    EXPECT_EQ(v.InterpolateFrom(&v0, &v1, 0.25f), 1);
    EXPECT_EQ(v.getValue(), Point3<float>(0.5f, 1, -2));
    // Three components change, but listeners are told once.
    EXPECT_EQ(n->count, 1);
    EXPECT_FALSE(v.isDefaultValue());
}

TEST(SnSFieldClasses, NearerValueInterpolation)
{
    SnSFBool off(false), on(true), b;
    CountingConnection* n = countNotifications(b);
    // Below 0.5 the first value is taken, from 0.5 on the second. The 0.49 therefore gives false,
    // which the field already holds.
    b.InterpolateFrom(&off, &on, 0.49f);
    EXPECT_FALSE(b.getValue());
    EXPECT_EQ(n->count, 0);  // unchanged: no notification
    EXPECT_TRUE(b.isDefaultValue());
    b.InterpolateFrom(&off, &on, 0.5f);
    EXPECT_TRUE(b.getValue());
    EXPECT_EQ(n->count, 1);

    SnSFString s0, s1, s;
    s0.set("from");
    s1.set("to");
    s.InterpolateFrom(&s0, &s1, 0.2f);
    EXPECT_EQ(text(s), "from");
    s.InterpolateFrom(&s0, &s1, 0.7f);
    EXPECT_EQ(text(s), "to");
}

TEST(SnSFieldClasses, ColourInterpolatesInHsv)
{
    SnSFColor red, blue, c;
    red.set("1 0 0");
    blue.set("0 0 1");
    c.InterpolateFrom(&red, &blue, 0.5f);
    EXPECT_EQ(c.getValue(), Point3<float>(0, 1, 0));  // hues 0 and 2/3 average to green

    // Outside 0..1 the hue stays on the colour circle.
    c.InterpolateFrom(&red, &blue, 2.0f);
    const Point3<float> far = c.getValue();
    EXPECT_TRUE(std::isfinite(far.x) && std::isfinite(far.y) && std::isfinite(far.z));

    float h, s, v;
    const float grey[3] = {0.5f, 0.5f, 0.5f};
    // Grey has no spread between its components, so hue and saturation must come out as 0 and not
    // from a division by that spread.
    Rgb2Hsv(grey, h, s, v);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(v, 0.5f);
    // Filled with -1, which is no valid colour, so a component left unwritten would show.
    float rgb[3] = {-1, -1, -1};
    Hsv2Rgb(1, 1, 1, rgb);  // a hue of 1 is red
    EXPECT_EQ(rgb[0], 1);
    EXPECT_EQ(rgb[1], 0);
}

TEST(SnSFieldClasses, RotationInterpolatesAlongTheArc)
{
    SnSFRotation a(0, 1, 0, 0), b(0, 1, 0, 2), r;
    r.InterpolateFrom(&a, &b, 0.5f);
    const Rotation& v = r.getValue();
    // Turning by an angle about an axis equals turning by the negative angle about the opposite
    // axis. Either sign is fine alone, so only the product of y and the angle is checked with its
    // sign.
    EXPECT_NEAR(std::fabs(v.angle), 1, 1e-5);
    EXPECT_NEAR(std::fabs(v.y), 1, 1e-5);
    EXPECT_NEAR(v.y * v.angle, 1, 1e-5);
}

namespace {

// Lets the callback write to a stream on a temporary file and returns the whole content. Trailing
// blanks are kept, because the stream forms are compared exactly.
std::string writeThrough(const std::function<void(AStream&)>& write,
                         int syntax = AStream::syntaxClassic)
{
    char path[] = "/tmp/orvane-field-XXXXXX";
    const int fd = mkstemp(path);
    close(fd);
    {
        // The block closes the stream before the file is read back.
        AStream s(path, "w");
        s.syntax = syntax;
        write(s);
    }
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    std::remove(path);
    return all.str();
}

}  // namespace

TEST(SnSFieldClasses, StreamForms)
{
    SnSFVec4d v(1, 2, 3, 4);
    EXPECT_EQ(writeThrough([&](AStream& s) { v.ioValue(s); }), "1 2 3 4");
    SnSFBool b(true);
    EXPECT_NE(writeThrough([&](AStream& s) { b.ioValue(s); }).find("TRUE"), std::string::npos);
    EXPECT_NE(writeThrough([&](AStream& s) { b.ioValue(s); }, AStream::syntaxXML).find("true"),
              std::string::npos);
    SnSFString str;
    str.set("a<b");
    EXPECT_EQ(writeThrough([&](AStream& s) { str.ioValue(s); }), "\"a<b\"");
    // Only the XML form escapes the angle bracket. The classic form above writes it as it is.
    EXPECT_EQ(writeThrough([&](AStream& s) { str.ioValue(s); }, AStream::syntaxXML), "\"a&lt;b\"");
    SnSFLong l(-7);
    EXPECT_EQ(writeThrough([&](AStream& s) { l.ioValue(s); }), "-7");

    SnSFImage image;
    image.set("2 2 1 1 2 3 4");
    // On a stream the pixels are written in hexadecimal with a line break after each image row,
    // unlike the one-line text from get().
    EXPECT_EQ(writeThrough([&](AStream& s) { image.ioValue(s); }), " 2 2 1 0x1 0x2\n0x3 0x4\n");

    // ioValue only writes here: on a stream opened for reading it returns false.
    AStream reading("/dev/null", "r");
    EXPECT_FALSE(str.ioValue(reading));
    EXPECT_FALSE(b.ioValue(reading));
}
