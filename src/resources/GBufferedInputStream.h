#pragma once
// The buffered input stream that every reader holds: a read buffer over a source stream, with
// preloaded bytes (replayed sniffs), peeking and a progress hook.
//   GReadBuffer            the buffer: bytes, read position, single-byte delivery counter
//   GBufferedInputStream   buffering over another IStream

#include "base/Array.h"
#include "base/Ref.h"
#include "resources/GStream.h"
#include "resources/IProgressObserver.h"

#include <algorithm>

// The bytes are the array's elements: its count is the number of bytes in the buffer, its
// capacity the memory allocated.
class GReadBuffer : private Array<unsigned char> {
public:
    virtual ~GReadBuffer() = default;

    // Copy count bytes from the read position; the caller has made sure that many are buffered.
    // Read advances the position (and the delivery counter for single bytes), Peek does not.
    virtual HRESULT Read(void* buffer, ULONG count, ULONG* got);
    virtual HRESULT Peek(void* buffer, ULONG count, ULONG* got);

    void Allocate(ULONG capacity);
    // Makes count bytes the buffer's content from position 0 (grows the storage when needed).
    void Preload(const void* bytes, ULONG count);
    void Empty()
    {
        position = 0;
        SetSize(0);
    }

    unsigned char* Memory() { return getData(); }
    ULONG Capacity() const { return (ULONG)getCapacity(); }
    int Size() const { return getLength(); }
    void SetSize(int n) { Resize(std::min(n, getCapacity())); }
    ULONG Available() const { return (ULONG)(getLength() - position); }
    bool UsedUp() const { return position >= getLength(); }

    int position = 0;   // index of the next byte to hand out
    int delivered = 0;  // counts single-byte reads, for progress reports
};

class GBufferedInputStream : public GInputStream {
public:
    // References source and observer (either may be null). A non-zero preload count makes those
    // bytes the first ones read. With a source and an observer, the source's size and name are
    // taken from its Stat and OnProgress(0, name) is called.
    GBufferedInputStream(IStream* source, ULONG capacity, ULONG preloadCount = 0,
                         const void* preload = nullptr, IProgressObserver* observer = nullptr);
    ~GBufferedInputStream() override;

    HRESULT QueryInterface(REFIID riid, void** object) override;
    HRESULT Read(void* buffer, ULONG count, ULONG* got) override;
    HRESULT Write(const void* buffer, ULONG count, ULONG* written) override;
    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override;
    HRESULT Stat(STATSTG* record, DWORD flags) override;

    virtual HRESULT Close();
    // Discards the buffered bytes and reads up to count (at most the capacity) from the source.
    virtual HRESULT FillBuffer(ULONG count);
    virtual HRESULT Attach(IStream* source);
    // Like Read, but never reads the source ahead of what the caller wants.
    virtual HRESULT ReadUnbuffered(void* buffer, ULONG count, ULONG* got);
    // Copies the next count bytes without consuming them. E_NOTIMPL when fewer are buffered: a
    // peek never spans a refill.
    virtual HRESULT Peek(void* buffer, ULONG count, ULONG* got);

    IStream* GetSource() const { return source; }
    ULONG GetBufferedCount() const { return buffer.Available(); }  // bytes read ahead
    // Steps the read position back over bytes just read, when they are all still buffered.
    bool Unread(ULONG count);
    // What made a read fail (or will, once the bytes before the failure are read), in words;
    // empty when the stream knows no more than its result. A buffering stream answers for the
    // stream it buffers.
    virtual const char* GetFailure() const;

protected:
    HRESULT ReadFromBuffer(void* buffer, ULONG count, ULONG* got, bool unbuffered);

    Ref<IStream> source;
    GReadBuffer buffer;
    bool shortFill = false;
    uint32_t lastReported = 0;
    uint64_t totalSize = 0;
    char* name = nullptr;
    Ref<IProgressObserver> observer;
};
