#pragma once
// ArrayBase: what the growable arrays share: the element block, count and capacity, read access
// and the growth rule of Append.

#include <algorithm>
#include <cstdint>
#include <new>

template <class T> class ArrayBase {
public:
    int getLength() const { return count; }
    int getCapacity() const { return capacity; }
    bool isEmpty() const { return count == 0; }

    const T* getData() const { return data; }
    // No bounds check: callers keep indexes below the count.
    const T& operator[](int i) const { return data[i]; }

protected:
    ArrayBase() : count(0), borrowed(false), capacity(0), copyBeforeAppend(false) { }
    ~ArrayBase() = default;

    // Counts and capacities keep one bit spare for a flag, so an array takes 16 bytes: a shape
    // holds dozens of them.
    static constexpr int kMaxCount = (1 << 30) - 1;
    static void CheckCount(int n)
    {
        if (n > kMaxCount)
            throw std::bad_alloc();
    }

    // Capacity Append grows a full array to: tripled while the count is below step, then step more.
    static int GrownCapacity(int count, int step)
    {
        return count < step ? count + std::max(2 * count, 1) : count + step;
    }

    T* data = nullptr;
    int32_t count : 31;
    // The block is someone else's and is never freed (Array and ArrayNew).
    bool borrowed : 1;
    int32_t capacity : 31;
    // Array: the first Append copies the borrowed block instead of writing into it.
    bool copyBeforeAppend : 1;
};
