#pragma once
// The Windows rectangle and point shapes that the player's host calls use, with their field
// order and 32-bit members.

#include <cstdint>

struct tagRECT {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

struct tagPOINT {
    int32_t x = 0;
    int32_t y = 0;
};
