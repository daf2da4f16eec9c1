#pragma once
// ArrayNew: a growable array of values that must be constructed, assigned and destroyed (strings,
// node handles, paths). Its block holds exactly capacity constructed elements, replaced as a
// whole when the capacity changes. Elements dropped by shrinking are reset to their empty state
// at once (a string frees its heap block, a handle releases its node).
//
// Blocks come from Blocks::allocate(bytes) and go back by Blocks::release(place, bytes); the
// default is the general allocator. A user with many small lists may give a pool of its own.

#include "base/ArrayBase.h"

#include <cstddef>
#include <new>
#include <utility>

struct ArrayNewHeapBlocks {
    static void* allocate(std::size_t bytes) { return ::operator new(bytes); }
    static void release(void* place, std::size_t) { ::operator delete(place); }
};

template <class T, class Blocks = ArrayNewHeapBlocks> class ArrayNew : public ArrayBase<T> {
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
    void Resize(int n, bool init = false, bool exact = false)
    {
        // What a list's read asks most: an empty array emptied, a count it already has.
        if (n == count && !borrowed && (n > 0 ? !exact || n == capacity : !data))
            return;
        ResizeAny(n, exact);
    }
    void Append(const T& x);
    // Replaces the content by n elements of exactly that capacity, element i constructed in its
    // place by make(place, i) (no default value first). n <= 0 empties the array.
    template <class Make> void Build(int n, Make make);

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
    void ResizeAny(int n, bool exact);
    void Own() { ResizeAny(count, true); }
    // Raw room for n elements; none is constructed yet.
    static T* NewRoom(int n)
    {
        ArrayBase<T>::CheckCount(n);
        return static_cast<T*>(Blocks::allocate(sizeof(T) * (std::size_t)n));
    }
    // Destroys the first made elements of a block of room for n and gives the block back.
    static void FreeBlock(T* block, int made, int n)
    {
        for (int i = 0; i < made; ++i)
            block[i].~T();
        Blocks::release(block, sizeof(T) * (std::size_t)n);
    }
    // A block of n elements, the first kept of them made by make(place, i), the rest default.
    template <class Make> static T* NewBlock(int n, int kept, Make make)
    {
        T* block = NewRoom(n);
        int made = 0;
        try {
            for (; made < kept; ++made)
                make(block + made, made);
            for (; made < n; ++made)
                new (block + made) T();
        } catch (...) {
            FreeBlock(block, made, n);
            throw;
        }
        return block;
    }
    void CopyFrom(const ArrayNew& other)
    {
        if (other.count > 0)
            data = NewBlock(other.count, other.count,
                            [&](T* place, int i) { new (place) T(other.data[i]); });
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

template <class T, class Blocks> void ArrayNew<T, Blocks>::ResizeAny(int n, bool exact)
{
    if (n <= 0) {
        if (!borrowed && data)
            FreeBlock(data, capacity, capacity);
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
    const int kept = std::min<int>(count, n);
    T* block;
    if (borrowed)  // the lender keeps its values
        block = NewBlock(n, kept, [this](T* place, int i) { new (place) T(data[i]); });
    else
        block = NewBlock(n, kept, [this](T* place, int i) { new (place) T(std::move(data[i])); });
    if (!borrowed && data)
        FreeBlock(data, capacity, capacity);
    data = block;
    borrowed = false;
    count = capacity = n;
}

template <class T, class Blocks> void ArrayNew<T, Blocks>::Append(const T& x)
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

template <class T, class Blocks>
template <class Make>
void ArrayNew<T, Blocks>::Build(int n, Make make)
{
    if (data)
        Resize(0, false, true);
    if (n <= 0)
        return;
    data = NewBlock(n, n, make);
    count = capacity = n;
}
