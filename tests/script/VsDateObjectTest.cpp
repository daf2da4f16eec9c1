// The Date script object: construction, calendar components in local time, setters and texts.
// The cases hold in any time zone: components are read back in the zone they were made in.

#include <gtest/gtest.h>

#include "script/VsTestProgram.h"

// Runs small expressions against three prepared dates and compares the texts of their results. The
// expected values need d, e and n made anew for each case: setMinutes(90) gives 1 30 only from
// midnight, although an earlier case moves e to 1 o'clock on the next day.
TEST(VsDateObject, ConstructionComponentsAndMethods)
{
    // Years count from 1900, so 108 prints as 2008 and a year given as 2008 reads back as 2008.
    // Times are in seconds: 500 milliseconds add 0.5. Components out of range carry over: month 12
    // of 108 is month 0 of 109, and setHours(25) gives 1 o'clock on day 2. The text 'x' counts as
    // month 0.
    const VsTextCase cases[] = {
        {"d.getYear() + ' ' + d.getMonth() + ' ' + d.getDate() + ' ' + d.getHours()", "108 0 1 0"},
        {"d.getDay()", "2"},
        {"new Date(2008, 0, 1).getYear()", "2008"},
        {"new Date(108, 0, 1, 0, 0, 0, 500).getTime() - d.getTime()", "0.5"},
        {"new Date(108, 0, 1, 10, 20, 30).getMinutes()", "20"},
        {"new Date(108, 0, 1, 10, 20, 30).getSeconds()", "30"},
        {"new Date(108, 12, 1).getYear() + ' ' + new Date(108, 12, 1).getMonth()", "109 0"},
        {"new Date(108, 'x', 3).getMonth()", "0"},
        {"new Date(12.5).getTime()", "12.5"},
        {"new Date(new Date(7)).getTime()", "7"},
        {"new Date().getTime() > 1.7e9", "1"},
        {"new Date(d.getTime() + 60).getMinutes()", "1"},
        {"d.getTimezoneOffset()", "0"},
        {"d.getType()", "Date"},
        {"e.setHours(25) + ' ' + e.getDate() + ' ' + e.getHours() + ' ' + (e.getTime() % 1)",
         "undefined 2 1 0.25"},
        {"(e.setMonth(13), e.getYear() + ' ' + e.getMonth())", "109 1"},
        {"(e.setYear(100), e.getYear())", "100"},
        {"(e.setMinutes(90), e.getHours() + ' ' + e.getMinutes())", "1 30"},
        {"(e.setSeconds(61), e.getMinutes() + ' ' + e.getSeconds())", "1 1"},
        {"e.setTime(3.25) + ' ' + e.getTime()", "undefined 3.25"},
        {"new Date(0).toGMTString()", "Thu Jan  1 00:00:00 1970\n GMT"},
        {"new Date(1e9).toGMTString()", "Sun Sep  9 01:46:40 2001\n GMT"},
        {"d.toLocaleString()", "Tue Jan  1 00:00:00 2008\n"},
        {"d.UTC(108, 0, 1) - d.getTime()", "0"},
        {"d.UTC(108, 0, 1, 0, 0, 1, 250) - d.getTime()", "1.25"},
        {"d == new Date(108, 0, 1)", "1"},
        {"d == new Date(109, 0, 1)", "0"},
        // Failures yield undefined and leave the value as it was.
        {"e.setHours() + ' ' + e.setHours('x') + ' ' + e.getHours()", "undefined undefined 0"},
        {"e.setTime() + ' ' + e.toLocaleString(1) + ' ' + e.toGMTString(1)",
         "undefined undefined undefined"},
        {"d.UTC(108, 0, 1, 0, 0, 0, 0, 1)", "undefined"},
        {"new Date(1, 2, 3, 4, 5, 6, 7, 8).getTime()", "-1"},
        // Times the C library cannot break down give undefined components and texts.
        {"new Date(1e300).getYear() + ' ' + new Date(1e300).toGMTString()", "undefined undefined"},
        {"(n.setHours(1), n.getTime())", "1e+300"},
    };
    // The quarter second in e shows that setHours keeps the fraction, as e.getTime() % 1 is still
    // 0.25 afterwards. The time in n is too large to break into components, so setHours(1) has to
    // leave 1e+300 in place.
    vsExpectTexts("var d = new Date(108, 0, 1); var e = new Date(108, 0, 1, 0, 0, 0, 250);"
                  " var n = new Date(1e300);",
                  cases);
}

TEST(VsDateObject, FailuresAreReported)
{
    // Three failing calls stand in a row. The constructor's message can appear only if the two
    // failures before it did not end f.
    VsTestProgram p("function f() { var d = new Date(108, 0, 1); d.setHours('x');"
                    " d.toGMTString(2); new Date(1, 2, 3, 4, 5, 6, 7, 8); }");
    ASSERT_TRUE(p.ok());
    p.call("f");
    EXPECT_TRUE(p.reporter.said("Date:Bad Argument for function setHours . (Num Args = 1) in"))
        << p.reporter.all();
    EXPECT_TRUE(p.reporter.said("integer Number expected")) << p.reporter.all();
    EXPECT_TRUE(p.reporter.said("Date:Bad Argument for function toGMTString . (Num Args = 1)"))
        << p.reporter.all();
    EXPECT_TRUE(p.reporter.said("date constructor not implemented in")) << p.reporter.all();
}
