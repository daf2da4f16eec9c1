#pragma once
// PointerList: an untyped list of pointers growing by doubling from firstCapacity. It holds the
// pointers only and owns nothing they point to. SnPList and VbPList are its two forms.

#include <cstdint>
#include <cstring>

template <int firstCapacity> class PointerList {
public:
    PointerList() = default;
    PointerList(const PointerList& other) { CopyFrom(other); }
    PointerList& operator=(const PointerList& other)
    {
        if (this != &other) {
            delete[] items;
            items = nullptr;
            count = capacity = 0;
            CopyFrom(other);
        }
        return *this;
    }
    ~PointerList() { delete[] items; }

    // Stores p at the end, growing when full.
    void append(void* p)
    {
        if (capacity < count + 1)
            expand(count + 1);
        items[count++] = p;
    }
    // Doubles the capacity (from firstCapacity) until it holds n entries and moves the entries
    // into a new array. Always reallocates: call it only when the list is full.
    void expand(int n) const
    {
        int newCapacity = capacity > 0 ? capacity : firstCapacity;
        while (newCapacity < n)
            newCapacity *= 2;
        void** block = new void*[newCapacity];
        if (count > 0)
            std::memcpy(block, items, sizeof(void*) * size_t(count));
        delete[] items;
        items = block;
        capacity = newCapacity;
    }
    // Removes the first entry equal to p; the later entries move down by one.
    void remove(void* p)
    {
        for (int i = 0; i < count; ++i)
            if (items[i] == p) {
                std::memmove(items + i, items + i + 1, sizeof(void*) * size_t(count - i - 1));
                --count;
                return;
            }
    }

    int getLength() const { return count; }
    int getCapacity() const { return capacity; }
    // Lowers the count (never raises it); the storage stays.
    void truncate(int n)
    {
        if (n >= 0 && n < count)
            count = n;
    }
    void** getItems() const { return items; }

protected:
    void CopyFrom(const PointerList& other)
    {
        if (other.count > 0) {
            items = new void*[other.count];
            std::memcpy(items, other.items, sizeof(void*) * size_t(other.count));
        }
        count = capacity = other.count;
    }

    // Mutable: VbPList grows on reading past its end, also through a const list.
    mutable void** items = nullptr;
    mutable int32_t count = 0;
    mutable int32_t capacity = 0;
};
