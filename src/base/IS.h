#pragma once
// IS: one entry of a value/name lookup table. A table is an array of entries ended by an entry
// whose name is null.

#include <cstdint>

struct IS {
    int32_t value;
    const char* name;
};

// The name of the first entry with that value, or null.
const char* Lookup(const IS* table, int value);
// The value of the first entry whose name equals name exactly, or -1.
int Lookup(const IS* table, const char* name);
