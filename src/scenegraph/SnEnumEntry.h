#pragma once
// SnEnumEntry: the named values of one enumeration field of a node class.

#include <vector>

#include "base/GName.h"

class SnEnumEntry {
public:
    enum { growSize = 6 };  // the capacity starts here and grows by this much

    explicit SnEnumEntry(const GName& field);
    void append(const GName& valueName, int value);

    GName fieldName;
    int count = 0;
    int capacity = growSize;
    std::vector<int> values;
    std::vector<GName> names;
};
