#pragma once
// GSprintf: printf-style formatting into a new string with a room the caller sizes for its
// longest output; longer output is cut to the room, so a message never outgrows its buffer.

#include "base/GString.h"

// Reserves size characters (the 11 of the inline buffer when size is 11 or less) and formats at
// most that many. The length is left unset and measured on first use.
GStringT<char> GSprintf(int size, const char* format, ...) __attribute__((format(printf, 2, 3)));
