#pragma once
// FloatArrayAligned: a growable float buffer whose first element sits on a 16-byte boundary
// (buffers of the NURBS tessellation).

#include <cstdint>

class FloatArrayAligned {
public:
    FloatArrayAligned() = default;
    FloatArrayAligned(const FloatArrayAligned&) = delete;
    FloatArrayAligned& operator=(const FloatArrayAligned&) = delete;
    ~FloatArrayAligned();

    // Sets the count to n. The capacity grows to the first multiple of 8 at or above n
    // (1032 in place of 1024); with exact it is also recomputed when n would fit.
    void Resize(int n, bool exact);

    int getLength() const { return count; }
    int getCapacity() const { return capacity; }
    float* getData() { return aligned; }
    const float* getData() const { return aligned; }
    float& operator[](int i) { return aligned[i]; }
    float operator[](int i) const { return aligned[i]; }

private:
    void* raw = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
    float* aligned = nullptr;
};
