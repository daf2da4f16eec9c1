#include "tools/ProbeReporter.h"

#include <string>

int ProbeReporter::Error1(const char* text)
{
    if (!firstError.isEmpty() || !text)
        return 0;
    // Multi-line messages (location, then the reason) are joined with blanks.
    std::string line;
    for (const char* p = text; *p; ++p) {
        const char c = (*p == '\n' || *p == '\r' || *p == '\t') ? ' ' : *p;
        if (c == ' ' && (line.empty() || line.back() == ' '))
            continue;
        line += c;
    }
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    firstError = GString(line.empty() ? "error" : line.c_str());
    return 0;
}
