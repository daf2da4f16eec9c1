#pragma once
// GFileRef: the handle by which a loading node owns its current GFile. It keeps its own copy
// of the load state and of the load results (URL, home URL, local file, format), so the node
// can poll on every traversal without ever waiting for a worker that is loading the file.
//
// Lock order: the handle's mutex before its file's mutex. The GUI thread only tries the
// handle's mutex, and takes the file's mutex only once the player has collected the worker's
// result (workerPhase back at 0).

#include "base/GString.h"
#include "resources/FormatClasses.h"
#include "resources/GFile.h"

#include <Poco/Timestamp.h>

#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

class GReporter;
class GResourceManager;

// Moves index on to the next of count URL entries; answers false, leaving index, when it is the
// last. Every node with a URL list walks it this way, trying the next entry when a load failed or
// its content was unusable.
bool NextUrlIndex(int& index, int count);

class GFileRef {
public:
    GFileRef();
    virtual ~GFileRef();

    // Releases the file; then, when asked and a manager is registered, tells the manager.
    virtual void Release(bool tellManager);
    // The file for a new load: a plain GFile here; scene and image handles make their own kinds.
    virtual GFile* NewFile();
    // Answers the cached state; subclasses do their own polling.
    virtual int Process();

    // Prepares a background load. Answers kFileNothing for an empty URL, the state of a shared
    // request, or kFileSetUp when the file is ready to be queued with GResourceManager::Add.
    int SetupUrl(const char* homeUrl, const char* url, const char* referrer, const char* requester,
                 int32_t flags, void* ownerToken, int urlIndex, Poco::Timestamp refreshTime,
                 GReporter* reporter, GFile* parent, GString& resolvedUrl,
                 GResourceManager* manager);
    // Sets up and processes the file on the calling thread. Answers kFileNothing (empty URL),
    // kFileSetUp (thread limit reached), kFileLocal (local file present), kFileUnusable (failed)
    // or the state of a shared file.
    int Load(const char* homeUrl, const char* url, const char* referrer, const char* requester,
             int32_t flags, void* ownerToken, int urlIndex, Poco::Timestamp refreshTime,
             GReporter* reporter, GFile* parent);

    // The cached state, refreshed from the file only when the handle's mutex is free at once.
    int GetState();
    // The file's state as the handle should see it; copies the results of a newly finished
    // load. Callers hold the handle's mutex (or come through GetState).
    int GetStateFromLoader(bool releaseOnCancel);
    // Makes the handle hold file instead of its current one.
    void SetLoader(GFile* file);
    // After a failed or unusable load: moves urlIndex on to the next of the node's urlCount
    // entries and sets the state back to kFileSetUp. Answers false, changing nothing, when the
    // entry was the last.
    bool NextUrl(int urlCount);
    // Drops the registered manager, telling it first when asked.
    void ReleaseResoureManager(bool tellManager);

    GString GetUrl();
    GString GetHomeUrl();
    GString GetLocalFile();
    GFileFormat GetLocalFileFmt();
    GFile* GetFile() const { return file; }
    GResourceManager* GetResourceManager() const { return manager; }

    int state = kFileSetUp;  // cached load state (owning nodes store their own too)
    int urlIndex = 0;        // entry of the node's URL list being loaded
    GString url;
    GString homeUrl;  // base for URLs found inside the loaded resource
    GString localFile;
    GLocalFileClass localClass = kLocalNone;
    GFileFormat format = kFormatNone;
    // Base against which the node's own URLs are resolved: the world, PROTO or Inline that holds
    // the node. A load never changes it; homeUrl is the loaded file's, for what that file names.
    GString baseUrl;
    Poco::Timestamp expiry {0};  // the file's expires, offered as the next refresh time
    // Entries of the node's URL list that failed without a message of their own, with why; said
    // once the list settles (every entry failed, or a later one is used). Only the first few are
    // kept; unsaidFailureCount counts them all, unsaidAlternatives those meant for other browsers.
    std::vector<std::pair<GString, GString>> unsaidFailures;
    int unsaidFailureCount = 0;
    int unsaidAlternatives = 0;
    // Set by the node's URL road while the entry in use is not its last: a local file that is
    // not there, or a data: entry whose reader would refuse it at its start, fails at once,
    // without a worker, and a failure of the load step is kept in failure instead of reported.
    bool moreEntries = false;
    GString failure;
    // Guards file and manager. Recursive: GetState holds it while GetStateFromLoader releases a
    // cancelled file, and Release takes it again.
    std::recursive_mutex mutex;

protected:
    // Copies the load results of f into the handle (f's mutex is taken).
    void CopyResults(GFile* f, bool withUrl);
    // Gives a fresh file its base, URL, referrer, requester and threading switch.
    void PrepareFile(GFile* f, const char* homeUrl, const char* url, const char* referrer,
                     const char* requester);

    // With more entries to try: when f names a missing local file, keeps why in failure, releases
    // f and answers true with state kFileFailed.
    bool PassOverMissing(GFile* f);
    // The same for a data: entry whose content is empty, or which RefusesContent at its start.
    bool PassOverRefusedData(GFile* f);
    // A name f refused as it was stored, saying why (a relative name in a data: world with no
    // base): fails at once, with or without more entries; what f said is kept in failure when f
    // keeps its failures.
    bool RefusedName(GFile* f);
    // Whether the reader of this handle's files refuses content beginning with the count bytes
    // of head (format: what the data: entry's media type names), saying why: such an entry fails
    // without a worker's round trip. Nothing is refused here; scene and image handles refuse what
    // their readers would.
    virtual bool RefusesContent(const unsigned char* head, size_t count, GFileFormat format,
                                GString& why);
    static constexpr size_t kContentHeadSize = 512;
    // Keeps what the load step of f failed with.
    void KeepFailure(GFile* f);

    // A value of the file when it can be read without waiting, else the handle's own copy.
    template <class T, class Get> T FromFile(const T& own, Get get);

    GFile* file = nullptr;  // one reference held through ref/unref
    Ref<GResourceManager> manager;

private:
    // Drops the current file and starts a new one (NewFile) with the flags and what it inherits
    // from the parent file: reporter, owner and share group.
    GFile* StartFile(int32_t flags, GFile* parent);

    GFileRef(const GFileRef&) = delete;
    GFileRef& operator=(const GFileRef&) = delete;
};
