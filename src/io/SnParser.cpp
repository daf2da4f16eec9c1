#include "io/SnParser.h"

SnParser::SnParser() = default;
SnParser::~SnParser() = default;

void SnParser::getLocationString(GString& out) const
{
    if (line >= 0)
        out.FormatN(0, "line %3d", line);
}

void SnParser::getLocationStringEx(GString& out) const
{
    out = fileName ? fileName : "";
    if (line >= 0) {
        GString number;
        number.FormatN(0, ":%3d", line);
        out += number;
    }
}
