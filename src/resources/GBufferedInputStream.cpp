/*
 * Serves reads from a block of memory that is refilled from a source stream. GReadBuffer keeps the
 * bytes and the read position; GBufferedInputStream decides when to refill, when to bypass the
 * buffer and when to drop it. Read and ReadUnbuffered both run through ReadFromBuffer, which calls
 * the virtual FillBuffer, so a derived class can change where bytes come from. The source stands
 * ahead of the reader by the unread bytes, so whatever moves or replaces the source must also
 * empty the buffer.
 */
#include "resources/GBufferedInputStream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// ---- GReadBuffer

HRESULT GReadBuffer::Read(void* dst, ULONG count, ULONG* got)
{
    const HRESULT hr = Peek(dst, count, got);
    // The position moves by the count asked for, not by what Peek copied, so callers must ask for
    // at most Available() bytes.
    if (hr == S_OK && count > 0) {
        position += (int)count;
        if (count == 1)
            ++delivered;
    }
    return hr;
}

HRESULT GReadBuffer::Peek(void* dst, ULONG count, ULONG* got)
{
    if (got)
        *got = 0;
    if (!dst)
        return E_INVALIDARG;
    if (count == 0)
        return S_OK;
    if (!Memory())
        return E_UNEXPECTED;
    count = std::min(count, Available());  // never copy past the buffered bytes
    std::memcpy(dst, Memory() + position, count);
    if (got)
        *got = count;
    return S_OK;
}

void GReadBuffer::Allocate(ULONG capacity)
{
    Resize((int)capacity, false, true);
    Empty();
}

void GReadBuffer::Preload(const void* bytes, ULONG count)
{
    // Decided before Resize, because growing may move the storage and getData() would then no
    // longer equal bytes.
    const bool own = bytes == getData();
    if ((int)count > getCapacity())
        Resize((int)count, false, true);  // keeps the bytes when they are the buffer's own
    if (bytes && !own)
        std::memmove(getData(), bytes, count);
    Resize((int)count);
    position = 0;
}

// ---- GBufferedInputStream

GBufferedInputStream::GBufferedInputStream(IStream* source, ULONG capacity, ULONG preloadCount,
                                           const void* preload, IProgressObserver* observer)
    : source(source), observer(observer)
{
    // Allocate empties the buffer, so it has to come before Preload. A preload larger than the
    // capacity makes the buffer grow.
    buffer.Allocate(capacity);
    if (preloadCount)
        buffer.Preload(preload, preloadCount);
    if (source && observer) {
        STATSTG record;
        if (source->Stat(&record, STATFLAG_DEFAULT) == S_OK) {
            totalSize = record.cbSize.QuadPart;
            // The name is kept without a copy: this object now owns it and frees it in the
            // destructor.
            name = record.pwcsName;
            observer->OnProgress(0.0f, name ? name : "");
        }
    }
}

GBufferedInputStream::~GBufferedInputStream()
{
    std::free(name);
}

HRESULT GBufferedInputStream::QueryInterface(REFIID, void** object)
{
    if (object)
        *object = nullptr;
    return E_NOINTERFACE;
}

HRESULT GBufferedInputStream::FillBuffer(ULONG count)
{
    if (!source)
        return E_UNEXPECTED;
    // Whatever was still unread is lost here, so callers refill only after using up or handing out
    // the buffered bytes.
    buffer.position = 0;
    count = std::min(count, buffer.Capacity());
    ULONG got = 0;
    const HRESULT hr = buffer.Memory() ? source->Read(buffer.Memory(), count, &got) : E_UNEXPECTED;
    got = std::min(got, count);  // a misbehaving source never grows the buffer past its memory
    shortFill = got < count;
    // The size is set even when the read failed, so bytes that arrived along with a failure are
    // still in the buffer.
    buffer.SetSize((int)got);
    return hr;
}

HRESULT GBufferedInputStream::Read(void* dst, ULONG count, ULONG* got)
{
    if (observer) {
        // Limits reports to one per 257 counted bytes: the first comes at delivered = 257, the
        // next at 514. An unknown total size reports a fraction of 0.
        if ((uint32_t)buffer.delivered > lastReported + 256) {
            const float fraction = totalSize ? (float)buffer.delivered / (float)totalSize : 0.0f;
            observer->OnProgress(fraction, name ? name : "");
            lastReported = (uint32_t)buffer.delivered;
        }
        if (observer->IsAborted()) {
            if (got)
                *got = 0;
            return E_ABORT;
        }
    }
    return ReadFromBuffer(dst, count, got, false);
}

HRESULT GBufferedInputStream::ReadUnbuffered(void* dst, ULONG count, ULONG* got)
{
    return ReadFromBuffer(dst, count, got, true);
}

// Works in up to two steps. With a capacity of 100, 30 bytes buffered and 80 asked for, it hands
// out 30, refills and copies up to 50 more. With 200 asked for, the remaining 170 exceed the
// capacity and are read straight into dst.
HRESULT GBufferedInputStream::ReadFromBuffer(void* dst, ULONG count, ULONG* got, bool unbuffered)
{
    if (got)
        *got = 0;
    if (!dst)
        return E_INVALIDARG;
    const ULONG capacity = buffer.Capacity();
    if (buffer.UsedUp()) {
        const HRESULT hr = FillBuffer(unbuffered ? std::min(capacity, count) : capacity);
        if (FAILED(hr))
            return hr;
        if (buffer.Size() == 0)
            return hr;  // end of data
    }
    if (buffer.Available() >= count)
        return buffer.Read(dst, count, got);

    // Hand out what is buffered, then get the rest.
    const ULONG first = buffer.Available();
    buffer.Read(dst, first, nullptr);
    if (got)
        *got = first;
    char* rest = static_cast<char*>(dst) + first;
    const ULONG wanted = count - first;
    if (wanted > capacity) {
        ULONG direct = 0;
        const HRESULT hr = source ? source->Read(rest, wanted, &direct) : E_UNEXPECTED;
        if (got)
            *got = first + std::min(direct, wanted);
        // The source has moved past the buffered bytes. Emptying also resets the position, so
        // Unread cannot step back into bytes that no longer precede the reader.
        buffer.Empty();
        return hr;
    }
    const HRESULT hr = FillBuffer(unbuffered ? std::min(capacity, wanted) : capacity);
    // *got already holds the first part, so a caller that sees the failure still learns how many
    // bytes it received.
    if (FAILED(hr))
        return hr;
    ULONG second = 0;
    buffer.Read(rest, std::min(wanted, buffer.Available()), &second);
    if (got)
        *got = first + second;
    return S_OK;
}

HRESULT GBufferedInputStream::Peek(void* dst, ULONG count, ULONG* got)
{
    if (got)
        *got = 0;
    if (count > buffer.Capacity())
        return E_NOTIMPL;
    if (buffer.UsedUp()) {
        // Asks for just count bytes rather than a full buffer, so a peek reads the source no
        // further than it needs.
        const HRESULT hr = FillBuffer(count);
        if (FAILED(hr))
            return hr;
    }
    if (buffer.Available() < count)
        return E_NOTIMPL;
    return buffer.Peek(dst, count, got);
}

bool GBufferedInputStream::Unread(ULONG count)
{
    // The position counts the bytes consumed since the last fill, which is as far back as the
    // buffer can go.
    if ((ULONG)buffer.position < count)
        return false;
    buffer.position -= (int)count;
    // Larger reads were not counted in delivered, so the subtraction stops at 0: with delivered at
    // 1, Unread(3) leaves 0.
    buffer.delivered -= (int)std::min<ULONG>(count, (ULONG)std::max(buffer.delivered, 0));
    return true;
}

HRESULT GBufferedInputStream::Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition)
{
    if (!source)
        return E_UNEXPECTED;
    // The source stands ahead of the reader by the unread buffered bytes; a relative move is
    // meant from where the reader stands.
    if (origin == STREAM_SEEK_CUR)
        move.QuadPart -= (int64_t)buffer.Available();
    // Must follow the adjustment above, since emptying makes Available() 0. With the source at 100
    // and 30 bytes unread, the reader is at 70; a move of +10 becomes -20 and lands on 80.
    buffer.Empty();
    return source->Seek(move, origin, newPosition);
}

HRESULT GBufferedInputStream::Write(const void* data, ULONG count, ULONG* written)
{
    if (!source)
        return E_UNEXPECTED;
    buffer.Empty();
    return source->Write(data, count, written);
}

HRESULT GBufferedInputStream::Stat(STATSTG* record, DWORD flags)
{
    return source ? source->Stat(record, flags) : E_NOTIMPL;
}

HRESULT GBufferedInputStream::Close()
{
    return S_OK;
}

HRESULT GBufferedInputStream::Attach(IStream* newSource)
{
    source = newSource;
    buffer.Empty();
    shortFill = false;
    return S_OK;
}

const char* GBufferedInputStream::GetFailure() const
{
    // The cast gives null for a missing source or one of another type, which ends the walk down a
    // chain of nested streams.
    const auto* inner = dynamic_cast<const GBufferedInputStream*>(source.get());
    return inner ? inner->GetFailure() : "";
}
