/*
 * Flattens each reported error to one line and records it.
 */
#include "tools/ProbeReporter.h"

#include <string>

int ProbeReporter::Error1(const char* text)
{
    if (!text)
        return 0;
    // Multi-line messages (location, then the reason) are joined with blanks.
    std::string line;
    for (const char* p = text; *p; ++p) {
        const char c = (*p == '\n' || *p == '\r' || *p == '\t') ? ' ' : *p;
        // Leading and repeated blanks are dropped: "a\n\n b" becomes "a b".
        if (c == ' ' && (line.empty() || line.back() == ' '))
            continue;
        line += c;
    }
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    // Blank text still counts as an error.
    if (line.empty())
        line = "error";
    // Only the record needs the lock; the line is local.
    std::lock_guard<std::mutex> guard(lock);
    if (errors.empty())
        firstError = GString(line.c_str());
    errors.push_back(line);
    return 0;
}
