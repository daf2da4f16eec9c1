/*
 * Converts rotations to and from text of four numbers, and repeats this under a locale with a
 * decimal comma.
 */
#include "base/math/Rotation.h"

#include <gtest/gtest.h>

#include "base/CommaLocale.h"

namespace {

TEST(RotationText, ReadsFourNumbers)
{
    struct Case {
        const char* text;
        bool ok;
        Rotation value;
    };
    const Case cases[] = {
        {"0 1 0 1.5708", true, {0, 1, 0, 1.5708f}},
        {"  1\t0\n0   -2.5e-1", true, {1, 0, 0, -0.25f}},
        {"0 1 0", false, {0, 1, 0, 9}},  // the angle keeps its value
        {"0 1 x 3", false, {0, 1, 9, 9}},
        {"", false, {9, 9, 9, 9}},
    };
    for (const Case& c : cases) {
        // No input contains a 9, so a 9 left in the result marks a field that was not written.
        // Fields read before the failure keep their new values.
        Rotation r(9, 9, 9, 9);
        EXPECT_EQ(r.set(c.text), c.ok) << c.text;
        EXPECT_EQ(r, c.value) << c.text;
    }
    Rotation r(9, 9, 9, 9);
    EXPECT_FALSE(r.set(static_cast<const char*>(nullptr)));
}

TEST(RotationText, WritesWithPercentG)
{
    GString s;
    EXPECT_TRUE(Rotation().get(s));
    EXPECT_STREQ(s.c_str(), "0 0 1 0");
    // The same string is reused, so get must replace the text rather than append to it.
    EXPECT_TRUE(Rotation(0.5f, -1, 0, 3.14159265f).get(s));
    EXPECT_STREQ(s.c_str(), "0.5 -1 0 3.14159");
    EXPECT_EQ(s.getLength(), 16);
}

TEST(RotationText, IgnoresTheProcessLocale)
{
    // Under such a locale strtod would stop after the "0" of "0.5", and printf would write "0,5".
    CommaLocaleGuard comma;
    if (!comma.active)
        GTEST_SKIP() << "no locale with a decimal comma";
    Rotation r;
    ASSERT_TRUE(r.set("0.5 0 0.25 1.5"));
    EXPECT_EQ(r, Rotation(0.5f, 0, 0.25f, 1.5f));
    GString s;
    ASSERT_TRUE(r.get(s));
    EXPECT_STREQ(s.c_str(), "0.5 0 0.25 1.5");
}

}  // namespace
