#pragma once
// Small text helpers shared by the whole system.
//
// Names that C libraries use for their own extensions (strlwr, strupr, _itoa) live in
// namespace orvane.

#include "base/GString.h"

// Prefix and suffix tests
bool tcsiprefix(const char* text, const char* prefix);        // case-insensitive
const char* tcssuffix(const char* text, const char* suffix);  // where suffix begins, or null

// Case conversion in place with the C library's mapping; null is left alone.
namespace orvane {
char* strlwr(char* text);
char* strupr(char* text);
}  // namespace orvane

// Numbers and words
double lang_neutral_atof(const char* text);  // '.' as decimal point whatever the locale
bool parseBool(const char* text);            // exactly "TRUE", "true", "on", "ON"
namespace orvane {
// value in radix 2..36 (lower-case letters); a minus sign only in radix 10, other radixes write
// the value as unsigned 32-bit. An unknown radix writes the empty text.
char* _itoa(int value, char* buffer, int radix);
}  // namespace orvane
int BitFieldWidth_(int n);  // bits needed to code n different values

// Option strings: comma-separated items "key=value" or "key". Splits the next item at cursor and
// moves the cursor past it; false when only blanks are left. Nothing is trimmed.
bool SplitKeyValue(const char*& cursor, GStringT<char>& key, GStringT<char>& value,
                   int keySeparator = '=', int itemSeparator = ',');

// Buffers
// Appends n integers to a growable buffer (capacity grows by half, at least by n); values null
// only reserves. Returns 0, or -1 with nothing changed when memory runs out.
int append(int*& buffer, int& count, int& capacity, const int* values, int n);
// Overwrites a malloc'd text and its terminator with random bytes, frees it, nulls the pointer.
void WipeString(char** text);

// Hook for the floating-point control word; nothing to set on this platform.
void GFPSetControl();
