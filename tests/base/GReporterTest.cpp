/*
 * Exercises GReporter through its printf-style calls, which format a text and hand it to the
 * virtual Warning1, Status1, Error1 and Trace1. The recording subclass notes what arrives there
 * and then forwards to the base, so a test can compare the text delivered, the stderr output and
 * the return code: 0 normally, -1 when an output is switched off. The flags noWarnings, noErrors
 * and verbose steer the routing.
 */
#include "base/GReporter.h"

#include "CommaLocale.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records what reaches each output, then behaves as the base class.
class RecordingReporter : public GReporter {
public:
    std::vector<std::string> warnings, statuses, errors, traces;

    int Warning1(const char* text) override
    {
        warnings.push_back(text);
        return GReporter::Warning1(text);
    }
    int Status1(const char* text) override
    {
        statuses.push_back(text);
        return GReporter::Status1(text);
    }
    int Error1(const char* text) override
    {
        errors.push_back(text);
        return GReporter::Error1(text);
    }
    int Trace1(const char* text) override
    {
        traces.push_back(text);
        return GReporter::Trace1(text);
    }
};

}  // namespace

TEST(GReporter, BaseOutputsWriteWarningsAndErrorsToStderr)
{
    GReporter r;
    EXPECT_FALSE(r.noWarnings || r.noErrors || r.verbose);
    testing::internal::CaptureStderr();
    EXPECT_EQ(r.Warning("cannot open %s", "a.wrl"), 0);
    EXPECT_EQ(r.Error("line %3d: bad value %g", 7, 0.5), 0);
    // Status and Trace succeed without leaving anything in the captured stderr, while Info1 comes
    // out under the "Warning: " prefix.
    EXPECT_EQ(r.Status("loading"), 0);
    EXPECT_EQ(r.Trace("trace"), 0);
    EXPECT_EQ(r.Info1("info\n"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warning: cannot open a.wrl\nError: line   7: bad value 0.5\nWarning: info\n");
    EXPECT_FALSE(r.IsShown());
}

TEST(GReporter, SilencedOutputs)
{
    RecordingReporter r;
    r.noWarnings = true;
    r.noErrors = true;
    r.verbose = true;
    testing::internal::CaptureStderr();
    // A silenced warning stops before Warning1, so the override records nothing.
    EXPECT_EQ(r.Warning("dropped %d", 1), -1);
    EXPECT_TRUE(r.warnings.empty());
    EXPECT_EQ(r.Info1("dropped"), -1);
    // A silenced error also returns -1 but still reaches Error1, newline added, and verbose echoes
    // it to Status1 without the newline.
    EXPECT_EQ(r.Error("still echoed"), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(r.statuses, std::vector<std::string> {"still echoed"});
    EXPECT_EQ(r.errors, std::vector<std::string> {"still echoed\n"});
}

TEST(GReporter, EmptyTexts)
{
    RecordingReporter r;
    r.verbose = true;
    // An empty result counts as success and is dropped, even the verbose echo of an error. Trace
    // differs and delivers a bare newline.
    EXPECT_EQ(r.Error("%s", ""), 0);
    EXPECT_EQ(r.Warning("%s", ""), 0);
    EXPECT_EQ(r.Status("%s", ""), 0);
    EXPECT_TRUE(r.errors.empty() && r.statuses.empty() && r.warnings.empty());
    EXPECT_EQ(r.Trace("%s", ""), 0);
    EXPECT_EQ(r.traces, std::vector<std::string> {"\n"});
}

TEST(GReporter, LongTextsAreCutAndEndInANewline)
{
    RecordingReporter r;
    const std::string huge(20000, 'w');
    testing::internal::CaptureStderr();
    r.Warning("%s", huge.c_str());
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(r.warnings.size(), 1u);
    // 9998 characters, the newline and the terminating zero make 10000 bytes.
    EXPECT_EQ(r.warnings[0], std::string(9998, 'w') + "\n");

    const std::string exact(9998, 't');
    r.Trace("%s", exact.c_str());
    EXPECT_EQ(r.traces.back(), exact + "\n");
    // One character over the limit: the x is lost, the newline is kept.
    r.Trace("%sx", exact.c_str());
    EXPECT_EQ(r.traces.back(), exact + "\n");
}

TEST(GReporter, VerboseErrorEchoesTheFirst120Characters)
{
    RecordingReporter r;
    r.verbose = true;
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += char('a' + i % 26);
    testing::internal::CaptureStderr();
    r.Error("%s", text.c_str());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(r.statuses, std::vector<std::string> {text.substr(0, 120)});
    EXPECT_EQ(r.errors, std::vector<std::string> {text + "\n"});
}

TEST(GReporter, DeletedThroughTheBase)
{
    GReporter* r = new RecordingReporter;
    GReporter::current = r;
    EXPECT_EQ(GReporter::current->Status("%d", 1), 0);
    // Cleared before the delete so that the shared pointer never dangles.
    GReporter::current = nullptr;
    delete r;
}

TEST(GReporter, NumbersIgnoreTheProcessLocale)
{
    CommaLocaleGuard locale;
    if (!locale.active)
        GTEST_SKIP() << "no locale with a decimal comma can be made here";
    RecordingReporter r;
    r.Trace("%g", 0.5);
    EXPECT_EQ(r.traces, std::vector<std::string> {"0.5\n"});
}
