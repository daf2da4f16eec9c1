/*
 * Turns a URL into a relative, file-safe name and finds the local file that name stands for.
 * UrlToFilePath does the shared naming work: GetCachePath joins its result to the root folder
 * without touching the disk, while GetLocalPath first chooses between root and media folder and
 * then creates the directories. GetUmelUrl probes the disk instead, taking the first folder that
 * holds a readable file.
 */
#include "resources/GUrlCache.h"

#include "resources/PathUtils.h"

#include <Poco/ThreadPool.h>

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// Order matters here. isUmelUrnMirror scans just the first kUrnMirrorCount entries, and
// GetLocalPath stops at the first match, so the sixth base, itself a prefix of the first one, has
// to come after it.
const char* const mirror_urn[11] = {
    "http://www.web3d.org/WorkingGroups/media/urn:web3d:media:/",
    "http://media.web3d.org/urn:web3d:media:/",
    "http://www.vrmlsite.com/media/urn:web3d:media:/",
    "http://www.x3dmedia.org/library/urn:web3d:media:/",
    "http://umel.web3d.org/urn:web3d:media:/",
    "http://www.web3d.org/WorkingGroups/media/",
    "http://media.web3d.org/UniversalMedia/",
    "http://www.vrmlsite.com/media/UniversalMedia/",
    "http://www.x3dmedia.org/library/UniversalMedia/",
    "http://umel.web3d.org/UniversalMedia/",
    "http://www.universalmedia.org/UniversalMedia/",
};

GUrlCache theCache;

namespace {

// stat follows symbolic links, so a link to a regular file passes, while a folder or device does
// not.
bool IsReadableFile(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), R_OK) == 0;
}

}  // namespace

void GFileSorter::Flush()
{
    std::lock_guard<std::mutex> guard(mutex);
    for (std::unique_ptr<Entry>& entry : entries) {
        if (entry)
            entry->object.reset();
        entry.reset();
    }
    entries.clear();
}

GUrlCache::GUrlCache() : refreshTime(Poco::Timestamp().epochMicroseconds()) { }

GUrlCache::~GUrlCache()
{
    // Raised before the join, so work that polls the flag can see it while joinAll waits.
    stopping = true;
    if (pool) {
        // An exception that left a destructor would end the program, so one from the join is
        // swallowed.
        try {
            pool->joinAll();
        } catch (...) {
        }
    }
    {
        std::lock_guard<std::mutex> wait(lock);
    }  // until any holder lets go
    delete pool;
    pool = nullptr;
    sorter.Flush();
}

bool GUrlCache::UrlToFilePath(const char* url, GString& out) const
{
    if (!url)
        return false;
    std::string name = url;
    if (tcsprefix(url, "http://") && prefixLength >= 0 && size_t(prefixLength) <= name.size())
        name.erase(0, size_t(prefixLength));
    const size_t hash = name.rfind('#');
    if (hash != std::string::npos)
        name.resize(hash);
    // Copied after the fragment is cut but before folding: URLs that differ just in their last
    // "#part" share a file, while folded ones are told apart by the hash of this text.
    const std::string source = name;

    // Once a '?' is seen, separators fold too, so a query cannot add folders: "h/a?x=/b" becomes
    // "h/a_x=_b".
    bool query = false, folded = false;
    for (size_t i = 0; i < name.size(); ++i) {
        char& c = name[i];
        switch (c) {
        case '*':
        case ',':
        case ':':
        case ';':
        case '<':
        case '>':
        case '|':
        case '~':
            c = '_';
            folded = true;
            break;
        case '?':
            c = '_';
            query = folded = true;
            break;
        case '/':
        case '\\': {
            // Kept because c may be rewritten to '/' below, while the run must be compared with
            // the original separator.
            const char sep = c;
            if (query) {
                c = '_';
                folded = true;
                break;
            }
            if (sep == '\\') {
                c = '/';
                folded = true;
            }
            // The rest of a run of the same separator folds, so no segment is empty.
            while (i + 1 < name.size() && name[i + 1] == sep) {
                name[++i] = '_';
                folded = true;
            }
            break;
        }
        default:
            break;
        }
    }
    // A cache name is always relative to its folder.
    if (!name.empty() && name[0] == '/') {
        // "/a/b" becomes "_a/b", and counts as folded so that it gets a hash.
        name[0] = '_';
        folded = true;
    }
    if (name.empty() || HasDotDotSegment(name.c_str()))
        return false;
    if (folded)
        AddNameHash(name, source);
    AssignString(out, name);
    return true;
}

bool GUrlCache::GetCachePath(const char* url, GString* path, GString* name) const
{
    if (!caching)
        return false;
    GString cacheName;
    if (!UrlToFilePath(url, cacheName))
        return false;
    // Either output pointer may be null, and neither is written when an earlier step fails.
    if (path)
        CombinePath(rootFolder, cacheName, *path);
    if (name)
        *name = cacheName;
    return true;
}

bool GUrlCache::GetLocalPath(const char* url, GString& out) const
{
    if (!url)
        return false;
    const char* base = rootFolder;
    const char* source = url;
    // "edia" occurs in each mirror base, as "media" or "Media", so this cheap test skips the table
    // for other URLs.
    if (mirror && useMediaFolder && strstr(url, "edia")) {
        for (const char* mirrorBase : mirror_urn) {
            if (!tcsprefix(url, mirrorBase))
                continue;
            const char* rest = url + strlen(mirrorBase);
            // Names below "demos/" stay under the root folder with their whole URL; others keep
            // just the part after the base, such as "textures/wood.jpg".
            if (!tcsprefix(rest, "demos/")) {
                base = mediaFolder;
                source = rest;
            }
            break;  // only the first matching base counts
        }
    }
    // Tested after the choice above, since the chosen base may be the empty one.
    if (!localPath || !base[0])
        return false;
    GString name;
    if (!UrlToFilePath(source, name))
        return false;
    return CombineCreateDirectory(base, name, out);
}

bool GUrlCache::GetUmelUrl(const char* path, GString& out, bool& found) const
{
    found = false;
    std::string converted = path ? path : "";
    for (char& c : converted)
        if (c == ':')
            c = '/';
    // Set before any test, so each failing return leaves the converted name in out.
    AssignString(out, converted);
    // A library name stays inside the library's folders.
    if (HasDotDotSegment(converted.c_str()))
        return false;

    auto tryFolder = [&](const GString& folder) {
        GString candidate;
        CombinePath(folder, converted.c_str(), candidate);
        if (!IsReadableFile(candidate.c_str()))
            return false;
        out = candidate;
        found = true;
        return true;
    };
    if (useMediaFolder && tryFolder(mediaFolder))
        return true;
    for (const GString& folder : searchFolders)
        if (tryFolder(folder))
            return true;
    return false;
}

const char* GUrlCache::isUmelUrnMirror(const char* url) const
{
    // The result points into url itself and lives no longer than that text.
    if (!url || !strstr(url, "urn:web3d:media"))
        return nullptr;
    for (int i = 0; i < kUrnMirrorCount; ++i)
        if (tcsprefix(url, mirror_urn[i]))
            return url + strlen(mirror_urn[i]);
    return nullptr;
}

Poco::Timestamp GUrlCache::getRefreshTime() const
{
    // Widened before multiplying, because 86,400,000,000 microseconds do not fit in 32 bits.
    const Poco::Timestamp::TimeDiff day = Poco::Timestamp::TimeDiff(86400) * 1000000;
    switch (refreshMode) {
    case 0:
        return Poco::Timestamp();
    case 1:
        return Poco::Timestamp(refreshTime.load());
    case 2:
        return Poco::Timestamp(Poco::Timestamp().epochMicroseconds() - refreshDays * day);
    default:
        return Poco::Timestamp(0);
    }
}

void GUrlCache::setRefreshTime(Poco::Timestamp time)
{
    refreshTime = time.epochMicroseconds();
}

bool GUrlCache::RemoveFiles(const GString&, int64_t)
{
    return false;
}
