#include "resources/UnZipFile.h"

#include "base/ReadableFile.h"
#include "resources/ArchiveUnpack.h"
#include "resources/PathUtils.h"
#include "resources/TempSession.h"
#include "resources/UnpackFolders.h"
#include "resources/UrlLocalNames.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

enum class Work { None, Gzip, Zip };

std::string Lower(const char* text)
{
    std::string s = text ? text : "";
    for (char& c : s)
        c = (char)tolower((unsigned char)c);
    return s;
}

std::string FolderOf(const std::string& path)
{
    const size_t sep = path.find_last_of("/\\");
    return sep == std::string::npos ? std::string() : path.substr(0, sep + 1);
}

// The cache name of a name: the URL form for a name with a scheme, else the flat path form.
std::string CacheNameOf(const char* name)
{
    GString out;
    const char* colon = strchr(name, ':');
    if (colon && colon - name != 1)
        UrlGetLocalFileName_FromUrl(name, out);
    else
        UrlGetLocalFileName_FromLocalFilePath(name, out);
    return out.c_str();
}

// name with "~unpacked" before the extension of its last segment: the unpacked copy of a cache
// file must not be written over its own source.
std::string UnpackedName(const std::string& name)
{
    const size_t segment =
        name.find_last_of("/\\") == std::string::npos ? 0 : name.find_last_of("/\\") + 1;
    const char* dot = GetExtp(name.c_str() + segment);
    const size_t at = dot ? size_t(dot - name.c_str()) : name.size();
    return name.substr(0, at) + "~unpacked" + name.substr(at);
}

// What the first bytes of the file open at fd call for.
Work SniffWork(int fd, const std::string& ext, GFileFormat& format)
{
    unsigned char bytes[20];
    size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = pread(fd, bytes + got, sizeof bytes - got, off_t(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += size_t(n);
    }
    if (got < sizeof bytes)
        return Work::None;
    if (memcmp(bytes, "#VRML", 5) == 0) {
        format = kFormatVrml;
        return Work::None;
    }
    if (bytes[0] == 'P' && bytes[1] == 'K' && bytes[2] == 3 && bytes[3] == 4) {
        format = ext == "kmz" ? kFormatKmz : kFormatZip;
        return Work::Zip;
    }
    if (bytes[0] == 0x1F && bytes[1] == 0x8B)
        return Work::Gzip;
    return Work::None;
}

// Unpacks the gzip file open at source into a private temporary file beside target, then
// renames it into place, so a reader never sees a half-written file.
int GunzipInto(int source, const std::string& path, const std::string& target)
{
    std::string temp = FolderOf(target) + ".unpack-XXXXXX";
    const int fd = mkstemp(&temp[0]);
    if (fd < 0)
        return kUnpackNoOutput;
    close(fd);
    const ExitRemovalGuard partial(temp.c_str());
    const int result = gz_descriptor_uncompress(source, path.c_str(), temp.c_str(), 1);
    if (result < 0 || rename(temp.c_str(), target.c_str()) != 0) {
        unlink(temp.c_str());
        return result < 0 ? result : kUnpackNoOutput;
    }
    return result;
}

// A fresh folder of its own in the session's temporary folder, never a guessable name.
bool MakePrivateZipFolder(std::string& folder)
{
    GString session;
    if (!GetTempSessionFolder(session))
        return false;
    std::string name = std::string(session.c_str()) + "orvane-zip-XXXXXX";
    if (!mkdtemp(&name[0]))
        return false;
    folder = name + "/";
    return true;
}
// Closes a descriptor when it goes.
struct OpenSource {
    int fd;
    ~OpenSource()
    {
        if (fd >= 0)
            close(fd);
    }
};

}  // namespace

int UnZipFile(const char* pathIn, GString& out, GLocalFileClass& kind, GFileFormat& format,
              bool inCache, bool keepSource)
{
    const std::string path = pathIn ? pathIn : "";  // pathIn may be out itself
    AssignString(out, path);
    const char* dot = GetExtp(path.c_str());
    const std::string ext = dot ? Lower(dot + 1) : "";
    const std::string stem = dot ? path.substr(0, size_t(dot - path.c_str())) : path;

    // Opened once, as a regular file: the checks and the unpacking read this descriptor, so
    // another file put under the name meanwhile (a FIFO, whose open would wait for good) is never
    // opened. One that cannot be opened has nothing to unpack; the load step says why.
    const OpenSource source {OpenReadableFile(path.c_str())};
    if (source.fd < 0)
        return 0;
    Work work;
    std::string target = path;
    if (ext == "z" || ext == "gz") {
        work = Work::Gzip;
        target = stem;
    } else if (ext == "wgz" || ext == "wrz") {
        work = Work::Gzip;
        target = stem + ".wrl";
    } else {
        work = SniffWork(source.fd, ext, format);
    }
    if (work == Work::None)
        return 0;

    const GString& cache = GFile::cacheDirectory;
    if (inCache) {
        if (cache.isEmpty()) {
            // No cache folder: a private temporary file or folder, never a guessable name.
            GString temp;
            if (work == Work::Gzip) {
                if (!GetTempFile(temp))
                    return kUnpackNoOutput;
            } else {
                std::string folder;
                if (!MakePrivateZipFolder(folder))
                    return kUnpackNoFolder;
                AssignString(temp, folder);
            }
            target = temp.c_str();
            kind = kLocalTemp;
        } else if (work == Work::Zip && UnpackFolderMark(cache.getString()).empty()) {
            // Without a lock of its own in the cache folder, an unpack folder there could be
            // taken for an abandoned one: a private temporary folder instead.
            if (!MakePrivateZipFolder(target))
                return kUnpackNoFolder;
            kind = kLocalTemp;
        } else if (work == Work::Zip) {
            // A fresh private folder for each unpacking, named after the archive: archives never
            // extract over each other or over an unpacking that another process reads, and no
            // entry of an earlier archive is found in it. It goes with the request, and is marked
            // as this program's for as long as it runs.
            const std::string name =
                (tcsprefix(path.c_str(), cache) ? path.substr(size_t(cache.getLength()))
                                                : CacheNameOf(path.c_str())) +
                UnpackFolderMark(cache.getString()) + "XXXXXX";
            GString placed;
            if (!CombineCreateDirectory(cache, name.c_str(), placed))
                return kUnpackNoFolder;
            std::string folder = placed.c_str();
            if (!mkdtemp(&folder[0]))
                return kUnpackNoFolder;
            target = folder + "/";
            kind = kLocalTemp;
        } else {
            std::string name = CacheNameOf(target.c_str());
            if (tcsprefix(target.c_str(), cache) && target != path) {
                // Already a cache name of its own.
            } else {
                if (std::string(cache.c_str()) + name == path)
                    name = UnpackedName(name);
                GString placed;
                if (name.empty() || name == "/" ||
                    !CombineCreateDirectory(cache, name.c_str(), placed))
                    return kUnpackNoFolder;
                target = placed.c_str();
            }
            kind = kLocalCache;
        }
    }

    int result;
    if (work == Work::Zip) {
        if (ext == "kmz") {
            GString fileName;
            GetFileName(path.c_str(), fileName);
            const std::string base = fileName.c_str();
            target += base.substr(0, base.find('.'));
        }
        GString folder;
        AssignString(folder, target);
        if (!GCreateDirectory(folder))
            return kUnpackNoFolder;
        target = folder.c_str();
        result = zip_descriptor_uncompress(source.fd, path.c_str(), target.c_str(), 1);
    } else {
        result = GunzipInto(source.fd, path, target);
    }
    if (result >= 0 && !keepSource)
        GDeleteFile(path.c_str());
    AssignString(out, target);
    return result;
}
