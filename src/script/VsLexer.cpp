#include "script/VsLexer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/TextUtil.h"
#include "script/VsParseTree.h"
#include "script/VsTokens.h"

namespace {
// The byte k places after the read position, without reading it; 0 at the end of the text.
int peek(int k)
{
    const int at = VsParseTree::parsePosition + k;
    if (at >= VsParseTree::curParseStringLen)
        return 0;
    return (unsigned char)VsParseTree::curParseString[at];
}

void skip(int n)
{
    while (n-- > 0)
        VsParseTree::input();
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
int hexValue(int c)
{
    return isDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
}

// Length of a decimal literal starting at the read position, 0 when there is none.
int decimalLength()
{
    int n = 0;
    while (isDigit(peek(n)))
        n++;
    if (peek(n) == '.') {
        if (n > 0 || isDigit(peek(n + 1))) {
            n++;
            while (isDigit(peek(n)))
                n++;
        }
    }
    if (n == 0)
        return 0;
    if (peek(n) == 'e' || peek(n) == 'E') {
        int m = n + 1;
        if (peek(m) == '+' || peek(m) == '-')
            m++;
        if (isDigit(peek(m))) {
            while (isDigit(peek(m)))
                m++;
            n = m;
        }
    }
    return n;
}

// A 32-bit long's strtol: octal or hexadecimal, saturating at the int32 range.
double saturatedInteger(const std::string& text)
{
    const unsigned long long v = std::strtoull(text.c_str(), nullptr, 0);
    return v > INT32_MAX ? double(INT32_MAX) : double(v);
}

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
    for (;;) {
        const int c = peek(0);
        if (c == 0)
            return VsTokEnd;
        if (c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r') {
            skip(1);
            continue;
        }
        if (c == '/' && peek(1) == '*') {
            skip(2);
            for (;;) {
                const int d = VsParseTree::input();
                if (d == 0)
                    break;
                if (d == '*' && peek(0) == '/') {
                    skip(1);
                    break;
                }
            }
            continue;
        }
        if (c == '/' && peek(1) == '/') {
            skip(2);
            for (;;) {
                const int d = VsParseTree::input();
                if (d == 0 || d == '\n' || d == '\r')
                    break;
            }
            continue;
        }
        break;
    }
    const int c = peek(0);
    if (c == '"' || c == '\'') {
        skip(1);
        value.text = getStringConstant(char(c));
        return VsTokString;
    }
    if (isDigit(c) || (c == '.' && isDigit(peek(1)))) {
        int octal = 0, hex = 0;
        if (c == '0') {
            octal = 1;
            while (isOctal(peek(octal)))
                octal++;
            if ((peek(1) == 'x' || peek(1) == 'X') && isHex(peek(2))) {
                hex = 2;
                while (isHex(peek(hex)))
                    hex++;
            }
        }
        const int decimal = decimalLength();
        std::string text;
        if (octal >= hex && octal >= decimal) {
            text.assign(VsParseTree::curParseString + VsParseTree::parsePosition, size_t(octal));
            value.number = saturatedInteger(text);
            skip(octal);
        } else if (hex >= decimal) {
            text.assign(VsParseTree::curParseString + VsParseTree::parsePosition, size_t(hex));
            value.number = saturatedInteger(text);
            skip(hex);
        } else {
            text.assign(VsParseTree::curParseString + VsParseTree::parsePosition, size_t(decimal));
            value.number = lang_neutral_atof(text.c_str());
            skip(decimal);
        }
        return VsTokNumber;
    }
    for (const Operator& op : operators) {
        const int n = int(std::strlen(op.text));
        int i = 0;
        while (i < n && peek(i) == (unsigned char)op.text[i])
            i++;
        if (i == n) {
            skip(n);
            return op.token;
        }
    }
    if (isLetter(c)) {
        int n = 1;
        while (isLetter(peek(n)) || isDigit(peek(n)))
            n++;
        value.text.assign(VsParseTree::curParseString + VsParseTree::parsePosition, size_t(n));
        skip(n);
        const int k = keyword(value.text, value.number);
        return k ? k : VsTokIdentifier;
    }
    skip(1);
    return c;
}

std::string VsLexer::getStringConstant(char quote)
{
    std::string text;
    for (;;) {
        int c = VsParseTree::input();
        if (c == 0 || c == (unsigned char)quote)
            break;
        if (c != '\\') {
            text += char(c);
            continue;
        }
        c = VsParseTree::input();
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
            if (!isHex(peek(0)))
                break;  // the next character is read as plain text
            int v = hexValue(VsParseTree::input());
            if (isHex(peek(0)))
                v = v * 16 + hexValue(VsParseTree::input());
            text += char(v);
            break;
        }
        case 'u': {
            int v = 0;
            for (int i = 0; i < 4 && isHex(peek(0)); i++)
                v = v * 16 + hexValue(VsParseTree::input());
            text += char(v & 0xFF);
            break;
        }
        default:
            if (isOctal(c)) {
                int v = c - '0';
                if (isOctal(peek(0))) {
                    v = v * 8 + (VsParseTree::input() - '0');
                    if (c <= '3' && isOctal(peek(0)))
                        v = v * 8 + (VsParseTree::input() - '0');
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
