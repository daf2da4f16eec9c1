#pragma once
// The reference-counted stream family that every reader consumes.
//   GIStreamImpl   default bodies: every optional IStream operation answers E_NOTIMPL
//   GStream        reference counting, the base of all concrete streams
//   GInputStream   adds fread
//   WriteStreamToFile copies a whole stream into a new file

#include "resources/ComCompat.h"

#include <cstddef>

class GIStreamImpl : public IStream {
public:
    HRESULT Write(const void* buffer, ULONG count, ULONG* written) override;
    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override;
    HRESULT SetSize(ULARGE_INTEGER newSize) override;
    HRESULT CopyTo(IStream* target, ULARGE_INTEGER count, ULARGE_INTEGER* got,
                   ULARGE_INTEGER* written) override;
    HRESULT Commit(DWORD flags) override;
    HRESULT Revert() override;
    HRESULT LockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER count, DWORD lockType) override;
    HRESULT UnlockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER count, DWORD lockType) override;
    HRESULT Stat(STATSTG* record, DWORD flags) override;
    HRESULT Clone(IStream** copy) override;

protected:
    ~GIStreamImpl() = default;
};

// Streams start with count 0 and are deleted by the Release that brings the count to zero. A stream
// is used by one thread at a time, so the count is a plain integer.
class GStream : public GIStreamImpl {
public:
    GStream() = default;
    GStream(const GStream&) = delete;
    GStream& operator=(const GStream&) = delete;
    virtual ~GStream() = default;

    HRESULT QueryInterface(REFIID riid, void** object) override;  // E_NOINTERFACE
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT Read(void* buffer, ULONG count, ULONG* got) override;  // E_NOTIMPL

    int32_t GetRefCount() const { return refCount; }

private:
    int32_t refCount = 0;
};

class GInputStream : public GStream {
public:
    virtual size_t fread(void* buffer, size_t size, size_t count);  // answers 0
};

// Copies the stream into a new file at path. Answers S_OK once the whole stream was copied,
// E_POINTER for a null stream, E_FAIL when the file cannot be written, or the stream's failure.
HRESULT WriteStreamToFile(IStream* stream, const char* path);
