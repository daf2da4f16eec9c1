#pragma once
// An image record owned by the test: zeroed when made, its pixels freed when it goes.

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "media/image/ImageRecord.h"

struct Record : image_ {
    Record() { image_zero(this); }
    ~Record() { image_free_all(this); }
    Record(const Record&) = delete;
    Record& operator=(const Record&) = delete;
    std::vector<uint8_t> Bytes() const { return std::vector<uint8_t>(pixels, pixels + byteSize); }
    void Fill(std::initializer_list<uint8_t> values)
    {
        std::copy(values.begin(), values.end(), pixels);
    }
};
