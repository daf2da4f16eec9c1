#pragma once
// ArrayBase: what the growable arrays share: the element block, count and capacity, read access
// and the growth rule of Append.

#include <algorithm>
#include <cstdint>

template <class T> class ArrayBase {
public:
    int getLength() const { return count; }
    int getCapacity() const { return capacity; }
    bool isEmpty() const { return count == 0; }

    const T* getData() const { return data; }
    // No bounds check: callers keep indexes below the count.
    const T& operator[](int i) const { return data[i]; }

protected:
    ArrayBase() = default;
    ~ArrayBase() = default;

    // Capacity Append grows a full array to: tripled while the count is below step, then step more.
    static int GrownCapacity(int count, int step)
    {
        return count < step ? count + std::max(2 * count, 1) : count + step;
    }

    T* data = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
};
