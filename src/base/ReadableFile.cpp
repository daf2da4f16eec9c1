/*
 * Opens regular files only and bounds reading to the size seen at the open. OpenReadableFile
 * serves both the stdio form and ReadWholeFile, and it checks the descriptor, not the name, so the
 * file checked is the file read. A reader asks Allowed before each read and reports an early end
 * to EndedAt; either can lead to the one warning about a changed size.
 */
#include "base/ReadableFile.h"

#include "base/GReporter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::atomic<void (*)(const char* path)> readableFileOpenedHook {nullptr};

int OpenReadableFile(const char* path)
{
    if (!path) {
        errno = ENOENT;
        return -1;
    }
    // O_NONBLOCK: opening a FIFO without a writer would wait; fstat then says what it is.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat status;
    const bool known = ::fstat(fd, &status) == 0;
    if (!known || !S_ISREG(status.st_mode)) {
        // Saved first, because close may overwrite errno.
        const int error = known ? kNotRegularFileErrno : errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    // The flag was needed for the open alone; readers expect blocking reads.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (auto* hook = readableFileOpenedHook.load())
        hook(path);
    return fd;
}

std::FILE* FopenReadableFile(const char* path)
{
    const int fd = OpenReadableFile(path);
    if (fd < 0)
        return nullptr;
    std::FILE* file = ::fdopen(fd, "rb");
    // On success the stream owns fd and fclose closes it; on failure it must be closed here.
    if (!file) {
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return file;
}

bool IsSpecialFile(const char* path)
{
    struct stat status;
    return path && ::stat(path, &status) == 0 && !S_ISREG(status.st_mode) &&
        !S_ISDIR(status.st_mode);
}

OpenFileBound::OpenFileBound(int fd, const char* path) : fd(fd), path(path ? path : "")
{
    struct stat status;
    sizeAtOpen = fd >= 0 && ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)
        ? int64_t(status.st_size)
        : -1;
}

size_t OpenFileBound::Allowed(int64_t position, size_t count)
{
    if (sizeAtOpen < 0)
        return count;  // not a regular file: nothing to bound
    const int64_t left = position < sizeAtOpen ? sizeAtOpen - position : 0;
    // A request that just reaches the bound also checks for a change: with 40 bytes left, 30
    // returns at once, 40 looks at the file first.
    if (int64_t(count) < left)
        return count;
    SayChange();
    return size_t(left);
}

void OpenFileBound::EndedAt(int64_t position)
{
    if (sizeAtOpen >= 0 && position < sizeAtOpen)
        SayChange();
}

void OpenFileBound::SayChange()
{
    struct stat status;
    // Only a differing size counts as a change, and the flag is set only then, so later calls keep
    // looking.
    if (changeSaid || ::fstat(fd, &status) != 0 || int64_t(status.st_size) == sizeAtOpen)
        return;
    changeSaid = true;
    if (GReporter::current)
        GReporter::current->Warning("%s changed while it was read (%lld bytes when opened, %lld "
                                    "now): read as it was when opened",
                                    path.c_str(), (long long)sizeAtOpen, (long long)status.st_size);
}

bool ReadWholeFile(const char* path, std::string& out)
{
    out.clear();
    const int fd = OpenReadableFile(path);
    if (fd < 0)
        return false;
    OpenFileBound bound(fd, path);
    char buffer[65536];
    bool ok = true;
    for (;;) {
        // A file that was empty when opened gives 0 at once: out stays empty and the result is
        // true.
        const size_t want = bound.Allowed(int64_t(out.size()), sizeof buffer);
        if (want == 0)
            break;
        const ssize_t got = ::read(fd, buffer, want);
        // A signal interrupted the read before any byte came; try again.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            // Zero is the end of the file. After an error, out keeps the bytes read so far.
            ok = got == 0;
            if (ok)
                bound.EndedAt(int64_t(out.size()));
            break;
        }
        out.append(buffer, size_t(got));
    }
    const int error = errno;
    ::close(fd);
    errno = error;
    return ok;
}
