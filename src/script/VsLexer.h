#pragma once
// VsLexer: turns the text of one parse (VsParser) into tokens (VsTokens.h), reading it through
// the parser's input and unput, which keep the line count.
//
// Numbers come in decimal, octal (leading 0) and hexadecimal (0x) form; the longest match wins,
// the octal rule before the decimal one on a tie. Octal and hexadecimal literals saturate at
// 2147483647. Strings take either quote and C-like escapes; comments are /* */ and //.

#include <string>

class VsParser;

struct VsTokenValue {
    double number = 0;
    std::string text;  // string literals and identifiers
};

class VsLexer {
public:
    explicit VsLexer(VsParser& parser) : parser(parser) { }

    // The next token code; its value in value.
    int next(VsTokenValue& value);
    // The rest of a string literal after its opening quote.
    std::string getStringConstant(char quote);
    // The token code of a keyword or reserved word, 0 for an identifier.
    static int keyword(const std::string& word, double& number);

private:
    VsParser& parser;
};
