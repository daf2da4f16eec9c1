#pragma once
// GStreamOnByteArray: a read-only stream over bytes in memory, so that text held in memory (such
// as a gzip-compressed string) can go through the stream-based scene reader. The bytes are not
// owned and must outlive the stream. It is made on the caller's stack holding one reference of
// its own, so the stream layer's releases never delete it.

#include <cstddef>
#include <cstdint>

#include "resources/GStream.h"

class GStreamOnByteArray : public GStream {
public:
    GStreamOnByteArray(const void* data, size_t size);

    HRESULT Read(void* buffer, ULONG count, ULONG* got) override;
    HRESULT Write(const void* buffer, ULONG count, ULONG* written) override;  // E_UNEXPECTED
    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override;
    HRESULT Stat(STATSTG* record, DWORD flags) override;

private:
    const unsigned char* data;
    uint32_t position = 0;
    uint32_t size;
};
