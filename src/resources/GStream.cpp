/*
 * Supplies the fallback behaviour of the stream classes and a loop that drains a stream into a
 * file. GStream deletes itself through its own count, so a counted stream must live on the heap.
 * WriteStreamToFile needs just Stat and Read from its source and leaves the reference count alone.
 */
#include "resources/GStream.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

HRESULT GIStreamImpl::Write(const void*, ULONG, ULONG*)
{
    return E_NOTIMPL;
}
HRESULT GIStreamImpl::Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*)
{
    return E_NOTIMPL;
}
HRESULT GIStreamImpl::SetSize(ULARGE_INTEGER)
{
    return E_NOTIMPL;
}
HRESULT GIStreamImpl::CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*)
{
    return E_NOTIMPL;
}
HRESULT GIStreamImpl::Commit(DWORD)
{
    return E_NOTIMPL;
}
HRESULT GIStreamImpl::Revert()
{
    return E_NOTIMPL;
}
HRESULT GIStreamImpl::LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD)
{
    return E_NOTIMPL;
}
HRESULT GIStreamImpl::UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD)
{
    return E_NOTIMPL;
}
HRESULT GIStreamImpl::Stat(STATSTG*, DWORD)
{
    return E_NOTIMPL;
}
HRESULT GIStreamImpl::Clone(IStream**)
{
    return E_NOTIMPL;
}

HRESULT GStream::QueryInterface(REFIID, void**)
{
    return E_NOINTERFACE;
}

ULONG GStream::AddRef()
{
    return (ULONG)++refCount;
}

ULONG GStream::Release()
{
    // Copied to a local because refCount is gone after the delete; a Release at count 0 gives -1
    // and deletes too.
    const int32_t count = --refCount;
    if (count <= 0)
        delete this;
    return (ULONG)count;
}

HRESULT GStream::Read(void*, ULONG, ULONG*)
{
    return E_NOTIMPL;
}

size_t GInputStream::fread(void*, size_t, size_t)
{
    return 0;
}

HRESULT WriteStreamToFile(IStream* stream, const char* path)
{
    if (!stream)
        return E_POINTER;
    // "wb" empties an existing file at once, so a later failure leaves it partial.
    FILE* file = path ? std::fopen(path, "wb") : nullptr;
    if (!file)
        return E_FAIL;

    STATSTG record;
    // The status is tested first: when Stat answers E_NOTIMPL, record is still uninitialised.
    if (stream->Stat(&record, STATFLAG_NONAME) == S_OK && record.pwcsName)
        std::free(record.pwcsName);

    const ULONG pieceSize = 16384;
    std::unique_ptr<char[]> piece(new (std::nothrow) char[pieceSize]);
    if (!piece) {
        std::fclose(file);
        return E_OUTOFMEMORY;
    }
    HRESULT hr = S_OK;
    for (;;) {
        ULONG got = 0;
        hr = stream->Read(piece.get(), pieceSize, &got);
        if (FAILED(hr))
            break;
        if (got > 0 && std::fwrite(piece.get(), 1, got, file) != got) {
            hr = E_FAIL;
            break;
        }
        // Tested after the write, so bytes arriving with S_FALSE are kept. With full reads, 40000
        // bytes come as 16384, 16384, 7232, then 0 ends the loop.
        if (hr != S_OK || got == 0)
            break;
    }
    if (std::fclose(file) != 0 && hr == S_OK)
        hr = E_FAIL;  // a failed flush is a short write
    return hr;
}
