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
        if (onBlock())
            delete[] store.block;
    }

    int getLength() const { return int(count); }
    // No bounds check: callers keep i below the count.
    void* operator[](int i) const { return items()[i]; }
    void** getItems() const { return items(); }

    void append(void* p)
    {
        if (head() + count == capacity())
            makeRoom();
        items()[count++] = p;
    }
    void remove(void* p)
    {
        void** live = items();
        for (uint32_t i = 0; i < count; ++i) {
            if (live[i] != p)
                continue;
            if (i < count - 1 - i) {
                std::memmove(live + 1, live, sizeof(void*) * size_t(i));
                setHead(head() + 1);
            } else {
                std::memmove(live + i, live + i + 1, sizeof(void*) * size_t(count - i - 1));
            }
            if (--count == 0)
                setHead(0);
            return;
        }
    }

private:
    // A block's first slot holds its capacity; the owners follow it. Every node has a list, so
    // the capacity lives there rather than in the list.
    static constexpr uint32_t blockBit = 0x80000000u;
    bool onBlock() const { return (place & blockBit) != 0; }
    uint32_t head() const { return place & ~blockBit; }
    void setHead(uint32_t h) { place = (place & blockBit) | h; }
    uint32_t capacity() const
    {
        return onBlock() ? uint32_t(reinterpret_cast<uintptr_t>(store.block[0])) : 1;
    }
    void** slots() const { return onBlock() ? store.block + 1 : &store.one; }
    void** items() const { return slots() + head(); }
    // The room freed at the front is taken back while the list fills less than half its block;
    // else the block doubles.
    void makeRoom()
    {
        const uint32_t had = capacity();
        if (head() > 0 && count <= had / 2) {
            std::memmove(slots(), items(), sizeof(void*) * size_t(count));
            setHead(0);
            return;
        }
        const uint32_t grown = had * 2;
        void** block = new void*[size_t(grown) + 1];
        block[0] = reinterpret_cast<void*>(uintptr_t(grown));
        if (count > 0)
            std::memcpy(block + 1, items(), sizeof(void*) * size_t(count));
        if (onBlock())
            delete[] store.block;
        store.block = block;
        place = blockBit;
    }

    mutable union Store {
        void** block;
        void* one;
    } store {nullptr};
    uint32_t count = 0;
    // On a block (the top bit) and the slot of the first owner: slots before it were freed at
    // the front.
    uint32_t place = 0;
};
