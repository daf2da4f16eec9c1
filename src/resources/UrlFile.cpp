/*
 * Fills a GFile from a text file read line by line. Each line is cut in place into a key and a
 * value, and the key decides which field is set; lines with an unknown key or no value are passed
 * over. Numbers too large for their type are clamped rather than wrapped.
 */
#include "resources/UrlFile.h"

#include "base/ReadableFile.h"
#include "resources/GFile.h"
#include "resources/PathUtils.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace {

// The terminating zero counts too, so scans stop on a last line without a newline.
bool IsLineEnd(char c)
{
    return c == '\0' || c == '\n' || c == '\r';
}

// A decimal number as atoi reads it (leading white space, a sign, digits up to the first other
// character; 0 when there are none), but in 64 bits and saturating instead of overflowing.
int64_t ReadInteger(const char* text)
{
    while (*text == ' ' || (*text >= '\t' && *text <= '\r'))
        ++text;
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+')
        ++text;
    const int64_t limit = std::numeric_limits<int64_t>::max();
    int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        const int digit = *text - '0';
        // Tests before multiplying, so value never overflows: at 922337203685477580 a digit 7
        // still fits and gives the limit exactly, while an 8 saturates.
        if (value > (limit - digit) / 10) {
            value = limit;
            break;
        }
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

int32_t ReadInteger32(const char* text)
{
    const int64_t value = ReadInteger(text);
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return (int32_t)value;
}

}  // namespace

int ReadUrlFile(GFile& file, const char* path)
{
    FILE* in = FopenReadableFile(path);
    if (!in)
        return -1;
    // Stays -1 until a url or file line with a value is met; other fields already set are kept
    // even then.
    int result = -1;
    // Lines longer than the buffer continue as lines of their own.
    char line[260];
    while (std::fgets(line, sizeof line, in)) {
        char* key = line;
        while (*key == ' ' || *key == '\t')
            ++key;
        char* keyEnd = key;
        while (!IsLineEnd(*keyEnd) && *keyEnd != ' ' && *keyEnd != '\t')
            ++keyEnd;
        if (keyEnd == key)
            continue;
        const std::string name(key, keyEnd);
        if (name == "end")
            break;

        // The value follows one separator; further tabs are skipped, spaces are part of it.
        if (IsLineEnd(*keyEnd))
            continue;
        // A key followed by two tabs and "A b" gives "A b"; after two spaces the second one stays
        // in the value.
        char* value = keyEnd + 1;
        while (*value == '\t')
            ++value;
        char* valueEnd = value;
        while (!IsLineEnd(*valueEnd) && *valueEnd != '\t')
            ++valueEnd;
        if (valueEnd == value)
            continue;
        *valueEnd = '\0';

        if (name == "url") {
            file.Set(value, 0, 0);
            result = 1;
        } else if (name == "file") {
            // With a URL already set, the file counts only as its local copy, so a missing one is
            // ignored; without a URL the path is taken unchecked.
            if (file.url.isEmpty()) {
                file.SetLocalFile(value, kLocalNamed, true);
            } else if (ExistsFile(value)) {
                file.SetLocalFile(value, kLocalNamed, true);
                file.localReady = true;
            }
            result = 1;
        } else if (name == "title") {
            file.title = value;
        } else if (name == "contentType") {
            file.mimeType = value;
        } else if (name == "size") {
            file.size = ReadInteger32(value);
        } else if (name == "lastModified") {
            // Poco::Timestamp counts microseconds since the Unix epoch.
            file.lastModified = Poco::Timestamp(ReadInteger(value));
        } else if (name == "expires") {
            file.expires = Poco::Timestamp(ReadInteger(value));
        }
    }
    std::fclose(in);
    return result;
}
