/*
 * Serves reads from a fixed block of memory through one cursor, which Read and Seek move and both
 * keep between 0 and size, so that the bytes left never wrap below zero.
 */
#include "player/GStreamOnByteArray.h"

#include <algorithm>
#include <cstring>

GStreamOnByteArray::GStreamOnByteArray(const void* bytes, size_t length)
    : data(static_cast<const unsigned char*>(bytes)),
      // The position is 32-bit; longer memory is read up to 4 GiB.
      size(static_cast<uint32_t>(std::min<size_t>(length, UINT32_MAX)))
{
    AddRef();
}

HRESULT GStreamOnByteArray::Read(void* buffer, ULONG count, ULONG* got)
{
    if (!buffer)
        return E_INVALIDARG;
    if (count == 0)
        return S_OK;
    if (!data)
        return E_UNEXPECTED;
    // A read past the end is cut short and still succeeds: with size 10, position 8 and count 5 it
    // copies 2 bytes, and the next copies 0. Only the count in got tells the caller of the end.
    const uint32_t n = std::min<uint32_t>(count, size - position);
    std::memcpy(buffer, data + position, n);
    position += n;
    if (got)
        *got = n;
    return S_OK;
}

HRESULT GStreamOnByteArray::Write(const void*, ULONG, ULONG*)
{
    return E_UNEXPECTED;
}

HRESULT GStreamOnByteArray::Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition)
{
    int64_t base;
    switch (origin) {
    case 0:
        base = 0;
        break;
    case 1:
        base = position;
        break;
    case 2:
        base = size;
        break;
    default:
        return E_INVALIDARG;
    }
    const int64_t target = base + move.QuadPart;
    // A target equal to size is allowed; a refused one leaves position as it was.
    if (target < 0 || target > static_cast<int64_t>(size)) {
        if (newPosition)
            newPosition->QuadPart = ~0ULL;
        return E_FAIL;
    }
    position = static_cast<uint32_t>(target);
    if (newPosition)
        newPosition->QuadPart = position;
    return S_OK;
}

HRESULT GStreamOnByteArray::Stat(STATSTG* record, DWORD)
{
    if (!record)
        return E_INVALIDARG;
    // Zeroing leaves the name pointer null, whatever the flags ask.
    std::memset(record, 0, sizeof *record);
    record->cbSize.QuadPart = size;
    return S_OK;
}
