/*
 * Cuts the parser's text into tokens. next first drops blanks and comments, then tries strings,
 * numbers, operators and words in that order, and passes other characters through as their own
 * code. For numbers, operators and words it looks ahead, decides and only then consumes; both
 * steps share the parser's read position, so a token's text has to be copied before it is skipped.
 * A zero character means the end of the text.
 */
#include "script/VsLexer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/TextUtil.h"
#include "script/VsParser.h"
#include "script/VsTokens.h"

namespace {
int peek(const VsParser& p, int k)
{
    return p.peek(k);
}

// Goes through input for each character, since that is what keeps the line count; moving the
// position directly would lose lines.
void skip(VsParser& p, int n)
{
    while (n-- > 0)
        p.input();
}

bool isDigit(int c)
{
    return c >= '0' && c <= '9';
}
bool isOctal(int c)
{
    return c >= '0' && c <= '7';
}
bool isHex(int c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool isLetter(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
// Expects a character that isHex accepts. Setting bit 0x20 turns capitals into small letters: B,
// 0x42, becomes b, 0x62, and gives 1 + 10 = 11.
int hexValue(int c)
{
    return isDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
}

// Length of a decimal literal starting at the read position, 0 when there is none.
int decimalLength(const VsParser& p)
{
    int n = 0;
    while (isDigit(peek(p, n)))
        n++;
    if (peek(p, n) == '.') {
        // A point counts with a digit on either side, so 5. and .5 are numbers and a lone point is
        // not.
        if (n > 0 || isDigit(peek(p, n + 1))) {
            n++;
            while (isDigit(peek(p, n)))
                n++;
        }
    }
    if (n == 0)
        return 0;
    if (peek(p, n) == 'e' || peek(p, n) == 'E') {
        // m runs ahead over the exponent and n follows only when a digit is found: 1e+5 has length
        // 4, while 1e+ has length 1 and leaves e and + for later tokens.
        int m = n + 1;
        if (peek(p, m) == '+' || peek(p, m) == '-')
            m++;
        if (isDigit(peek(p, m))) {
            while (isDigit(peek(p, m)))
                m++;
            n = m;
        }
    }
    return n;
}

// A 32-bit long's strtol: octal or hexadecimal, saturating at the int32 range.
double saturatedInteger(const std::string& text)
{
    // Base 0 selects the form by prefix: 017 is 15 and 0x1F is 31. On overflow strtoull returns
    // its largest value, which the next line caps as well.
    const unsigned long long v = std::strtoull(text.c_str(), nullptr, 0);
    return v > INT32_MAX ? double(INT32_MAX) : double(v);
}

// One entry of the table that next searches from the top, taking the first match. An operator must
// therefore stand before its own prefixes, or >>= would be read as >> and =.
struct Operator {
    const char* text;
    int token;
};
// Longest first.
const Operator operators[] = {
    {">>>=", VsTokUshrAssign},
    {">>>", VsTokUshr},
    {">>=", VsTokShrAssign},
    {"<<=", VsTokShlAssign},
    {">>", VsTokShr},
    {"<<", VsTokShl},
    {"<=", VsTokLe},
    {">=", VsTokGe},
    {"==", VsTokEq},
    {"!=", VsTokNe},
    {"&&", VsTokAnd},
    {"||", VsTokOr},
    {"++", VsTokInc},
    {"--", VsTokDec},
    {"+=", VsTokAddAssign},
    {"-=", VsTokSubAssign},
    {"*=", VsTokMulAssign},
    {"/=", VsTokDivAssign},
    {"%=", VsTokModAssign},
    {"&=", VsTokAndAssign},
    {"^=", VsTokXorAssign},
    {"|=", VsTokOrAssign},
    {"=", VsTokAssign},
    {",", VsTokComma},
    {"?", VsTokQuestion},
    {":", VsTokColon},
    {"|", VsTokBitOr},
    {"^", VsTokBitXor},
    {"&", VsTokBitAnd},
    {"<", VsTokLt},
    {">", VsTokGt},
    {"+", VsTokPlus},
    {"-", VsTokMinus},
    {"*", VsTokTimes},
    {"/", VsTokDivide},
    {"%", VsTokMod},
    {"!", VsTokNot},
    {"~", VsTokBitNot},
    {".", VsTokDot},
    {"[", VsTokLBracket},
    {"]", VsTokRBracket},
};

struct Keyword {
    const char* word;
    int token;
};
const Keyword keywords[] = {
    {"break", VsTokBreak},   {"continue", VsTokContinue}, {"else", VsTokElse},
    {"for", VsTokFor},       {"function", VsTokFunction}, {"if", VsTokIf},
    {"in", VsTokIn},         {"new", VsTokNew},           {"null", VsTokNull},
    {"return", VsTokReturn}, {"var", VsTokVar},           {"while", VsTokWhile},
    {"with", VsTokWith},
};
const char* const reserved[] = {
    "abstract",  "boolean", "byte",       "case",         "catch",      "char",   "class",
    "const",     "default", "do",         "double",       "extends",    "final",  "finally",
    "float",     "goto",    "implements", "import",       "instanceof", "int",    "interface",
    "long",      "native",  "package",    "private",      "protected",  "public", "short",
    "static",    "super",   "switch",     "synchronized", "this",       "throw",  "throws",
    "transient", "try",     "void",
};
}  // namespace

// number is written just for the true and false spellings, which become the numbers 1 and 0. Case
// matters: True is an ordinary identifier.
int VsLexer::keyword(const std::string& word, double& number)
{
    for (const Keyword& k : keywords)
        if (word == k.word)
            return k.token;
    if (word == "true" || word == "TRUE") {
        number = 1;
        return VsTokNumber;
    }
    if (word == "false" || word == "FALSE") {
        number = 0;
        return VsTokNumber;
    }
    for (const char* r : reserved)
        if (word == r)
            return VsTokReserved;
    return 0;
}

int VsLexer::next(VsTokenValue& value)
{
    VsParser& p = parser;
    // Repeats because blanks and comments may follow each other in any number. An unclosed comment
    // runs to the end of the text, which the next round reports as VsTokEnd.
    for (;;) {
        const int c = peek(p, 0);
        if (c == 0)
            return VsTokEnd;
        if (c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r') {
            skip(p, 1);
            continue;
        }
        if (c == '/' && peek(p, 1) == '*') {
            skip(p, 2);
            for (;;) {
                const int d = p.input();
                if (d == 0)
                    break;
                if (d == '*' && peek(p, 0) == '/') {
                    skip(p, 1);
                    break;
                }
            }
            continue;
        }
        if (c == '/' && peek(p, 1) == '/') {
            skip(p, 2);
            for (;;) {
                const int d = p.input();
                if (d == 0 || d == '\n' || d == '\r')
                    break;
            }
            continue;
        }
        break;
    }
    const int c = peek(p, 0);
    if (c == '"' || c == '\'') {
        skip(p, 1);
        value.text = getStringConstant(char(c));
        return VsTokString;
    }
    // Measures the literal as octal, hexadecimal and decimal before consuming any of it. For 017
    // the lengths are 3, 0, 3 and octal wins the tie, giving 15; for 019 they are 2, 0, 3, giving
    // decimal 19; for 0x1F they are 1, 4, 1, giving 31. This has to precede the operator search,
    // which would take the point of .5 as VsTokDot.
    if (isDigit(c) || (c == '.' && isDigit(peek(p, 1)))) {
        int octal = 0, hex = 0;
        if (c == '0') {
            octal = 1;
            while (isOctal(peek(p, octal)))
                octal++;
            if ((peek(p, 1) == 'x' || peek(p, 1) == 'X') && isHex(peek(p, 2))) {
                hex = 2;
                while (isHex(peek(p, hex)))
                    hex++;
            }
        }
        const int decimal = decimalLength(p);
        std::string text;
        if (octal >= hex && octal >= decimal) {
            text.assign(p.text + p.position, size_t(octal));
            value.number = saturatedInteger(text);
            skip(p, octal);
        } else if (hex >= decimal) {
            text.assign(p.text + p.position, size_t(hex));
            value.number = saturatedInteger(text);
            skip(p, hex);
        } else {
            text.assign(p.text + p.position, size_t(decimal));
            value.number = lang_neutral_atof(text.c_str());
            skip(p, decimal);
        }
        return VsTokNumber;
    }
    for (const Operator& op : operators) {
        const int n = int(std::strlen(op.text));
        int i = 0;
        while (i < n && peek(p, i) == (unsigned char)op.text[i])
            i++;
        if (i == n) {
            skip(p, n);
            return op.token;
        }
    }
    if (isLetter(c)) {
        int n = 1;
        while (isLetter(peek(p, n)) || isDigit(peek(p, n)))
            n++;
        value.text.assign(p.text + p.position, size_t(n));
        skip(p, n);
        const int k = keyword(value.text, value.number);
        return k ? k : VsTokIdentifier;
    }
    skip(p, 1);
    return c;
}

// Expects the opening quote to be consumed already. The text ends at the matching quote, and an
// unclosed string yields what was read up to the end of the input. The other kind of quote and
// line breaks are ordinary characters.
std::string VsLexer::getStringConstant(char quote)
{
    VsParser& p = parser;
    std::string text;
    for (;;) {
        int c = p.input();
        if (c == 0 || c == (unsigned char)quote)
            break;
        if (c != '\\') {
            text += char(c);
            continue;
        }
        c = p.input();
        switch (c) {
        case 0:
            return text;
        case 'b':
            text += '\b';
            break;
        case 'f':
            text += '\f';
            break;
        case 'n':
            text += '\n';
            break;
        case 'r':
            text += '\r';
            break;
        case 't':
            text += '\t';
            break;
        case 'x': {
            if (!isHex(peek(p, 0))) {
                // The character after \x stands for itself, even a backslash or the quote.
                c = p.input();
                if (c == 0)
                    return text;
                text += char(c);
                break;
            }
            // Takes one or two digits: \x41 gives 65, while \x4g gives 4 followed by g.
            int v = hexValue(p.input());
            if (isHex(peek(p, 0)))
                v = v * 16 + hexValue(p.input());
            text += char(v);
            break;
        }
        case 'u': {
            int v = 0;
            for (int i = 0; i < 4 && isHex(peek(p, 0)); i++)
                v = v * 16 + hexValue(p.input());
            text += char(v & 0xFF);
            break;
        }
        default:
            if (isOctal(c)) {
                // A third digit is read only after a first digit up to 3, which keeps the value
                // within a byte: \377 is 255, while \477 is 39 followed by the character 7.
                int v = c - '0';
                if (isOctal(peek(p, 0))) {
                    v = v * 8 + (p.input() - '0');
                    if (c <= '3' && isOctal(peek(p, 0)))
                        v = v * 8 + (p.input() - '0');
                }
                text += char(v);
            } else {
                // \" \' \\ and any other character stand for themselves.
                text += char(c);
            }
            break;
        }
    }
    return text;
}
