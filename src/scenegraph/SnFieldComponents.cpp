/*
 * Adapts single numbers to the parser, the text stream, plain text and printf formatting, as the
 * non-template end of the SnValueText helpers. Overloads on float, double and int32_t let the
 * templates call one name for each component type. Numbers too large for the target are brought
 * into range rather than refused, so a false answer means that nothing could be read or written.
 * The remaining functions give the text-like fields their stream tests, tokens and quoted strings.
 */
#include "scenegraph/SnFieldComponents.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <stdlib.h>

#include "base/AStream.h"
#include "base/GLocale.h"
#include "base/XMLQuote.h"
#include "scenegraph/SnTextParser.h"

bool SnReadComponent(SnTextParser* parser, float& c)
{
    return parser->read(c);
}
bool SnReadComponent(SnTextParser* parser, double& c)
{
    return parser->read(c);
}
bool SnReadComponent(SnTextParser* parser, int32_t& c)
{
    int v = 0;
    if (!parser->read(v))
        return false;
    c = v;
    return true;
}

int SnReadComponentsInPlace(SnTextParser* parser, float* c, int perValue, int maxValues)
{
    return parser->readRunInPlace(c, perValue, maxValues);
}
int SnReadComponentsInPlace(SnTextParser* parser, double* c, int perValue, int maxValues)
{
    return parser->readRunInPlace(c, perValue, maxValues);
}
int SnReadComponentsInPlace(SnTextParser* parser, int32_t* c, int perValue, int maxValues)
{
    return parser->readRunInPlace(c, perValue, maxValues);
}

bool SnIoComponent(AStream& s, float& c)
{
    return s.io(c) > 0;
}
bool SnIoComponent(AStream& s, double& c)
{
    return s.io(c) > 0;
}
bool SnIoComponent(AStream& s, int32_t& c)
{
    long v = c;
    const bool ok = s.io(v) > 0;
    // The stream works on a long, which can be wider than the component, so 3000000000 is stored
    // as 2147483647. On failure the component keeps its old value.
    if (ok)
        c = SnTruncToInt32(double(v));
    return ok;
}

bool SnScanComponent(const char*& text, float& c)
{
    double v;
    if (!SnScanReal(text, v))
        return false;
    // The flag is required by the call but not passed on: a number outside float range still
    // counts as read.
    bool clamped;
    c = SnClampToFloat(v, clamped);
    return true;
}

bool SnScanComponent(const char*& text, double& c)
{
    return SnScanReal(text, c);
}

bool SnScanComponent(const char*& text, int32_t& c)
{
    char* end = nullptr;
    errno = 0;
    const long long v = strtoll(text, &end, 10);
    // No digits were found, so text and the component stay untouched.
    if (end == text)
        return false;
    // Saturates instead of wrapping: "2147483648" gives 2147483647. Scanning ends at the first
    // character that is no digit, so "3.7" gives 3 and leaves text at ".7".
    c = v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v);
    text = end;
    return true;
}

int32_t SnTruncToInt32(double v)
{
    // NaN is tested first because it fails both comparisons below and would reach the cast, which
    // is undefined for it. In-range values lose their fraction toward zero: -2.9 gives -2.
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0)
        return INT32_MAX;
    if (v <= -2147483648.0)
        return INT32_MIN;
    return int32_t(v);
}

namespace {

// A variadic call needs its number of arguments fixed at compile time, hence a case for each size.
// A value type with another component count needs its own case here, or formatting it gives -1 and
// the callers answer false.
template <class T> int FormatArgs(GString& s, int capacity, const char* f, const T* v, int n)
{
    switch (n) {
    case 1:
        return s.FormatN(capacity, f, v[0]);
    case 2:
        return s.FormatN(capacity, f, v[0], v[1]);
    case 3:
        return s.FormatN(capacity, f, v[0], v[1], v[2]);
    case 4:
        return s.FormatN(capacity, f, v[0], v[1], v[2], v[3]);
    case 16:
        return s.FormatN(capacity, f, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9],
                         v[10], v[11], v[12], v[13], v[14], v[15]);
    default:
        return -1;
    }
}

}  // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"

bool SnFormatNumbers(GString& text, int capacity, const char* format, const double* values, int n)
{
    return FormatArgs(text, capacity, format, values, n) > 0;
}

bool SnFormatNumbers(GString& text, int capacity, const char* format, const int* values, int n)
{
    return FormatArgs(text, capacity, format, values, n) > 0;
}

#pragma GCC diagnostic pop

bool SnStreamWrites(AStream& s)
{
    return s.isWriting();
}

bool SnStreamWritesXML(AStream& s)
{
    // False for a stream that reads, even when its syntax is XML.
    return s.isWriting() && s.syntax == AStream::syntaxXML;
}

bool SnWriteToken(AStream& s, const char* token)
{
    return s.tok(token) > 0;
}

bool SnWriteQuoted(AStream& s, const char* text)
{
    if (!SnStreamWritesXML(s))
        return s.wstr(text) > 0;
    GString escaped;
    XMLQuote(GString(text), escaped, XMLAttributeEscape);
    return s.wstr(escaped) > 0;
}
