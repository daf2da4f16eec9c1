#pragma once
// VsLexer: turns the text of the parse in progress into tokens (VsTokens.h), reading it through
// VsParseTree::input and unput, which keep the line count.
//
// Numbers come in decimal, octal (leading 0) and hexadecimal (0x) form; the longest match wins,
// the octal rule before the decimal one on a tie. Octal and hexadecimal literals saturate at
// 2147483647. Strings take either quote and C-like escapes; comments are /* */ and //.

#include <string>

struct VsTokenValue {
    double number = 0;
    std::string text;  // string literals and identifiers
};

class VsLexer {
public:
    // The next token code; its value in value.
    static int next(VsTokenValue& value);
    // The rest of a string literal after its opening quote.
    static std::string getStringConstant(char quote);
    // The token code of a keyword or reserved word, 0 for an identifier.
    static int keyword(const std::string& word, double& number);
};
