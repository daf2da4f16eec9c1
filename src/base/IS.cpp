/*
 * Scans a table from the front up to its null name, so the earliest of several equal entries wins;
 * a null table finds nothing.
 */
#include "base/IS.h"

#include <cstring>

const char* Lookup(const IS* table, int value)
{
    if (!table)
        return nullptr;
    for (; table->name; ++table)
        if (table->value == value)
            return table->name;
    return nullptr;
}

int Lookup(const IS* table, const char* name)
{
    if (!table || !name)
        return -1;
    for (; table->name; ++table)
        if (strcmp(table->name, name) == 0)
            return table->value;
    return -1;
}
