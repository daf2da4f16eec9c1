// The console's log: lines kept in order and numbered, the oldest dropped first past the limit,
// writers on several threads, the error tally of one load, and the status bar's summary of it.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "app/CConsoleLog.h"

using Kind = CConsoleLog::Kind;

TEST(CConsoleLog, KeepsLinesInOrderAndDropsTheOldestPastItsLimit)
{
    CConsoleLog log(8);
    log.Append(Kind::Print, "one\ntwo\n");
    log.Append(Kind::Error, "three");
    log.Append(Kind::Print, "");
    EXPECT_EQ(log.Text(), "one\ntwo\nthree\n\n");
    ASSERT_EQ(log.LinesFrom(2).size(), 2u);
    EXPECT_EQ(log.LinesFrom(2)[0].kind, Kind::Error);

    // Past eight lines, the excess and a quarter of the limit go, oldest first; the numbers
    // keep counting.
    for (int i = 0; i < 6; ++i)
        log.Append(Kind::Trace, ("t" + std::to_string(i)).c_str());
    EXPECT_EQ(log.End(), 10u);
    EXPECT_EQ(log.FirstKept(), 3u);
    uint64_t first = 0;
    const std::vector<CConsoleLog::Line> kept = log.LinesFrom(0, &first);
    EXPECT_EQ(first, 3u);
    ASSERT_EQ(kept.size(), 7u);
    EXPECT_EQ(kept[0].text, "");
    EXPECT_EQ(kept[1].text, "t0");
    EXPECT_EQ(kept.back().text, "t5");
    EXPECT_TRUE(log.LinesFrom(10).empty());
}

TEST(CConsoleLog, WritersOnSeveralThreadsLoseNothing)
{
    CConsoleLog log(100000);
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([&log] {
            for (int i = 0; i < 1000; ++i)
                log.Append(i % 2 ? Kind::Error : Kind::Warning, "a line\n");
        });
    for (std::thread& writer : writers)
        writer.join();
    EXPECT_EQ(log.End(), 4000u);
    EXPECT_EQ(log.ErrorsSinceMark(), 2000);
}

TEST(CConsoleLog, CountsTheErrorsOfOneLoadAndKeepsTheFirst)
{
    CConsoleLog log;
    log.Append(Kind::Error, "before the load");
    log.MarkErrors();
    EXPECT_EQ(log.ErrorsSinceMark(), 0);
    EXPECT_EQ(log.FirstErrorSinceMark(), "");
    log.Append(Kind::Warning, "not an error");
    log.Append(Kind::Error, "first\n");
    log.Append(Kind::Error, "second\n");
    EXPECT_EQ(log.ErrorsSinceMark(), 2);
    EXPECT_EQ(log.FirstErrorSinceMark(), "first\n");
    // The console still holds every line.
    EXPECT_EQ(log.Text(), "before the load\nnot an error\nfirst\nsecond\n");
}

TEST(CConsoleLog, DescribesTheErrorsOfALoadForTheStatusBar)
{
    const std::string reader =
        "VRML syntax error: line   2 in /w/broken.wrl:\nCouldn't read value for field \"size\"\n";
    const struct {
        int count;
        std::string first, expected;
    } cases[] = {
        {3, reader, "3 errors; line 2: Couldn't read value for field \"size\""},
        {1, reader, "line 2: Couldn't read value for field \"size\""},
        // Without a line of its own the text is shown whole, on one line.
        {1, "File Error '/w/missing.wrl': No such file or directory (2)\n",
         "File Error '/w/missing.wrl': No such file or directory (2)"},
        {2, "Error reading url: 'timed out\n", "2 errors; Error reading url: 'timed out"},
        // A file name with "line" in it is not a line number.
        {1, "Cannot open /w/deadline.wrl: not a world\nmore",
         "Cannot open /w/deadline.wrl: "
         "not a world more"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gfDescribeErrors(c.count, c.first), c.expected) << c.first;

    // A very long error is cut, never inside a character.
    std::string longText;
    for (int i = 0; i < 200; ++i)
        longText += "\xc3\xa9";  // é
    const std::string described = gfDescribeErrors(1, longText);
    EXPECT_LT(described.size(), longText.size());
    EXPECT_EQ(described.substr(described.size() - 3), "...");
    EXPECT_EQ(described.size() % 2, 1u);  // whole two-byte characters, then the dots
}
