/*
 * Keeps a bounded list of text lines under a mutex and turns a count of errors into one short
 * message. Lines are numbered from the log's start and keep their numbers when older ones are
 * dropped, so a reader can ask for what came after the last line it saw. Append also counts errors
 * and holds the first since MarkErrors, the two values gfDescribeErrors takes as arguments.
 */
#include "app/CConsoleLog.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// A status bar shows one line; longer error texts are cut there.
constexpr size_t kMaxDescribedLength = 300;

std::string Trimmed(const std::string& text)
{
    size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

// The line number that the first line of text names ("line   2"); 0 when it names none.
long NamedLine(const std::string& firstLine)
{
    // A "line " with no digits after it is passed over and the search goes on. For "line   2" the
    // digits start at index 7 and give 2.
    for (size_t at = firstLine.find("line "); at != std::string::npos;
         at = firstLine.find("line ", at + 1)) {
        size_t digit = at + 5;
        while (digit < firstLine.size() && firstLine[digit] == ' ')
            ++digit;
        long number = 0;
        size_t end = digit;
        // Reading stops once the number reaches 1000000000, so a long run of digits cannot
        // overflow a 64-bit long.
        while (end < firstLine.size() && std::isdigit(static_cast<unsigned char>(firstLine[end])) &&
               number < 1000000000)
            number = number * 10 + (firstLine[end++] - '0');
        if (end > digit)
            return number;
    }
    return 0;
}

}  // namespace

// At least 4, so that the quarter dropped by mfTrim is never zero.
CConsoleLog::CConsoleLog(size_t maxLines) : mnMaxLines(std::max<size_t>(maxLines, 4)) { }

void CConsoleLog::Append(Kind kind, const char* text)
{
    const char* at = text ? text : "";
    std::lock_guard<std::mutex> lock(mMutex);
    if (kind == Kind::Error) {
        if (mnErrors == 0)
            msFirstError = at;
        ++mnErrors;
    }
    // Runs once even for empty or null text, which gives one empty line. A final line feed adds no
    // extra line: "a\nb\n" is stored as "a" and "b".
    do {
        const char* end = std::strchr(at, '\n');
        const size_t length = end ? size_t(end - at) : std::strlen(at);
        mLines.push_back(Line {kind, std::string(at, length)});
        at = end ? end + 1 : at + length;
    } while (*at);
    mfTrim();
}

// Expects the caller to hold mMutex, as Append does.
void CConsoleLog::mfTrim()
{
    if (mLines.size() <= mnMaxLines)
        return;
    const size_t drop = mLines.size() - mnMaxLines + mnMaxLines / 4;
    mLines.erase(mLines.begin(), mLines.begin() + std::ptrdiff_t(drop));
    mnFirstKept += drop;
}

uint64_t CConsoleLog::FirstKept() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mnFirstKept;
}

uint64_t CConsoleLog::End() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mnFirstKept + mLines.size();
}

std::vector<CConsoleLog::Line> CConsoleLog::LinesFrom(uint64_t from, uint64_t* firstNumber) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    // A number already dropped is raised to the first kept one: from 100 with 251 first kept
    // starts at 251, and firstNumber tells the caller of the gap.
    const uint64_t start = std::max(from, mnFirstKept) - mnFirstKept;
    if (firstNumber)
        *firstNumber = mnFirstKept + start;
    if (start >= mLines.size())
        return {};
    return std::vector<Line>(mLines.begin() + std::ptrdiff_t(start), mLines.end());
}

std::string CConsoleLog::Text() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    std::string text;
    for (const Line& line : mLines)
        text += line.text + "\n";
    return text;
}

void CConsoleLog::MarkErrors()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mnErrors = 0;
    msFirstError.clear();
}

int CConsoleLog::ErrorsSinceMark() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mnErrors;
}

std::string CConsoleLog::FirstErrorSinceMark() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return msFirstError;
}

std::string gfDescribeErrors(int count, const std::string& firstError)
{
    const std::string text = Trimmed(firstError);
    const size_t feed = text.find('\n');
    std::string message;
    const long line = NamedLine(text.substr(0, feed));
    if (line > 0 && feed != std::string::npos) {
        // A reader's error: its location line, then what went wrong.
        message = "line " + std::to_string(line) + ": " + Trimmed(text.substr(feed + 1));
    } else {
        message = text;
    }
    std::replace(message.begin(), message.end(), '\n', ' ');
    if (message.size() > kMaxDescribedLength) {
        size_t cut = kMaxDescribedLength;
        // Bytes of the form 10xxxxxx continue a character, so the cut moves back to the byte that
        // starts it.
        while (cut > 0 && (static_cast<unsigned char>(message[cut]) & 0xC0) == 0x80)
            --cut;  // not inside a UTF-8 character
        message = message.substr(0, cut) + "...";
    }
    if (count > 1)
        return std::to_string(count) + " errors; " + message;
    return message;
}
