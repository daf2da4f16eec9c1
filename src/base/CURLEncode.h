#pragma once
// CURLEncode: percent-escaping of text for use in URLs. Every escape is "%" and two upper-case
// hexadecimal digits.

#include "base/GString.h"

class CURLEncode {
public:
    // The text escaped: "%" always, the unsafe characters, control characters and DEL always,
    // the reserved characters when escapeReserved is non-zero. Non-ASCII text is escaped as
    // UTF-8: a valid UTF-8 sequence byte by byte, any other byte after toUTF8.
    static GStringT<char> Encode(GStringT<char> text, int escapeReserved);

    // The UTF-8 form of one byte taken as a Latin-1 character: first byte * 256 + second byte
    // (a byte below 0x80 is its own single byte).
    static unsigned toUTF8(char c);

    static const char* const m_lpszUnsafeString;    // the 14 unsafe characters
    static const char* const m_lpszReservedString;  // the 18 reserved characters
    static const int m_iUnsafeLen;
    static const int m_iReservedLen;
};
