#pragma once
// GCharInputStream: the character source of the classic text lexer over a buffered byte stream.
//
// A plain record owned by the caller, who also holds the stream reference and closes it after
// parsing. Bytes are taken from the stream in blocks into a read-ahead window, so that the lexer
// can hand out one character at a time without a call per byte, and step back inside the window
// when it puts back a character it has just read. A failed read ends the input and keeps its
// status for the caller to report.

#include <cstddef>
#include <cstdint>
#include <functional>

class GBufferedInputStream;
class IStream;

class GCharInputStream {
public:
    explicit GCharInputStream(GBufferedInputStream* stream = nullptr);
    ~GCharInputStream();

    // The next byte; false at the end of input (or after a failed read).
    bool readByte(unsigned char& b)
    {
        if (next == limit && !refill())
            return false;
        b = *next++;
        return true;
    }
    // Steps back over the byte just read when it is still in the window.
    bool unreadByte()
    {
        if (next == window)
            return false;
        --next;
        return true;
    }
    // Exactly n raw bytes (the window's first, then the stream's); a short or failed read ends
    // the input.
    bool readRaw(void* dst, size_t n);

    GBufferedInputStream* stream;  // not owned
    bool end;                      // no stream, or a read failed or found no more bytes
    int32_t status = 0;            // the negative status of the failed read, 0 while none
    // Called once, as soon as the stream is known to have failed (also when bytes that came
    // before the failure are still to be read), with the stream's words for it ("" if none).
    std::function<void(const char* failure)> onFailure;
    bool failureSaid = false;  // onFailure has been called

    GCharInputStream(const GCharInputStream&) = delete;
    GCharInputStream& operator=(const GCharInputStream&) = delete;

private:
    friend class SnTextParser;  // the lexer's fast path reads the window in place

    IStream* source() const;
    bool refill();
    bool fail(int32_t readStatus);
    // After a read: a failure the stream answered, or one it found while handing out the bytes
    // before it, becomes pending and is said.
    void notePending(int32_t hr);

    // The window holds one byte more than it reads: a zero after its last byte read, so that the
    // lexer's scans in place stop there without testing for the end at every byte.
    enum { windowSize = 64 * 1024 };
    void setLimit(unsigned char* end)
    {
        *end = 0;
        limit = end;
    }
    int32_t pendingStatus = 0;  // a failure that came with the last bytes of a read
    unsigned char* window;
    const unsigned char* next;
    const unsigned char* limit;
};
