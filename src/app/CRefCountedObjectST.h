#pragma once
// CRefCountedObjectST: a reference count for objects used on the GUI thread only (cursors, the
// player control, sound players). The count starts at 0; the holder that drops the last
// reference deletes the object.

#include <cstdint>

class CRefCountedObjectST {
public:
    CRefCountedObjectST() = default;
    CRefCountedObjectST(const CRefCountedObjectST&) = delete;
    CRefCountedObjectST& operator=(const CRefCountedObjectST&) = delete;
    virtual ~CRefCountedObjectST() = default;

    void AddRef() { ++mnRefCount; }
    // The remaining count; the object is gone when it answers 0.
    int Release()
    {
        const int32_t left = --mnRefCount;
        if (left <= 0)
            delete this;
        return left;
    }
    int GetNumRefs() const { return mnRefCount; }

private:
    int32_t mnRefCount = 0;
};
