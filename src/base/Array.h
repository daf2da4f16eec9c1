#pragma once
// Array: a growable array of plain values that may be moved with a byte copy (numbers, points,
// rotations, matrices, plain pointers). Storage is a malloc block grown with realloc; shrinking
// keeps the capacity so that arrays cleared and refilled every frame do not reallocate.
// NumericArray: the Array that the numeric multi-value fields hold.
//
// An array may show a block someone else owns (Borrow): it never frees that block, and the next
// Resize (or Append, when asked) copies it into storage of its own.

#include "base/ArrayBase.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

// The value Resize(n, true, ...) gives new elements: all bytes zero (numbers, pointers, points).
// Types with another initial value (Rotation: axis (0, 0, 1), angle 0; Matrix: the identity)
// specialise this next to their definition.
template <class T> struct ArrayInitial {
    static void Fill(T* first, int n)
    {
        std::memset(static_cast<void*>(first), 0, sizeof(T) * size_t(n));
    }
};

template <class T> class Array : public ArrayBase<T> {
    static_assert(std::is_trivially_copyable<T>::value,
                  "Array moves its elements with byte copies");
    using ArrayBase<T>::data;
    using ArrayBase<T>::count;
    using ArrayBase<T>::capacity;
    using ArrayBase<T>::borrowed;
    using ArrayBase<T>::copyBeforeAppend;

public:
    Array() = default;
    // n uninitialised elements (no storage for 0).
    explicit Array(int n) { Resize(n, false, true); }
    Array(const Array& other) { CopyFrom(other); }
    Array(Array&& other) noexcept { Take(other); }
    Array& operator=(const Array& other)
    {
        if (this != &other) {
            Release();
            CopyFrom(other);
        }
        return *this;
    }
    Array& operator=(Array&& other) noexcept
    {
        if (this != &other) {
            Release();
            Take(other);
        }
        return *this;
    }
    ~Array() { Release(); }

    // Sets the count to n. init: new elements get the initial value. exact: the capacity becomes
    // exactly n; otherwise it only grows, to exactly n, when n exceeds it.
    void Resize(int n, bool init = false, bool exact = false);
    void Append(const T& x);
    void Append(int n, const T* items);

    using ArrayBase<T>::operator[];
    T& operator[](int i) { return data[i]; }
    T* getData() { return data; }
    using ArrayBase<T>::getData;

    // Shows a block the caller owns (n elements); the array never frees it. With copyBeforeAppend
    // the first Append copies it into storage of its own instead of writing into it.
    void Borrow(T* block, int n, bool copyBeforeAppend = true)
    {
        Release();
        data = block;
        count = capacity = block ? std::max(n, 0) : 0;
        borrowed = block != nullptr;
        this->copyBeforeAppend = borrowed && copyBeforeAppend;
    }
    bool isBorrowed() const { return borrowed; }
    // Moves the values into fresh storage of their exact size and frees the old: storage taken
    // among short-lived blocks, moved once they are freed, leaves their room whole.
    void Relocate()
    {
        if (borrowed || count == 0)
            return;
        Array fresh(*this);
        std::swap(*this, fresh);
    }

private:
    void Release()
    {
        if (!borrowed)
            std::free(data);
        data = nullptr;
        count = capacity = 0;
        borrowed = copyBeforeAppend = false;
    }
    void CopyFrom(const Array& other)
    {
        if (other.count > 0) {
            data = Allocate(other.count);
            std::memcpy(static_cast<void*>(data), other.data, sizeof(T) * size_t(other.count));
        }
        count = capacity = other.count;
    }
    void Take(Array& other)
    {
        data = other.data;
        count = other.count;
        capacity = other.capacity;
        borrowed = other.borrowed;
        copyBeforeAppend = other.copyBeforeAppend;
        other.data = nullptr;
        other.count = other.capacity = 0;
        other.borrowed = other.copyBeforeAppend = false;
    }
    static T* Allocate(int n)
    {
        ArrayBase<T>::CheckCount(n);
        void* p = std::malloc(sizeof(T) * size_t(n));
        if (!p)
            throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void Reallocate(int n)
    {
        ArrayBase<T>::CheckCount(n);
        const int kept = std::min<int>(count, n);
        if (n == 0) {
            if (!borrowed)
                std::free(data);
            data = nullptr;
        } else if (!borrowed) {
            void* p = std::realloc(static_cast<void*>(data), sizeof(T) * size_t(n));
            if (!p)
                throw std::bad_alloc();
            data = static_cast<T*>(p);
        } else {
            // The lender's block is left alone.
            T* own = Allocate(n);
            if (kept > 0)
                std::memcpy(static_cast<void*>(own), data, sizeof(T) * size_t(kept));
            data = own;
        }
        borrowed = copyBeforeAppend = false;
        capacity = n;
    }
};

template <class T> void Array<T>::Resize(int n, bool init, bool exact)
{
    if (n < 0)
        n = 0;
    const bool fits = exact ? n == capacity : capacity >= n;
    if (!fits || borrowed)
        Reallocate(n);
    if (init && n > count)
        ArrayInitial<T>::Fill(data + count, n - count);
    count = n;
}

template <class T> void Array<T>::Append(const T& x)
{
    const T value = x;  // x may live in the block that growing moves
    if (count == capacity) {
        const int n = count;
        Resize(ArrayBase<T>::GrownCapacity(n, 1024), false, false);
        count = n;
    }
    if (borrowed && copyBeforeAppend)
        Resize(count, false, true);
    data[count++] = value;
}

template <class T> void Array<T>::Append(int n, const T* items)
{
    if (n <= 0 || !items)
        return;
    // items may point into this array's own block.
    const bool own = data && items >= data && items < data + capacity;
    const std::ptrdiff_t offset = own ? items - data : 0;
    const int old = count;
    int cap = capacity;
    while (cap < old + n)
        cap = ArrayBase<T>::GrownCapacity(cap, 1024);
    if (cap != capacity || (borrowed && copyBeforeAppend)) {
        Resize(cap, false, cap == capacity);
        count = old;
    }
    if (own)
        items = data + offset;
    std::memmove(static_cast<void*>(data + old), items, sizeof(T) * size_t(n));
    count = old + n;
}

template <class T> class NumericArray : public Array<T> {
public:
    using Array<T>::Array;
};

typedef Array<int> IntArray;

static_assert(sizeof(Array<int>) == 16, "an array is a pointer and two packed counts");
