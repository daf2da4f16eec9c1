#pragma once
// ArrayNode: a growable array of pointers to reference-counted nodes, for example
// ArrayNode<SnNode*>. Every non-null slot holds one reference on its node; slots beyond the count
// are null.
//
// The node type only needs AddRef() and Release() (Release deletes the node at zero). They are
// called through ArrayNodeRef, so this header needs no node definition: the node class must be
// complete only where the array's members are instantiated.

#include "base/ArrayBase.h"

#include <cstdlib>
#include <new>

template <class P> struct ArrayNodeRef {
    static void Ref(P node) { node->AddRef(); }
    static void Unref(P node) { node->Release(); }
};

template <class P> class ArrayNode : public ArrayBase<P> {
    using ArrayBase<P>::data;
    using ArrayBase<P>::count;
    using ArrayBase<P>::capacity;

public:
    ArrayNode() = default;
    ArrayNode(const ArrayNode& other) { CopyFrom(other); }
    ArrayNode(ArrayNode&& other) noexcept { Take(other); }
    ArrayNode& operator=(const ArrayNode& other)
    {
        if (this != &other) {
            ArrayNode copy(other);  // referenced before the old nodes are released
            Resize(0, false, true);
            Take(copy);
        }
        return *this;
    }
    ArrayNode& operator=(ArrayNode&& other) noexcept
    {
        if (this != &other) {
            Resize(0, false, true);
            Take(other);
        }
        return *this;
    }
    ~ArrayNode() { Resize(0, false, true); }

    // Sets the count to n, releasing the nodes beyond it; 0 frees the storage. init has no
    // effect: new slots are always null. Without exact the capacity grows to 4, or to a multiple
    // of 8 (of 1024 beyond 1023).
    void Resize(int n, bool init = false, bool exact = false)
    {
        // Answered here most often: a count that moves within the capacity (a block of the
        // first growth step is kept when trimmed), or an empty array emptied again.
        if (n > 0 && n >= count && n <= capacity) {
            if (exact && n != capacity) {
                if (!keepsBlock())
                    return ResizeStorage(n, exact);
                capacity = n;
            }
            count = n;
            return;
        }
        if (n <= 0 && !data)
            return;
        ResizeStorage(n, exact);
    }
    // Adds node (null allowed) at the end, taking a reference on it.
    void Append(P node);
    // Replaces slot i (below the count), referencing the new node before releasing the old one.
    void Set(int i, P node)
    {
        if (node)
            ArrayNodeRef<P>::Ref(node);
        P old = data[i];
        data[i] = node;
        if (old)
            ArrayNodeRef<P>::Unref(old);
    }

    // Read access through ArrayBase: operator[] (no bounds check), getData, getLength.

private:
    void ResizeStorage(int n, bool exact);
    // A block of the first growth step: the general allocator's smallest chunks hold it, so a
    // smaller block would free nothing.
    bool keepsBlock() const { return sizeof(P) * size_t(capacity) <= 4 * sizeof(void*); }
    void Reallocate(int n)
    {
        ArrayBase<P>::CheckCount(n);
        // A first block is only allocated: nothing is there to move.
        void* p = data ? std::realloc(static_cast<void*>(data), sizeof(P) * size_t(n))
                       : std::malloc(sizeof(P) * size_t(n));
        if (!p)
            throw std::bad_alloc();
        data = static_cast<P*>(p);
        for (int i = capacity; i < n; ++i)
            data[i] = nullptr;
        capacity = n;
    }
    void CopyFrom(const ArrayNode& other)
    {
        if (other.count > 0) {
            Reallocate(other.count);
            for (int i = 0; i < other.count; ++i)
                if ((data[i] = other.data[i]))
                    ArrayNodeRef<P>::Ref(data[i]);
        }
        count = other.count;
    }
    void Take(ArrayNode& other)
    {
        data = other.data;
        count = other.count;
        capacity = other.capacity;
        other.data = nullptr;
        other.count = other.capacity = 0;
    }
    // Empties slots [from, to) before releasing their nodes: a node's destruction may look at
    // this array again.
    void ReleaseRange(int from, int to)
    {
        for (int i = from; i < to; ++i) {
            P node = data[i];
            data[i] = nullptr;
            if (node)
                ArrayNodeRef<P>::Unref(node);
        }
    }
};

template <class P> void ArrayNode<P>::ResizeStorage(int n, bool exact)
{
    if (n <= 0) {
        P* block = data;
        const int n0 = count;
        data = nullptr;
        count = capacity = 0;
        for (int i = 0; i < n0; ++i)
            if (block[i])
                ArrayNodeRef<P>::Unref(block[i]);
        std::free(block);
        return;
    }
    if (n < count) {
        const int old = count;
        count = n;
        ReleaseRange(n, old);
    }
    int newCapacity;
    if (exact) {
        if (n == capacity) {
            count = n;
            return;
        }
        newCapacity = n;
    } else {
        if (capacity >= n) {
            count = n;
            return;
        }
        newCapacity = n <= 3 ? 4 : (n + 7) / 8 * 8;
        if (newCapacity > 1023)
            newCapacity = (newCapacity + 1023) / 1024 * 1024;
    }
    if (newCapacity < capacity) {
        const bool small = keepsBlock();
        capacity = newCapacity;  // the dropped slots are null already
        if (small) {
            count = n;
            return;
        }
    }
    Reallocate(newCapacity);
    count = n;
}

template <class P> void ArrayNode<P>::Append(P node)
{
    if (count == capacity) {
        const int n = count;
        Resize(ArrayBase<P>::GrownCapacity(n, 128), false, false);
        count = n;
    }
    Set(count, node);
    ++count;
}
