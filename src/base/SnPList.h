#pragma once
// SnPList: the scene graph's untyped pointer list (class-termination functions, field table
// entries). Grows by doubling from 1.
// SnNodeList: the owner list inside every node.

#include <cstdint>
#include <cstring>

#include "base/PointerList.h"

class SnPList : public PointerList<1> {
public:
    // No bounds check: callers keep i below the count.
    void* operator[](int i) const { return slots()[i]; }
    void*& operator[](int i) { return slots()[i]; }
};

// The owners of a node in the order they took it. A list of at most one owner keeps it in place
// of a block (most nodes have one). Removal takes out the first occurrence and keeps the order,
// moving the shorter side of the list: the owners of a shared node let go one by one from the
// front (a world torn down in order) or the back move nothing, however many there are.
class SnNodeList {
public:
    SnNodeList() = default;
    SnNodeList(const SnNodeList&) = delete;
    SnNodeList& operator=(const SnNodeList&) = delete;
    ~SnNodeList()
    {
        if (capacity > 1)
            delete[] store.block;
    }

    int getLength() const { return count; }
    // No bounds check: callers keep i below the count.
    void* operator[](int i) const { return items()[i]; }
    void** getItems() const { return items(); }

    void append(void* p)
    {
        if (head + count == capacity)
            makeRoom();
        items()[count++] = p;
    }
    void remove(void* p)
    {
        void** live = items();
        for (int i = 0; i < count; ++i) {
            if (live[i] != p)
                continue;
            if (i < count - 1 - i) {
                std::memmove(live + 1, live, sizeof(void*) * size_t(i));
                ++head;
            } else {
                std::memmove(live + i, live + i + 1, sizeof(void*) * size_t(count - i - 1));
            }
            if (--count == 0)
                head = 0;
            return;
        }
    }

private:
    void** slots() const { return capacity <= 1 ? &store.one : store.block; }
    void** items() const { return slots() + head; }
    // The room freed at the front is taken back while the list fills less than half its block;
    // else the block doubles.
    void makeRoom()
    {
        if (head > 0 && count <= capacity / 2) {
            std::memmove(slots(), items(), sizeof(void*) * size_t(count));
            head = 0;
            return;
        }
        const int32_t grown = capacity > 0 ? capacity * 2 : 1;
        if (grown <= 1) {
            capacity = grown;
            return;
        }
        void** block = new void*[size_t(grown)];
        if (count > 0)
            std::memcpy(block, items(), sizeof(void*) * size_t(count));
        if (capacity > 1)
            delete[] store.block;
        store.block = block;
        capacity = grown;
        head = 0;
    }

    mutable union Store {
        void** block;
        void* one;
    } store {nullptr};
    int32_t count = 0;
    int32_t capacity = 0;
    int32_t head = 0;  // the slot of the first owner: slots before it were freed at the front
};
