#pragma once
// CConsoleLog: the text the console keeps. Any thread may add to it (the loader's workers report
// through the console's reporter); the console window reads it on the GUI thread. It is bounded:
// past its line limit the oldest lines go first, a quarter of the limit at a time, so that a
// world printing every frame neither grows the program without end nor redraws the whole text
// at every line. It also tallies the errors since a mark, for the status bar's word on a load.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

class CConsoleLog {
public:
    enum class Kind { Error, Warning, Status, Info, Trace, Print };

    struct Line {
        Kind kind;
        std::string text;  // without its line feed
    };

    static constexpr size_t kDefaultMaxLines = 4000;

    explicit CConsoleLog(size_t maxLines = kDefaultMaxLines);

    // Adds text, one line per line feed in it (a final line feed ends the last line).
    void Append(Kind kind, const char* text);

    // The number of the first line kept and of the line after the last: every line ever added
    // has the next number.
    uint64_t FirstKept() const;
    uint64_t End() const;
    // The lines numbered from `from` (or the first kept, when that is later) to the end; the
    // number of the first answered goes to firstNumber.
    std::vector<Line> LinesFrom(uint64_t from, uint64_t* firstNumber = nullptr) const;
    // All kept lines joined, each ended by a line feed.
    std::string Text() const;

    // Starts a new tally of errors.
    void MarkErrors();
    int ErrorsSinceMark() const;
    // The whole text of the first error since the mark; empty when there was none.
    std::string FirstErrorSinceMark() const;

private:
    void mfTrim();

    const size_t mnMaxLines;
    mutable std::mutex mMutex;
    std::deque<Line> mLines;
    uint64_t mnFirstKept = 0;
    int mnErrors = 0;
    std::string msFirstError;
};

// What the status bar says of the errors of one load: "line 2: <message>" for one error that
// names its line, "3 errors; line 2: <message>" for several; the first error's own text where it
// names no line.
std::string gfDescribeErrors(int count, const std::string& firstError);
