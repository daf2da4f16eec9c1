/*
 * Wraps one POSIX descriptor as a stream, opened either for reading or for writing. The
 * constructor opens it and, for reading, attaches a bound made from the open file. Read asks that
 * bound how much it may take at the current position, and Stat prefers the bound's size to the
 * file's present one. Read and Seek keep the position in step with the descriptor. Failed system
 * calls come back as HRESULT codes.
 */
#include "resources/GFileStream.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/ReadableFile.h"

GFileStream::GFileStream(const char* path, int readOnly, int truncate, IProgressObserver* observer,
                         HRESULT* result)
    : observer(observer)
{
    // Only a regular file is read: a FIFO or device named by a world would block its reader.
    if (readOnly)
        fd = OpenReadableFile(path);
    else
        fd = path ? ::open(path, O_CLOEXEC | O_WRONLY | O_CREAT | (truncate ? O_TRUNC : 0), 0640)
                  : -1;
    // Taken before the bound is built, since later calls may overwrite errno. A null path has no
    // error of its own to report, so it answers ENOENT.
    const int err = path ? errno : ENOENT;
    if (readOnly && fd >= 0)
        bound.reset(new OpenFileBound(fd, path));
    if (result)
        *result = fd >= 0 ? S_OK : HRESULT_FROM_ERRNO(err);
}

GFileStream::~GFileStream()
{
    if (fd != -1)
        ::close(fd);
}

HRESULT GFileStream::Read(void* buffer, ULONG count, ULONG* got)
{
    if (bound)
        count = ULONG(bound->Allowed(position, count));
    // A count cut to zero skips the system call and answers S_OK with zero bytes, so callers tell
    // the end from got, not from the result.
    const ssize_t n = count > 0 ? ::read(fd, buffer, count) : 0;
    if (n < 0) {
        const int err = errno;
        if (got)
            *got = 0;
        return HRESULT_FROM_ERRNO(err);
    }
    // Here the bound still allowed bytes but the file had none left, so the bound is told where it
    // ended.
    if (n == 0 && count > 0 && bound)
        bound->EndedAt(position);
    bytesRead += (uint32_t)n;
    position += n;
    if (got)
        *got = (ULONG)n;
    return S_OK;
}

HRESULT GFileStream::Write(const void* buffer, ULONG count, ULONG* written)
{
    const ssize_t n = ::write(fd, buffer, count);
    if (n < 0) {
        const int err = errno;
        if (written)
            *written = 0;
        return HRESULT_FROM_ERRNO(err);
    }
    if (written)
        *written = (ULONG)n;
    // A short write is also S_OK; only written shows how many bytes went out.
    return S_OK;
}

HRESULT GFileStream::Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition)
{
    int whence;
    switch (origin) {
    case STREAM_SEEK_SET:
        whence = SEEK_SET;
        break;
    case STREAM_SEEK_CUR:
        whence = SEEK_CUR;
        break;
    case STREAM_SEEK_END:
        whence = SEEK_END;
        break;
    default:
        return E_INVALIDARG;
    }
    // The full signed 64-bit distance: negative moves and files beyond 4 GB seek correctly.
    const off_t position = ::lseek(fd, (off_t)move.QuadPart, whence);
    if (position < 0)
        return E_FAIL;
    // Read measures its allowance from this value, so it must follow the descriptor after each
    // seek.
    this->position = position;
    if (newPosition)
        newPosition->QuadPart = (uint64_t)position;
    return S_OK;
}

HRESULT GFileStream::Stat(STATSTG* record, DWORD)
{
    if (!record)
        return E_INVALIDARG;
    std::memset(record, 0, sizeof *record);
    record->type = STGTY_STREAM;
    struct stat status;
    if (::fstat(fd, &status) != 0)
        return E_FAIL;
    // A stream read no further than its size at open answers that size.
    const int64_t size = bound && bound->SizeAtOpen() >= 0 ? bound->SizeAtOpen() : status.st_size;
    record->cbSize.QuadPart = (uint64_t)size;
    return S_OK;
}

HRESULT GFileStream::SetProgressObserver(IProgressObserver* newObserver)
{
    observer = newObserver;
    return S_OK;
}
