#pragma once
// Helpers for the shell's growable arrays: copying in, lending, making private.

#include "base/Array.h"

#include <cstddef>
#include <cstring>

namespace ShellArrays {

// Writes stay out of a lender's memory: a borrowed array takes a copy first.
template <class T> void MakePrivate(Array<T>& a)
{
    if (a.isBorrowed())
        a.Resize(a.getLength(), false, true);
}

// Copies n elements into the array (zeros when src is null); answers whether
// the count changed. Copying an array onto itself only adjusts the count.
template <class T> bool CopyIn(Array<T>& a, int n, T const* src)
{
    if (n < 0)
        n = 0;
    int old = a.getLength();
    if (src && src == a.getData()) {
        if (n != old)
            a.Resize(n, true);
        return n != old;
    }
    T const* data = a.getData();
    if (src && data && src > data && src < data + a.getCapacity()) {
        // src lies inside the block that resizing may move.
        Array<T> copy;
        copy.Append(n, src);
        return CopyIn(a, n, copy.getData());
    }
    a.Resize(n, !src);
    if (src && n > 0)
        std::memcpy(static_cast<void*>(a.getData()), src, sizeof(T) * size_t(n));
    return n != old;
}

// Shows the caller's block without copying; answers whether the count changed.
template <class T> bool Lend(Array<T>& a, int n, T const* block)
{
    int old = a.getLength();
    a.Borrow(const_cast<T*>(block), n > 0 ? n : 0, true);
    return a.getLength() != old;
}

}  // namespace ShellArrays
