#pragma once
// GCollisionResponse: what a face-level collision test of a shell reports back: the index of
// the face that the tested volume straddles.

#include <cstdint>

struct GCollisionResponse {
    int32_t faceIndex = -1;  // -1: none found
};
