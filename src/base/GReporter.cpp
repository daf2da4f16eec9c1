/*
 * Turns printf-style calls into finished text and passes it to virtual outputs. The variadic front
 * ends format into a stack buffer through formatInto, return 0 without output when that fails, and
 * otherwise return the result of the matching output. Warning tests noWarnings before it formats;
 * Error leaves noErrors to the output, so an override of Error1 still receives the text.
 */
#include "base/GReporter.h"

#include "base/GLocale.h"

#include <cstdarg>
#include <cstdio>

GReporter* GReporter::current;

namespace {

// Formats into buffer (bufferSize bytes); answers the length of the text in the buffer, or -1
// when formatting failed.
int formatInto(char* buffer, const char* format, va_list args)
{
    GCLocaleScope cLocale;
    const int n = vsnprintf(buffer, GReporter::bufferSize, format ? format : "", args);
    if (n < 0) {
        buffer[0] = 0;
        return -1;
    }
    // vsnprintf returns the length the whole text would have had: 12000 becomes 9999 here, the
    // count really in the buffer.
    return n < GReporter::bufferSize ? n : GReporter::bufferSize - 1;
}

// Appends a newline; a text that fills the buffer loses its last character to it.
void appendNewline(char* buffer, int length)
{
    // A length of 9999 gives 9998, so the terminator lands in the last byte, 9999.
    const int at = length <= GReporter::bufferSize - 2 ? length : GReporter::bufferSize - 2;
    buffer[at] = '\n';
    buffer[at + 1] = 0;
}

}  // namespace

int GReporter::Warning1(const char* text)
{
    if (noWarnings)
        return -1;
    fprintf(stderr, "Warning: %s", text);
    return 0;
}

int GReporter::Status1(const char* text)
{
    return 0;
}

int GReporter::Error1(const char* text)
{
    if (noErrors)
        return -1;
    fprintf(stderr, "Error: %s", text);
    return 0;
}

int GReporter::Info1(const char* text)
{
    return Warning1(text);
}

int GReporter::Trace1(const char* text)
{
    return 0;
}

void GReporter::Show(bool show, bool activate) { }

bool GReporter::IsShown()
{
    return false;
}

int GReporter::Warning(const char* format, ...)
{
    if (noWarnings)
        return -1;
    char buffer[bufferSize];
    va_list args;
    va_start(args, format);
    const int n = formatInto(buffer, format, args);
    va_end(args);
    // Empty text is dropped too, so that no lone newline goes out.
    if (n <= 0)
        return 0;
    appendNewline(buffer, n);
    return Warning1(buffer);
}

int GReporter::Error(const char* format, ...)
{
    char buffer[bufferSize];
    va_list args;
    va_start(args, format);
    const int n = formatInto(buffer, format, args);
    va_end(args);
    if (n <= 0)
        return 0;
    if (verbose) {
        if (n > statusEchoLength) {
            // The cut is made in place and undone, because Error1 needs the whole text: of 300
            // characters, Status1 sees the first 120.
            const char kept = buffer[statusEchoLength];
            buffer[statusEchoLength] = 0;
            Status1(buffer);
            buffer[statusEchoLength] = kept;
        } else {
            Status1(buffer);
        }
    }
    appendNewline(buffer, n);
    return Error1(buffer);
}

int GReporter::Status(const char* format, ...)
{
    char buffer[bufferSize];
    va_list args;
    va_start(args, format);
    const int n = formatInto(buffer, format, args);
    va_end(args);
    if (n <= 0)
        return 0;
    return Status1(buffer);
}

int GReporter::Trace(const char* format, ...)
{
    char buffer[bufferSize];
    va_list args;
    va_start(args, format);
    const int n = formatInto(buffer, format, args);
    va_end(args);
    // Only a failure stops here; an empty trace goes out as a newline.
    if (n < 0)
        return 0;
    appendNewline(buffer, n);
    return Trace1(buffer);
}
