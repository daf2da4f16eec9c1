#pragma once
// SnTextParser: the lexer of the classic text encoding of VRML97 and X3D.
//
// It checks the header line, skips white space and comments, counts lines for messages and hands
// the readers single characters, identifiers, quoted strings, integers and reals, with put-back
// of characters already read. The readers of fields and nodes drive it by recursive descent.
// This lexer reads text given in memory.

#include <cstdint>

#include "base/GName.h"
#include "base/GString.h"
#include "io/SnParser.h"

class SnTextParser : public SnParser {
public:
    SnTextParser();
    ~SnTextParser() override;

    // Reads from memory; text may point into the current put-back string.
    void setString(const char* text, bool expectHeader);
    // Examines the header line; false when it is missing or refused.
    bool checkHeader();

    // Characters.
    bool get(char& c);                     // the next character; 0xFF and false at the end
    void putBack(char c);                  // 0xFF (the end of input) is never put back
    void putBack(const char* text);
    bool eof() const;
    bool skipWhiteSpace();                 // false only when the header is refused
    bool read(char& c);                    // skipWhiteSpace, then get

    // Tokens; every read answers whether it delivered what was asked.
    bool readNodeName(GName& name);
    bool read(GName& name, bool identifier);
    bool read(GString& s);
    bool read(int& v);
    bool read(uint32_t& v);
    bool read(float& v);
    bool read(double& v);
    bool readUnsignedIntegerString(char* buf, int size);
    bool readReal(double& v);
    // Raw bytes straight from the byte stream; text in memory has none, so this fails there.
    bool readBinary(void* dst, int size, int count);

    void getLocationString(GString& out) const override;

    float version = 2.0f;                  // syntax version of a text made for a string
    bool eofOk = false;                    // the end of input ends a list successfully
    bool headerChecked = false;
    bool ok = true;                        // cleared when the header is refused

private:
    bool collectIdentifier(char first, GName& name);
    bool readSigned(int64_t& v, int maxDigits);

    GString putBackString;
    int putBackPos = -1;                   // -1: the put-back string is not in use
};
