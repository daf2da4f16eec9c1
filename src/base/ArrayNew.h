#pragma once
// ArrayNew: a growable array of values that must be constructed, assigned and destroyed (strings,
// node handles, paths). Its block is one array of default-constructed elements, replaced as a
// whole when the capacity changes. Elements dropped by shrinking are reset to their empty state
// at once (a string frees its heap block, a handle releases its node).

#include "base/ArrayBase.h"

#include <utility>

template <class T> class ArrayNew : public ArrayBase<T> {
    using ArrayBase<T>::data;
    using ArrayBase<T>::count;
    using ArrayBase<T>::capacity;
    using ArrayBase<T>::borrowed;

public:
    ArrayNew() = default;
    ArrayNew(const ArrayNew& other) { CopyFrom(other); }
    ArrayNew(ArrayNew&& other) noexcept { Take(other); }
    ArrayNew& operator=(const ArrayNew& other)
    {
        if (this != &other) {
            Resize(0, false, true);
            CopyFrom(other);
        }
        return *this;
    }
    ArrayNew& operator=(ArrayNew&& other) noexcept
    {
        if (this != &other) {
            Resize(0, false, true);
            Take(other);
        }
        return *this;
    }
    ~ArrayNew() { Resize(0, false, true); }

    // Sets the count to n; 0 frees the storage. init has no effect: new elements are always
    // default-constructed. exact: the capacity becomes exactly n; otherwise it grows only when
    // n exceeds it.
    void Resize(int n, bool init = false, bool exact = false);
    void Append(const T& x);

    using ArrayBase<T>::operator[];
    // Writable access copies a lender's block first.
    T& operator[](int i)
    {
        if (borrowed)
            Own();
        return data[i];
    }
    T* getData()
    {
        if (borrowed)
            Own();
        return data;
    }
    using ArrayBase<T>::getData;

    // Shows a block of n elements the caller owns (a default many arrays share); the array never
    // destroys it nor writes into it: the first writable access, resize or append copies the
    // kept elements into storage of its own.
    void Borrow(T* block, int n)
    {
        Resize(0, false, true);
        data = block;
        count = capacity = block && n > 0 ? n : 0;
        borrowed = count > 0;
    }
    bool isBorrowed() const { return borrowed; }

private:
    void Own() { Resize(count, false, true); }
    void CopyFrom(const ArrayNew& other)
    {
        if (other.count > 0) {
            data = new T[other.count]();
            for (int i = 0; i < other.count; ++i)
                data[i] = other.data[i];
        }
        count = capacity = other.count;
    }
    void Take(ArrayNew& other)
    {
        data = other.data;
        count = other.count;
        capacity = other.capacity;
        borrowed = other.borrowed;
        other.data = nullptr;
        other.count = other.capacity = 0;
        other.borrowed = false;
    }
};

template <class T> void ArrayNew<T>::Resize(int n, bool, bool exact)
{
    if (n <= 0) {
        if (!borrowed)
            delete[] data;
        data = nullptr;
        count = capacity = 0;
        borrowed = false;
        return;
    }
    if (!borrowed)
        for (int i = n; i < count; ++i)
            data[i] = T();
    const bool fits = !borrowed && (exact ? n == capacity : capacity >= n);
    if (fits) {
        count = n;
        return;
    }
    ArrayBase<T>::CheckCount(n);
    T* block = new T[n]();
    const int kept = std::min<int>(count, n);
    for (int i = 0; i < kept; ++i) {
        if (borrowed)
            block[i] = data[i];  // the lender keeps its values
        else
            block[i] = std::move(data[i]);
    }
    if (!borrowed)
        delete[] data;
    data = block;
    borrowed = false;
    count = capacity = n;
}

template <class T> void ArrayNew<T>::Append(const T& x)
{
    // A lender's block is never written: growing copies it first.
    if (count == capacity || borrowed) {
        T value(x);  // x may be an element that growing moves
        const int n = count;
        Resize(count == capacity ? ArrayBase<T>::GrownCapacity(n, 8) : capacity, false, true);
        count = n;
        data[count++] = std::move(value);
        return;
    }
    data[count++] = x;
}
