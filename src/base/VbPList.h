#pragma once
// VbPList: the script language's untyped pointer list (syntax-tree and argument lists). Grows by
// doubling from 4; reading past the end extends the list with null entries.

#include "base/PointerList.h"

class VbPList : public PointerList<4> {
public:
    VbPList() = default;
    // An empty list with room for n entries (none reserved for n <= 0).
    explicit VbPList(int n)
    {
        if (n > 0)
            expand(n);
    }

    // Sets the count to i + 1, the entries from the old count up to i null.
    void grow(int i) const
    {
        if (i < count)
            return;
        if (capacity < i + 1)
            expand(i + 1);
        for (int k = count; k <= i; ++k)
            slots()[k] = nullptr;
        count = i + 1;
    }

    // Reading index i at or past the end first grows the list to i + 1 entries.
    void*& operator[](int i) const
    {
        if (i >= count)
            grow(i);
        return slots()[i];
    }
};
