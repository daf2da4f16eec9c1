#pragma once
// GioStringStream: an AStream that writes into memory, for text exports that answer a string
// (no file, no temporary name).

#include "base/AStream.h"
#include "base/GString.h"

class GioStringStream : public AStream {
public:
    GioStringStream();
    ~GioStringStream() override;

    // Everything written so far.
    GString getText();

private:
    char* buffer = nullptr;
    size_t size = 0;
};
