/*
 * Serves bytes from a window refilled in blocks, while raw reads go past it straight into the
 * caller's buffer. A failure that arrives together with bytes stays pending until the next read
 * from the stream is due, which then ends the input and sets status.
 */
#include "scenegraph/GCharInputStream.h"

#include <cstring>

#include "resources/GBufferedInputStream.h"

// Reads go through the stream interface: Read is virtual there, and this library then needs
// nothing of the buffered stream's class but its conversion to the interface.
IStream* GCharInputStream::source() const
{
    return stream;
}

GCharInputStream::GCharInputStream(GBufferedInputStream* stream)
    : stream(stream), end(stream == nullptr), window(new unsigned char[windowSize + 1]),
      next(window), limit(window)
{
    // Scans in place stop at this zero even before the first read.
    window[0] = 0;
}

GCharInputStream::~GCharInputStream()
{
    delete[] window;
}

bool GCharInputStream::fail(int32_t readStatus)
{
    end = true;
    if (readStatus < 0) {
        status = readStatus;
        notePending(readStatus);
    }
    // Emptying the window sends a later readByte to refill, which fails again, and leaves
    // unreadByte nothing to step back over.
    next = window;
    setLimit(window);
    return false;
}

void GCharInputStream::notePending(int32_t hr)
{
    const char* failure = stream ? stream->GetFailure() : "";
    if (SUCCEEDED(hr) && !*failure)
        return;
    // The first failure is kept; a stream that has failure words but answers success counts as
    // E_FAIL.
    if (pendingStatus == 0)
        pendingStatus = FAILED(hr) ? hr : E_FAIL;
    if (!failureSaid && onFailure) {
        failureSaid = true;
        onFailure(failure);
    }
}

bool GCharInputStream::refill()
{
    if (end || !stream || pendingStatus < 0)
        return fail(pendingStatus);
    ULONG got = 0;
    const HRESULT hr = source()->Read(window, windowSize, &got);
    if (got == 0)
        return fail(FAILED(hr) ? (int32_t)hr : 0);
    notePending(hr);  // the bytes that came first are still read
    next = window;
    setLimit(window + (got < (ULONG)windowSize ? got : (ULONG)windowSize));
    return true;
}

bool GCharInputStream::readRaw(void* dst, size_t n)
{
    unsigned char* out = static_cast<unsigned char*>(dst);
    const size_t buffered = (size_t)(limit - next);
    const size_t first = n < buffered ? n : buffered;
    std::memcpy(out, next, first);
    next += first;
    out += first;
    n -= first;
    if (n > 0) {
        next = window;  // bytes past the window cannot be stepped back over
        setLimit(window);
    }
    while (n > 0) {
        if (end || !stream || pendingStatus < 0)
            return fail(pendingStatus);
        // A request is capped at 1 GiB so that it fits a ULONG; the loop asks again for the rest,
        // as it does after a short read.
        const ULONG ask = n > 0x40000000 ? 0x40000000 : (ULONG)n;
        ULONG got = 0;
        const HRESULT hr = source()->Read(out, ask, &got);
        if (got == 0)
            return fail(FAILED(hr) ? (int32_t)hr : 0);
        notePending(hr);
        // Keeps n, which is unsigned, from wrapping below zero.
        if (got > ask)
            got = ask;
        out += got;
        n -= got;
    }
    return true;
}
