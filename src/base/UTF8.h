#pragma once
// Walking UTF-8 text character by character.

#include <cstdint>

// The value utf8nextcinc answers for a malformed sequence.
constexpr int utf8Invalid = INT32_MIN;

// Decodes the next character and advances the cursor past it. Answers -1 at the terminator
// (moving past it) and for a null cursor; utf8Invalid for a stray or cut sequence, leaving the
// cursor after the bytes examined but never past a terminator. Lead bytes announce up to five
// continuation bytes.
int utf8nextcinc(const unsigned char*& cursor);

// Number of characters; -1 when the text holds a malformed sequence; 0 for null or empty.
int utf8strlen(const unsigned char* text);
