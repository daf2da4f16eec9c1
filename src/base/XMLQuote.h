#pragma once
// Escaping text for XML attribute values.

#include "base/GString.h"

// Escapes text into out, a buffer of size bytes: the five markup characters as entities, bytes
// 0x01-0x1F and 0x80-0xFF as "&#x..;". False when the buffer is too small (fewer than 9 bytes
// left after some character); on success size becomes the number of characters written.
bool XMLAttributeEscape(const char* text, char* out, unsigned long& size);

typedef bool (*XMLEscapeFunction)(const char* text, char* out, unsigned long& size);

// Fills out with text escaped by escape, growing the buffer until it fits; returns out.
GStringT<char>& XMLQuote(const GStringT<char>& text, GStringT<char>& out,
                         XMLEscapeFunction escape = XMLAttributeEscape);
