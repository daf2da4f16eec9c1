/*
 * Keeps values and names in two parallel vectors, so one index serves both.
 */
#include "scenegraph/SnEnumEntry.h"

SnEnumEntry::SnEnumEntry(const GName& field) : fieldName(field)
{
    values.reserve(capacity);
    names.reserve(capacity);
}

void SnEnumEntry::append(const GName& valueName, int value)
{
    // The seventh append finds count at 6 and raises capacity to 12.
    if (count == capacity) {
        capacity += growSize;
        values.reserve(capacity);
        names.reserve(capacity);
    }
    values.push_back(value);
    names.push_back(valueName);
    count++;
}
