#pragma once
// GUrlCache: which local file stands for a remote URL.
//
// Turns a URL into a file-safe relative path (the cache naming rule), places it under a root
// folder, maps names of the Web3D universal media library on its mirror sites to a local copy
// of that library, and holds the refresh time that world requests carry. One global instance,
// theCache. Lookups take no lock: the settings do not change after start-up, so worker threads
// and the GUI thread call them at the same time.

#include "base/GString.h"
#include "base/TypeInfo.h"

#include <Poco/Timestamp.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace Poco {
class ThreadPool;
}

// An owned list of cached-file entries; nothing adds entries yet, the cache only flushes it.
class GFileSorter {
public:
    struct Entry {
        std::unique_ptr<RTRoot> object;
    };

    // Deletes every entry (its object first, then the entry) and empties the list.
    void Flush();

    std::mutex mutex;
    std::vector<std::unique_ptr<Entry>> entries;
};

class GUrlCache {
public:
    GUrlCache();
    ~GUrlCache();

    // The cache name of a URL: a relative path that follows the URL's host and path, with
    // unsafe characters folded to '_'. A folded name carries a short hash of the URL, so
    // distinct URLs never share a name. False (out untouched) for a name that would be empty,
    // absolute or hold a ".." segment.
    bool UrlToFilePath(const char* url, GString& out) const;

    // The root folder joined with the URL's cache name, and that name; false when caching is
    // off or the URL has no cache name.
    bool GetCachePath(const char* url, GString* path, GString* name) const;

    // The local file of a URL under the root folder (or, for a media-library mirror URL, under
    // the media folder), creating its folders; false when none can be given.
    bool GetLocalPath(const char* url, GString& out) const;

    // A media-library path ("textures:wood.jpg") as an existing readable file under the media
    // folder or a search folder: true, the file in out and found set. Otherwise false with the
    // converted path ("textures/wood.jpg") in out.
    bool GetUmelUrl(const char* path, GString& out, bool& found) const;

    // The part of url after a URN-form mirror base; null when it is on none.
    const char* isUmelUrnMirror(const char* url) const;

    // The refresh time by refresh mode: 0 now, 1 the stored time, 2 now less refreshDays,
    // anything else time zero.
    Poco::Timestamp getRefreshTime() const;
    // Stores the refresh time (the player's "refreshTime" option moves it to the present).
    void setRefreshTime(Poco::Timestamp time);

    // Removes no files and answers false.
    bool RemoveFiles(const GString& path, int64_t seconds);

    std::mutex lock;        // taken only at destruction
    bool caching = true;    // GetCachePath answers only when set
    bool localPath = true;  // GetLocalPath answers only when set
    bool mirror = true;     // map mirror URLs (together with useMediaFolder)
    GString rootFolder;     // folder under which cache paths are formed
    GString mediaFolder;    // local copy of the media library
    bool useMediaFolder = false;
    std::vector<GString> searchFolders;  // searched by GetUmelUrl after the media folder
    GString mediaBaseUrl;                // base for "urn:web3d:media:" names
    int32_t prefixLength = 7;            // length of the "http://" that the naming rule drops
    int32_t refreshMode = 1;
    int32_t refreshDays = 7;  // age used by refresh mode 2
    GFileSorter sorter;
    Poco::ThreadPool* pool = nullptr;  // joined and deleted at destruction when present
    std::atomic<bool> stopping {false};

private:
    std::atomic<Poco::Timestamp::TimeVal> refreshTime;  // microseconds since 1970

    GUrlCache(const GUrlCache&) = delete;
    GUrlCache& operator=(const GUrlCache&) = delete;
};

// The mirror bases of the media library: five URN-form bases (ending "urn:web3d:media:/"),
// then six plain ones.
extern const char* const mirror_urn[11];
enum { kUrnMirrorCount = 5 };

extern GUrlCache theCache;
