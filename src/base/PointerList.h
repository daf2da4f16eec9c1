#pragma once
// PointerList: an untyped list of pointers growing by doubling from firstCapacity. It holds the
// pointers only and owns nothing they point to. SnPList and VbPList are its two forms.
// With a first capacity of one, a list of at most one pointer keeps it in place of the block:
// most nodes have a single owner, and a world has many nodes.

#include <cstdint>
#include <cstring>

template <int firstCapacity> class PointerList {
public:
    PointerList() = default;
    PointerList(const PointerList& other) { CopyFrom(other); }
    PointerList& operator=(const PointerList& other)
    {
        if (this != &other) {
            ReleaseBlock();
            count = capacity = 0;
            CopyFrom(other);
        }
        return *this;
    }
    ~PointerList() { ReleaseBlock(); }

    void append(void* p)
    {
        if (capacity < count + 1)
            expand(count + 1);
        slots()[count++] = p;
    }
    void expand(int n) const
    {
        int newCapacity = capacity > 0 ? capacity : firstCapacity;
        while (newCapacity < n)
            newCapacity *= 2;
        if (newCapacity <= capacity)
            return;
        if (InPlace(newCapacity)) {
            capacity = newCapacity;
            return;
        }
        void** block = new void*[newCapacity];
        if (count > 0)
            std::memcpy(block, slots(), sizeof(void*) * size_t(count));
        ReleaseBlock();
        store.block = block;
        capacity = newCapacity;
    }
    void remove(void* p)
    {
        void** items = slots();
        for (int i = 0; i < count; ++i)
            if (items[i] == p) {
                std::memmove(items + i, items + i + 1, sizeof(void*) * size_t(count - i - 1));
                --count;
                return;
            }
    }

    int getLength() const { return count; }
    int getCapacity() const { return capacity; }
    void truncate(int n)
    {
        if (n >= 0 && n < count)
            count = n;
    }
    void** getItems() const { return slots(); }

protected:
    // The pointers: the block, or the one kept in place.
    void** slots() const { return InPlace(capacity) ? &store.one : store.block; }

    // Into an empty list without a block.
    void CopyFrom(const PointerList& other)
    {
        if (other.count > 0 && !InPlace(other.count))
            store.block = new void*[other.count];
        count = capacity = other.count;
        if (count > 0)
            std::memcpy(slots(), other.slots(), sizeof(void*) * size_t(count));
    }

    // Mutable: VbPList grows on reading past its end, also through a const list.
    mutable union Store {
        void** block;
        void* one;
    } store {nullptr};
    mutable int32_t count = 0;
    mutable int32_t capacity = 0;

private:
    static bool InPlace(int capacity) { return firstCapacity == 1 && capacity <= 1; }
    void ReleaseBlock() const
    {
        if (!InPlace(capacity))
            delete[] store.block;
        store.block = nullptr;
    }
};
