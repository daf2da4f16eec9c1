/*
 * Splits classic VRML and X3D text into the characters, names, strings and numbers a scene reader
 * asks for. Every character comes through get, which serves the put-back string, and setString
 * loads a whole text as that string. Most token readers skip white space and comments first, then
 * read one character too far and put it back for the next reader. The header is checked once,
 * before the first token, and sets the dialect flags that identifier reading depends on. The line
 * counter advances wherever line ends are consumed, so messages can name a place.
 */
#include "io/SnTextParser.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/GLocale.h"
#include "io/SnReadError.h"
#include "scenegraph/SnDB.h"

// Marks the end of input. Well-formed UTF-8 never contains this byte, and putBack ignores it, so a
// lookahead that met the end can be put back without a test.
static const char endOfInput = (char)0xFF;

// Rows are matched as prefixes, first match wins, so the longer MPEG-4 header must stand before
// the shorter one. The version is an internal rank rather than the number in the text: 2 and up
// follows the VRML97 rules, 4 and up is X3D.
static const struct {
    const char* text;
    float version;
} VrmlEncodingHeader[] = {
    {"#VRML V1.0 ascii", 1.0f}, {"#VRML V1.1 utf8", 1.1f}, {"#VRML V2.0 utf8", 2.0f},
    {"#X3D V3.0 utf8", 4.0f},   {"#X3D V3.1 utf8", 4.1f},  {"#MPEG-4 V1.0 utf8", 3.0f},
    {"#MPEG-4", 3.0f},
};

SnTextParser::SnTextParser()
{
    line = 1;
    // These are the defaults at construction; a caller may replace them before reading, as
    // ReadVrmlFile does by format.
    nodeFactory = SnDB::nodeFactory;
    fieldFactory = SnDB::fieldFactory;
}

SnTextParser::~SnTextParser()
{
    nodeFactory = nullptr;
}

void SnTextParser::setString(const char* text, bool expectHeader)
{
    line = 1;
    lastErrorCode = 0;
    // With no header expected the check counts as done, so the text may begin directly with a node
    // or value.
    headerChecked = !expectHeader;
    ok = true;
    GString copy(text);                    // text may lie inside the put-back string
    putBackString = copy;
    putBackPos = 0;
}

bool SnTextParser::checkHeader()
{
    // Must be set before the first get, which would otherwise call back into this method.
    headerChecked = true;
    char c = endOfInput;
    const bool got = get(c);
    if (!got || c != '#') {
        if (got)
            putBack(c);
        // The refusal is silent when there is no file name or for the built-in blank scene, but it
        // still answers false.
        if (fileName && !std::strstr(fileName, "blank.qz3"))
            SnReadError::post(this, SnReadErrorHeader,
                              "File does not have a valid header string\nThis can be caused by:\n"
                              " - corrupt VRML/X3D file\n - file not found error on server\n");
        ok = false;
        return false;
    }
    std::string header(1, '#');
    while (get(c)) {
        if (c == '\n' || c == '\r') {
            line++;
            break;
        }
        // At most 255 characters are kept, counting the leading '#'.
        if (header.size() < 255)
            header += c;
        else {
            putBack(c);                    // the rest of a long line is read as scene text
            break;
        }
    }
    if (!header.empty() && header.back() == '\r')
        header.pop_back();

    float found = 0;
    for (const auto& row : VrmlEncodingHeader)
        if (header.compare(0, std::strlen(row.text), row.text) == 0) {
            found = row.version;
            break;
        }
    // A first line that starts with '#' but matches no row is accepted, and vrml2 and x3d keep
    // their values.
    if (found == 0)
        return true;
    // "#X3D V3.0 utf8" ranks 4.0 and sets both flags; "#VRML V1.0 ascii" ranks 1.0, clears vrml2
    // and is refused below.
    vrml2 = found >= 2;
    if (found >= 4)
        x3d = true;
    if (vrml2)
        return true;
    SnReadError::post(this, SnReadErrorHeader, "VRML 1.0 support is not available in this version");
    ok = false;
    return false;
}

bool SnTextParser::get(char& c)
{
    // A position of -1 means nothing is pending. Pending characters are served before the header
    // test below, which is why skipWhiteSpace makes that test itself.
    if (putBackPos >= 0) {
        if (putBackPos < putBackString.getLength() && putBackString[putBackPos] != 0) {
            c = putBackString[putBackPos++];
            return true;
        }
        putBackString = "";
        putBackPos = -1;
    }
    if (!headerChecked && !checkHeader())
        return false;
    // Text in memory has no further input once the put-back string is used up.
    c = endOfInput;
    return false;
}

void SnTextParser::putBack(char c)
{
    if (c == endOfInput)
        return;
    // Stepping back assumes c is the character just read; the stored text is not rewritten.
    if (putBackPos >= 1) {
        putBackPos--;
        return;
    }
    // Nothing has been consumed yet, so there is no room to step back and c is joined in front.
    if (putBackPos == 0) {
        const char prefix[2] = {c, 0};
        GString joined(prefix);
        joined += putBackString;
        putBackString = joined;
        return;
    }
    const char text[2] = {c, 0};
    putBackString = text;
    putBackPos = 0;
}

void SnTextParser::putBack(const char* text)
{
    const int length = (int)std::strlen(text);
    // If at least this many characters were consumed, text must be the ones just read and the
    // position simply moves back. Otherwise a new string is built from text and the unread tail:
    // at position 2, a text of 5 characters is followed by what starts at offset 2.
    if (putBackPos >= length) {
        putBackPos -= length;
        return;
    }
    GString joined(text);
    if (putBackPos >= 0)
        joined += putBackString.getString() + putBackPos;
    putBackString = joined;
    putBackPos = 0;
}

bool SnTextParser::eof() const
{
    // Unread white space and comments count as pending, so false does not promise another token.
    const bool pending = putBackPos >= 0 && putBackPos < putBackString.getLength() &&
                         putBackString[putBackPos] != 0;
    return !pending;
}

// False means only that the header was refused. Reaching the end of input answers true, and the
// caller's next get reports it.
bool SnTextParser::skipWhiteSpace()
{
    if (!headerChecked && !checkHeader())
        return false;
    char c = endOfInput;
    for (;;) {
        if (!get(c))
            return true;
        switch (c) {
        case ' ':
        case '\t':
        // Commas separate values just as blanks do in this syntax.
        case ',':
            break;
        case '\r':
        case '\n':
            line++;
            break;
        case '#':
            for (;;) {
                if (!get(c))
                    return true;
                if (c == '\n' || c == '\r')
                    break;
            }
            line++;
            break;
        case '/': {
            char next = endOfInput;
            if (!get(next) || next != '*') {
                // Put back in reverse order, so that '/' is read first again.
                putBack(next);
                putBack('/');
                return true;
            }
            bool star = false, closed = false;
            while (get(c)) {
                if (star && c == '/') {
                    closed = true;
                    break;
                }
                star = c == '*';
                if (c == '\n' || c == '\r')
                    line++;
            }
            // An unclosed comment is reported once; the input is used up, so the next read finds
            // the end.
            if (!closed) {
                SnReadError::post(this, SnReadErrorSyntax, "EOF during /* comment");
                return true;
            }
            break;
        }
        default:
            putBack(c);
            return true;
        }
    }
}

bool SnTextParser::read(char& c)
{
    if (!skipWhiteSpace()) {
        c = endOfInput;
        return false;
    }
    return get(c);
}

bool SnTextParser::collectIdentifier(char first, GName& name)
{
    char text[256];
    int length = 0;
    text[length++] = first;
    char c = endOfInput;
    while (get(c)) {
        if (!GName::isIdentChar(c, vrml2)) {
            putBack(c);
            break;
        }
        // Characters beyond 255 are consumed but dropped, so the rest of an overlong identifier is
        // not taken for another token.
        if (length < 255)
            text[length++] = c;
    }
    text[length] = 0;
    name = GName(text);
    return length > 0;
}

// True does not prove that a name was read: at the end of input, or at a character no identifier
// may hold, name is left untouched and the character stays unread.
bool SnTextParser::readNodeName(GName& name)
{
    if (!skipWhiteSpace())
        return false;
    char c = endOfInput;
    if (!get(c))
        return true;
    if (!GName::isIdentChar(c, vrml2)) {
        putBack(c);
        return true;
    }
    return collectIdentifier(c, name);
}

bool SnTextParser::read(GName& name, bool identifier)
{
    // Here the name is written as a quoted string and need not follow the identifier rules.
    if (!identifier) {
        GString s;
        if (!read(s))
            return false;
        name = GName(s.getString());
        return true;
    }
    if (!skipWhiteSpace())
        return false;
    char c = endOfInput;
    if (!get(c)) {
        name = GName();
        return false;
    }
    if (!GName::isIdentStartChar(c, vrml2)) {
        putBack(c);
        name = GName();
        return false;
    }
    return collectIdentifier(c, name) && !name.isEmpty();
}

bool SnTextParser::read(GString& s)
{
    if (!skipWhiteSpace())
        return false;
    s = "";
    char c = endOfInput;
    if (!get(c))
        return false;
    std::string text;
    if (c == '"') {
        // The end of input also ends the string, and the text collected so far is answered.
        while (get(c) && c != '"') {
            if (c == '\\') {
                char next = endOfInput;
                if (!get(next))
                    break;
                // Only an escaped quote or backslash loses its backslash. A backslash followed by
                // 'n' stays two characters.
                if (next == '"' || next == '\\') {
                    text += next;
                    continue;
                }
                text += c;
                putBack(next);             // read again normally
                continue;
            }
            // Both "\r\n" and a lone "\r" become one '\n', so each line end is stored and counted
            // once.
            if (c == '\r') {
                char next = endOfInput;
                if (get(next) && next != '\n')
                    putBack(next);
                c = '\n';
            }
            if (c == '\n')
                line++;
            text += c;
        }
        s = text.c_str();
        return true;
    }
    // An unquoted word is reported but still read, up to white space or a closing or separating
    // character: hello] yields "hello" and leaves the bracket unread.
    SnReadError::post(this, SnReadErrorSyntax, "String constant not quoted with %c", '"');
    putBack(c);
    char end = endOfInput;
    while (get(c)) {
        if (std::strchr(" \t\n\v\f\r}],#", c)) {
            end = c;
            putBack(c);
            break;
        }
        text += c;
    }
    if (text.empty()) {
        SnReadError::post(this, SnReadErrorSyntax, "Identifier expected %c", end);
        return false;
    }
    s = text.c_str();
    return true;
}

// Copies the digits as text without skipping white space or taking a sign. size includes the
// terminating zero; a longer number answers false with its digits already consumed.
bool SnTextParser::readUnsignedIntegerString(char* buf, int size)
{
    std::string text;
    char c = endOfInput;
    if (!get(c))
        return false;
    auto collect = [&](int (*isDigit)(int)) {
        char d = endOfInput;
        while (get(d)) {
            if (!isDigit((unsigned char)d)) {
                putBack(d);
                break;
            }
            text += d;
        }
    };
    if (c == '0') {
        text += c;
        char next = endOfInput;
        if (get(next) && (next == 'x' || next == 'X')) {
            text += next;
            const size_t prefix = text.size();
            collect(isxdigit);
            // "0x" needs at least one hexadecimal digit after it.
            if (text.size() == prefix)
                return false;
        } else {
            // A leading zero does not mean octal: "017" is collected whole and later valued as 17.
            putBack(next);
            collect(isdigit);
        }
    } else if (std::isdigit((unsigned char)c)) {
        text += c;
        collect(isdigit);
    } else {
        putBack(c);
        return false;
    }
    if ((int)text.size() >= size)
        return false;
    std::memcpy(buf, text.c_str(), text.size() + 1);
    return true;
}

// Digits of an integer text ("0x" prefix: hexadecimal), saturated at the 64-bit limit.
static uint64_t integerValue(const char* text)
{
    const bool hex = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const uint64_t base = hex ? 16 : 10;
    uint64_t value = 0;
    for (const char* p = hex ? text + 2 : text; *p; p++) {
        const int digit = std::isdigit((unsigned char)*p) ? *p - '0'
                                                          : std::tolower((unsigned char)*p) - 'a' + 10;
        // Tested before multiplying, because the product could wrap. With 1844674407370955161 so
        // far, a decimal digit 5 gives exactly the 64-bit maximum, while 6 saturates.
        if (value > (UINT64_MAX - digit) / base)
            return UINT64_MAX;
        value = value * base + digit;
    }
    return value;
}

bool SnTextParser::readSigned(int64_t& v, int maxDigits)
{
    if (!skipWhiteSpace())
        return false;
    char c = endOfInput;
    bool negative = false;
    if (get(c)) {
        if (c == '-' || c == '+')
            negative = c == '-';
        else
            putBack(c);
    }
    // maxDigits must stay below 64 to fit this buffer, and an "0x" prefix counts toward it.
    char buf[64];
    if (!readUnsignedIntegerString(buf, maxDigits + 1))
        return false;
    const uint64_t magnitude = integerValue(buf);
    // Magnitudes above INT64_MAX are clamped before any negation, which could overflow. The text
    // -9223372036854775808 takes this path and still gets its exact value, INT64_MIN.
    if (negative)
        v = magnitude > (uint64_t)INT64_MAX ? INT64_MIN : -(int64_t)magnitude;
    else
        v = magnitude > (uint64_t)INT64_MAX ? INT64_MAX : (int64_t)magnitude;
    return true;
}

bool SnTextParser::read(int& v)
{
    int64_t value;
    if (!readSigned(value, 61))
        return false;
    // Out-of-range values are clamped, not wrapped: 0xFFFFFFFF reads as 2147483647, not -1.
    v = value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : (int)value;
    return true;
}

bool SnTextParser::read(uint32_t& v)
{
    if (!skipWhiteSpace())
        return false;
    char buf[64];
    // No sign is accepted: "-1" answers false and leaves the '-' unread.
    if (!readUnsignedIntegerString(buf, 63))
        return false;
    const uint64_t value = integerValue(buf);
    v = value > UINT32_MAX ? UINT32_MAX : (uint32_t)value;
    return true;
}

// Gathers the number's text piece by piece, then converts it in one call. White space must already
// be skipped, and v changes only on success. More than 31 whole digits, 25 fraction digits or 4
// exponent digits is refused.
bool SnTextParser::readReal(double& v)
{
    std::string text;
    char c = endOfInput;
    bool got = get(c);
    if (got && (c == '-' || c == '+')) {
        text += c;
        got = get(c);
    }
    int digits = 0;
    while (got && std::isdigit((unsigned char)c)) {
        if (++digits > 31)
            return false;
        text += c;
        got = get(c);
    }
    int fraction = 0;
    if (got && c == '.') {
        text += c;
        got = get(c);
        while (got && std::isdigit((unsigned char)c)) {
            if (++fraction > 25)
                return false;
            text += c;
            got = get(c);
        }
    }
    // One digit on either side of the point is enough: "5." and ".5" pass, "." does not.
    if (digits + fraction == 0) {
        if (got)
            putBack(c);
        return false;
    }
    if (got && (c == 'e' || c == 'E')) {
        text += c;
        got = get(c);
        if (got && (c == '-' || c == '+')) {
            text += c;
            got = get(c);
        }
        int exponent = 0;
        while (got && std::isdigit((unsigned char)c)) {
            if (++exponent > 4)
                return false;
            text += c;
            got = get(c);
        }
        // An exponent mark must be followed by digits, so "1e" is refused rather than read as 1.
        if (exponent == 0) {
            if (got)
                putBack(c);
            return false;
        }
    }
    // The character that ended the number belongs to the next token, such as the bracket in
    // "1.5]".
    if (got)
        putBack(c);
    // The C locale keeps '.' as the decimal point whatever locale the process uses.
    v = strtod_l(text.c_str(), nullptr, GCLocaleScope::cLocale());
    return true;
}

bool SnTextParser::read(double& v)
{
    double value;
    if (!skipWhiteSpace() || !readReal(value))
        return false;
    v = value;
    return true;
}

bool SnTextParser::read(float& v)
{
    double value;
    if (!read(value))
        return false;
    // Parsed as double first, then narrowed.
    v = (float)value;
    return true;
}

bool SnTextParser::readBinary(void*, int, int)
{
    return false;
}

void SnTextParser::getLocationString(GString& out) const
{
    // Unlike the base method this writes a line unconditionally, since counting starts at 1 here.
    out.FormatN(0, "line %3d", line);
}
