/*
 * Answers whether a path exists by asking stat, either as a plain test that accepts regular files
 * alone, or as a fill of the caller's GFileInfo that accepts folders and devices too. A failure
 * leaves an error number and its text in the caller's variables; success leaves both untouched.
 */
#include "resources/GFileInfo.h"

#include "base/ReadableFile.h"
#include "resources/PathUtils.h"

#include <cerrno>

namespace {

Poco::Timestamp FromTimespec(const timespec& t)
{
    // Microseconds since the epoch, the rest cut off: 2 s and 1500 ns give 2000001.
    return Poco::Timestamp(Poco::Timestamp::TimeVal(t.tv_sec) * 1000000 + t.tv_nsec / 1000);
}

bool Fail(int number, uint32_t& error, GString& message)
{
    error = uint32_t(number);
    GetErrorMessage(number, message);
    return false;
}

}  // namespace

bool ExistsFile(const char* path, GFileInfo* info, uint32_t& error, GString& message)
{
    if (!path)
        return Fail(ENOENT, error, message);
    if (!info) {
        struct stat st;
        if (stat(path, &st) != 0)
            return Fail(errno, error, message);
        if (S_ISDIR(st.st_mode))
            return Fail(EISDIR, error, message);
        // A FIFO or device would block whoever opens it to read.
        if (!S_ISREG(st.st_mode)) {
            error = uint32_t(kNotRegularFileErrno);
            message = "not a regular file (a pipe, device or socket)";
            return false;
        }
        return true;
    }
    // Set before stat, so after a failure info names the new path but keeps its earlier times,
    // mode and size.
    static_cast<Poco::File&>(*info) = path;
    if (stat(path, &info->status) != 0)
        return Fail(errno, error, message);
    info->lastModified = FromTimespec(info->status.st_mtim);
    info->statusChanged = FromTimespec(info->status.st_ctim);
    info->lastAccess = FromTimespec(info->status.st_atim);
    info->mode = uint32_t(info->status.st_mode);
    info->size = int64_t(info->status.st_size);
    return true;
}
