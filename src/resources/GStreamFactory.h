#pragma once
// Turns a local file or an open stream into the one buffered stream a reader consumes: sniffs the
// first bytes for the file format, puts the gzip decoder in between when the data is gzip, and
// replays the sniffed bytes so that the reader starts at the first byte.

#include "base/Ref.h"
#include "resources/GBufferedInputStream.h"
#include "resources/GFileFormat.h"

class GStreamFactory {
public:
    // Stream flags.
    enum : uint32_t {
        localFile = 0x02,  // a local file was opened
        network = 0x04,    // the source is a network stream (set by the caller)
        gzip = 0x08,       // the data is gzip and a decoder was inserted
    };
    // Buffer sizes.
    enum : ULONG { rawCapacity = 32768, fileTopCapacity = 8192, streamTopCapacity = 4096 };
    enum : ULONG { sniffSize = 8, xmlSniffSize = 512 };

    // Opens path read-only. On success out holds the stream and format the sniffed format.
    // A failed open answers its code (errno in the low 16 bits) with out empty; a corrupt gzip
    // header answers E_FAIL with the stream built.
    static HRESULT CreateFileInputStream(const char* path, IProgressObserver* observer,
                                         Ref<GBufferedInputStream>& out, uint32_t& flags,
                                         GFileFormat& format);

    // The same over an open stream. format carries the format the caller knows (0: unknown) and
    // receives the final one.
    static HRESULT CreateInputStream(IStream* source, IProgressObserver* observer,
                                     Ref<GBufferedInputStream>& out, uint32_t& flags,
                                     GFileFormat& format);
};
