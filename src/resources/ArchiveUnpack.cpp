#include "resources/ArchiveUnpack.h"

#include "base/GReporter.h"
#include "base/ReadableFile.h"
#include "resources/PathUtils.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>

int64_t Unzip_maxTotalSize = int64_t(1) << 30;
int32_t Unzip_maxEntries = 10000;

namespace {

const int zipPieceSize = 8192;
const int gzPieceSize = 16384;

// The report flag of the unpack running on this thread, for the helpers that take none.
thread_local int unpackReport = 1;

template <class... Args> void Report(int report, const char* format, Args... args)
{
    if (report && GReporter::current)
        GReporter::current->Error(format, args...);
}

// An entry left out for its size: the rest of the archive, its world most of all, still counts.
void ReportRefused(const std::string& name)
{
    if (unpackReport && GReporter::current)
        GReporter::current->Warning(
            "unzip: entry %s exceeds the size limit of the archive, not unpacked", name.c_str());
}

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

// An entry may only name something below the destination folder.
bool IsSafeEntryName(const std::string& name)
{
    if (name.empty() || IsSeparator(name[0]))
        return false;
    if (name.size() >= 2 && name[1] == ':')  // a drive letter
        return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = start;
        while (end < name.size() && !IsSeparator(name[end]))
            ++end;
        if (name.compare(start, end - start, "..") == 0 && end - start == 2)
            return false;
        start = end + 1;
    }
    return true;
}

// Creates (or replaces) a regular file; a symbolic link in its place is not followed.
FILE* CreateOutput(const std::string& path)
{
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return nullptr;
    FILE* file = ::fdopen(fd, "wb");
    if (!file)
        ::close(fd);
    return file;
}

// An entry stored as a symbolic link (made on a Unix system with the link type in its mode): its
// data is the link's target, not a file of the archive.
bool IsLinkEntry(const unz_file_info& info)
{
    const unsigned madeOn = unsigned(info.version >> 8);
    return madeOn == 3 && ((info.external_fa >> 16) & S_IFMT) == S_IFLNK;
}

// The current entry's name, for messages.
std::string CurrentName(unzFile archive)
{
    char name[512] = "";
    unz_file_info info;
    unzGetCurrentFileInfo(archive, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0);
    name[sizeof name - 1] = 0;
    return name;
}

bool IsEnterableFolder(const char* path)
{
    struct stat status;
    return path && ::stat(path, &status) == 0 && S_ISDIR(status.st_mode) &&
        ::access(path, X_OK) == 0;
}

// Says which check an entry failed; the size limit reports itself where it is met.
void ReportDamage(int report, unzFile archive, const char* path, int result)
{
    if (result == UNZ_INTERNALERROR)
        return;
    const std::string name = CurrentName(archive);
    const char* what = result == UNZ_CRCERROR ? "fails its CRC check"
        : result == UNZ_ERRNO                 ? "cannot be written"
                                              : "is damaged or cut short";
    Report(report, "unzip: damaged archive %s: entry %s %s\n", path, name.c_str(), what);
}

// minizip reads an archive through these functions over a descriptor opened once: the archive
// is never opened again by name, where another file (a FIFO, whose open waits for good) could
// have taken its place. Reads go no further than the size at open.
struct DescriptorArchive {
    int fd;
    int64_t size;
};

struct DescriptorStream {
    int fd;
    int64_t size;
    int64_t position = 0;
    int error = 0;
};

voidpf ZCALLBACK OpenDescriptor(voidpf, const void* archive, int mode)
{
    const auto* source = static_cast<const DescriptorArchive*>(archive);
    if (!source || (mode & ZLIB_FILEFUNC_MODE_WRITE))
        return nullptr;
    return new (std::nothrow) DescriptorStream {source->fd, source->size};
}

uLong ZCALLBACK ReadDescriptor(voidpf, voidpf streamIn, void* buffer, uLong size)
{
    auto* stream = static_cast<DescriptorStream*>(streamIn);
    uLong done = 0;
    while (done < size && stream->position < stream->size) {
        const size_t want =
            size_t(std::min<int64_t>(int64_t(size - done), stream->size - stream->position));
        const ssize_t got =
            ::pread(stream->fd, static_cast<char*>(buffer) + done, want, off_t(stream->position));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            stream->error = errno;
        if (got <= 0)
            break;
        done += uLong(got);
        stream->position += got;
    }
    return done;
}

uLong ZCALLBACK WriteDescriptor(voidpf, voidpf, const void*, uLong)
{
    return 0;
}

ZPOS64_T ZCALLBACK TellDescriptor(voidpf, voidpf stream)
{
    return ZPOS64_T(static_cast<DescriptorStream*>(stream)->position);
}

long ZCALLBACK SeekDescriptor(voidpf, voidpf streamIn, ZPOS64_T offset, int origin)
{
    auto* stream = static_cast<DescriptorStream*>(streamIn);
    int64_t base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        base = stream->position;
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        base = stream->size;
    else if (origin != ZLIB_FILEFUNC_SEEK_SET)
        return -1;
    const int64_t target = base + int64_t(offset);
    if (target < 0 || target > stream->size)
        return -1;
    stream->position = target;
    return 0;
}

int ZCALLBACK CloseDescriptor(voidpf, voidpf stream)
{
    delete static_cast<DescriptorStream*>(stream);
    return 0;
}

int ZCALLBACK DescriptorError(voidpf, voidpf stream)
{
    return static_cast<DescriptorStream*>(stream)->error;
}

// Opens the zip archive open at fd; null when it is not one.
unzFile OpenArchive(int fd, DescriptorArchive& source)
{
    source = {-1, 0};
    struct stat status;
    if (fd < 0 || ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return nullptr;
    source = {fd, int64_t(status.st_size)};
    zlib_filefunc64_def functions = {};
    functions.zopen64_file = OpenDescriptor;
    functions.zread_file = ReadDescriptor;
    functions.zwrite_file = WriteDescriptor;
    functions.ztell64_file = TellDescriptor;
    functions.zseek64_file = SeekDescriptor;
    functions.zclose_file = CloseDescriptor;
    functions.zerror_file = DescriptorError;
    return unzOpen2_64(&source, &functions);
}

// Closes a descriptor when it goes.
struct DescriptorCloser {
    int fd;
    ~DescriptorCloser()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

}  // namespace

int makedir(const char* path)
{
    if (!path || !*path)
        return 0;
    std::string copy = path;
    if (copy.size() > 1 && copy.back() == '/')
        copy.pop_back();
    if (::mkdir(copy.c_str(), 0755) == 0)
        return 1;
    for (size_t i = 1; i <= copy.size(); ++i) {
        if (i < copy.size() && !IsSeparator(copy[i]))
            continue;
        const std::string prefix = copy.substr(0, i);
        if (::mkdir(prefix.c_str(), 0755) != 0 && errno == ENOENT)
            return 0;
    }
    return 1;
}

int zip_extract_currentfile(unzFile archive, const char* destination, int64_t* budget)
{
    // The name may be of any length: ask for its size first, then read it whole.
    unz_file_info info;
    int result = unzGetCurrentFileInfo(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0);
    if (result != UNZ_OK)
        return result;
    std::string rawName(info.size_filename, '\0');
    if (!rawName.empty()) {
        result = unzGetCurrentFileInfo(archive, &info, &rawName[0], (uLong)rawName.size(), nullptr,
                                       0, nullptr, 0);
        if (result != UNZ_OK)
            return result;
    }
    // A zero inside the stored name would cut it short where the file system reads it.
    if (rawName.find('\0') != std::string::npos)
        return UNZ_OK;
    std::unique_ptr<char[]> piece(new (std::nothrow) char[zipPieceSize]);
    if (!piece)
        return UNZ_INTERNALERROR;

    // Archives made on Windows may separate folders with '\'.
    std::string name = rawName;
    if (!IsSafeEntryName(name))
        return UNZ_OK;  // skipped: it would land outside the destination folder
    for (char& c : name)
        if (c == '\\')
            c = '/';
    const size_t slash = name.rfind('/');
    const std::string folderPart = slash == std::string::npos ? "" : name.substr(0, slash);
    const std::string filePart = slash == std::string::npos ? name : name.substr(slash + 1);
    std::string base = destination ? destination : ".";
    if (!base.empty() && base.back() != '/')
        base += '/';
    const std::string fullName = base + name;

    if (IsLinkEntry(info))
        return kUnzipEntryLink;
    if (filePart.empty()) {
        makedir(fullName.c_str());
        return UNZ_OK;
    }
    // The declared size comes from the central directory, and minizip never inflates past it:
    // an entry too large for what is left is refused before any of it is written.
    if (budget && (int64_t)info.uncompressed_size > *budget) {
        ReportRefused(rawName);
        return kUnzipEntryRefused;
    }

    result = unzOpenCurrentFilePassword(archive, nullptr);
    if (result != UNZ_OK)
        return result;
    FILE* out = CreateOutput(fullName);
    if (!out && !folderPart.empty()) {
        makedir((base + folderPart).c_str());
        out = CreateOutput(fullName);
    }
    if (!out) {
        // Said here: the archive would otherwise only look like one without a world.
        const int error = errno;
        Report(unpackReport, "unzip: entry %s cannot be unpacked: %s\n", rawName.c_str(),
               error == ENAMETOOLONG ? "its name is too long for the file system"
                                     : std::strerror(error));
        return unzCloseCurrentFile(archive);
    }

    bool copyFailed = false;
    for (;;) {
        const int got = unzReadCurrentFile(archive, piece.get(), zipPieceSize);
        if (got < 0) {
            result = got;
            copyFailed = true;
            break;
        }
        if (got == 0)
            break;
        if (budget) {
            *budget -= got;
            if (*budget < 0) {
                ReportRefused(rawName);
                result = kUnzipEntryRefused;
                copyFailed = true;
                break;
            }
        }
        if (std::fwrite(piece.get(), 1, (size_t)got, out) != (size_t)got) {
            result = UNZ_ERRNO;
            copyFailed = true;
            break;
        }
    }
    if (std::fclose(out) != 0 && !copyFailed) {
        result = UNZ_ERRNO;
        copyFailed = true;
    }
    const int closed = unzCloseCurrentFile(archive);  // reports a CRC mismatch
    if (!copyFailed)
        result = closed;
    if (result != UNZ_OK)
        ::unlink(fullName.c_str());  // a broken entry leaves no file behind that looks whole
    return result;
}

int zip_file_uncompress(const char* path, const char* destination, int report)
{
    const DescriptorCloser source {OpenReadableFile(path)};
    if (source.fd < 0) {
        Report(report, "unzip OpenError for %s \n", path ? path : "");
        return kUnpackOpenFailed;
    }
    return zip_descriptor_uncompress(source.fd, path, destination, report);
}

int zip_descriptor_uncompress(int fd, const char* path, const char* destination, int report)
{
    DescriptorArchive source;
    unzFile archive = OpenArchive(fd, source);
    if (!path)
        path = "";
    if (!archive) {
        // minizip opens an archive by the directory at its end: a file that is there but has
        // none is damaged (most often cut short), which the message says.
        if (source.fd >= 0)
            Report(report,
                   "unzip OpenError for %s : damaged archive, no zip directory at its end (cut "
                   "short?)\n",
                   path);
        else
            Report(report, "unzip OpenError for %s \n", path);
        return kUnpackOpenFailed;
    }
    if (!IsEnterableFolder(destination)) {
        Report(report, "Error changing into %s, aborting with unzip file %s \n",
               destination ? destination : "", path);
        unzClose(archive);
        return kUnpackNoFolder;
    }
    unz_global_info global;
    if (unzGetGlobalInfo(archive, &global) == UNZ_OK) {
        if ((int64_t)global.number_entry > Unzip_maxEntries) {
            Report(report, "unzip: %s has more than %d entries, not unpacked\n", path,
                   (int)Unzip_maxEntries);
        } else {
            unpackReport = report;
            int64_t budget = Unzip_maxTotalSize;
            int links = 0;
            std::string firstLink;
            for (uLong i = 0; i < global.number_entry; ++i) {
                const int extracted = zip_extract_currentfile(archive, destination, &budget);
                if (extracted == kUnzipEntryLink && links++ == 0)
                    firstLink = CurrentName(archive);
                if (extracted != UNZ_OK && extracted != kUnzipEntryRefused &&
                    extracted != kUnzipEntryLink) {
                    ReportDamage(report, archive, path, extracted);
                    break;
                }
                if (i + 1 < global.number_entry && unzGoToNextFile(archive) != UNZ_OK)
                    break;
            }
            if (links > 0 && report && GReporter::current)
                GReporter::current->Warning(
                    "unzip: %s: %d symbolic link%s left out (the first: %s)", path, links,
                    links == 1 ? "" : "s", firstLink.c_str());
        }
    }
    unpackReport = 1;
    unzClose(archive);
    return 0;
}

std::vector<std::string> zip_entry_names(const char* path)
{
    const DescriptorCloser source {OpenReadableFile(path)};
    return zip_entry_names(source.fd);
}

std::vector<std::string> zip_entry_names(int fd)
{
    std::vector<std::string> names;
    DescriptorArchive source;
    unzFile archive = OpenArchive(fd, source);
    if (!archive)
        return names;
    unz_global_info global;
    if (unzGetGlobalInfo(archive, &global) == UNZ_OK &&
        (int64_t)global.number_entry <= Unzip_maxEntries) {
        for (uLong i = 0; i < global.number_entry; ++i) {
            unz_file_info info;
            if (unzGetCurrentFileInfo(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
                break;
            std::string name(info.size_filename, '\0');
            if (!name.empty() &&
                unzGetCurrentFileInfo(archive, &info, &name[0], (uLong)name.size(), nullptr, 0,
                                      nullptr, 0) != UNZ_OK)
                break;
            for (char& c : name)
                if (c == '\\')
                    c = '/';
            names.push_back(std::move(name));
            if (i + 1 < global.number_entry && unzGoToNextFile(archive) != UNZ_OK)
                break;
        }
    }
    unzClose(archive);
    return names;
}

void error(const char* message)
{
    if (!message || (std::strstr(message, "failed") && std::strstr(message, "close")))
        return;
    Report(unpackReport, "Unzip-Error: %s\n", message);
}

int gz_uncompress(gzFile in, FILE* out, int report)
{
    unpackReport = report;
    std::unique_ptr<char[]> piece(new (std::nothrow) char[gzPieceSize]);
    int result = piece ? 0 : -1;
    int64_t written = 0;
    while (piece) {
        const int got = gzread(in, piece.get(), gzPieceSize);
        if (got < 0) {
            int code = 0;
            error(gzerror(in, &code));
            result = -1;
            break;
        }
        if (got == 0) {
            // gzread answers 0 also when the data is cut short; zlib then holds an error.
            int code = Z_OK;
            const char* text = gzerror(in, &code);
            if (code != Z_OK && code != Z_STREAM_END) {
                error(text);
                result = -1;
            }
            break;
        }
        written += got;
        if (written > Unzip_maxTotalSize) {
            error("decompressed data exceeds the size limit");
            result = -1;
            break;
        }
        if (std::fwrite(piece.get(), 1, (size_t)got, out) != (size_t)got) {
            error("failed fwrite");
            result = -1;
            break;
        }
    }
    if (std::fclose(out) != 0) {
        error("failed fclose");
        result = -1;
    }
    if (gzclose(in) != Z_OK)
        error("failed gzclose");
    unpackReport = 1;
    return result;
}

int gz_file_uncompress(const char* path, const char* output, int report)
{
    const DescriptorCloser source {OpenReadableFile(path)};
    return gz_descriptor_uncompress(source.fd, path, output, report);
}

int gz_descriptor_uncompress(int source, const char* path, const char* output, int report)
{
    // zlib closes what it was given: a descriptor of its own, reading from the start.
    const int fd = source >= 0 ? ::fcntl(source, F_DUPFD_CLOEXEC, 0) : -1;
    if (fd >= 0)
        ::lseek(fd, 0, SEEK_SET);
    gzFile in = fd >= 0 ? gzdopen(fd, "rb") : nullptr;
    if (!in) {
        if (fd >= 0)
            ::close(fd);
        Report(report, "gzip uncompress: can't gzopen %s", path ? path : "");
        return -1;
    }
    FILE* out = output ? std::fopen(output, "wb") : nullptr;
    if (!out) {
        const int err = errno;
        GString text;
        GetErrorMessage(err, text);
        Report(report, "gzip OpenError for %s \n%s", output ? output : "", text.c_str());
        gzclose(in);
        return kUnpackNoOutput;
    }
    return gz_uncompress(in, out, report);
}
