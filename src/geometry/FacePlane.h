#pragma once
// FacePlane: the plane offset of one face and the two coordinates left when
// the face is projected along its dominant normal axis.

#include <cstdint>

struct FacePlane {
    float d = 0;        // n·x + d = 0 for points of the face's plane, n the unit face normal
    uint32_t axes = 0;  // bits 0-1: first kept coordinate, bits 2-3: second (0 x, 1 y, 2 z)

    int FirstAxis() const { return int(axes & 3); }
    int SecondAxis() const { return int((axes >> 2) & 3); }
    static uint32_t Axes(int first, int second)
    {
        return uint32_t(first) | (uint32_t(second) << 2);
    }
};
