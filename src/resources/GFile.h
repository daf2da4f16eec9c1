#pragma once
// GFile: one requested resource (a world, an inlined scene, a prototype file, an image, a
// script or a shader source) that some part of the browser asked for by URL.
//
// It keeps what was asked for (URL, fragment, base URL), what stands for it on this machine
// (a local, cache or unpacked file), what is known of its content (format, MIME type, time
// stamps) and how far loading has gone (the load state). Scene and image files derive from it.

#include "base/GReporter.h"
#include "base/GString.h"
#include "base/Ref.h"
#include "base/TypeInfo.h"
#include "resources/GFileFormat.h"

#include <Poco/Timestamp.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class UnpackFolderHold;
class GBufferedInputStream;
class GRenderDevice;
class GURIInputStream;
class GResourceManager;
class IProgressObserver;
class IStream;

// Load state of a requested resource. The file holds kFileSetUp, kFileNothing, kFileFailed,
// kFileUnusable, kFileCancelled, kFileQueued and kFileLocal; file handles report kFileLoading and
// hold kFileGivenUp and kFileProcessed (loading nodes may store further values of their own).
enum GFileState : int32_t {
    kFileSetUp = 0,       // URL stored, load step not run
    kFileNothing = 1,     // nothing to load
    kFileFailed = 2,      // local file missing, or an "install:"/"cache:" name refused
    kFileUnusable = 4,    // loaded, but the content could not be used
    kFileGivenUp = 5,     // every URL of the asking node failed
    kFileCancelled = 6,   // the worker found the request unwanted
    kFileQueued = 7,      // queued for a worker
    kFileLoading = 8,     // a worker runs the load step
    kFileLocal = 9,       // the load step succeeded: the local file is present
    kFilePending = 10,    // the load goes on elsewhere: counted as a running load
    kFileProcessed = 11,  // the node has used the loaded file
};

// A load result that callers meet besides the load step's own answers: the load goes on
// elsewhere. The load step never answers it.
constexpr int kLoadPending = -100000;

// Kind of a resource's local copy.
enum GLocalFileClass : int32_t {
    kLocalNone = 0,     // none (deleted)
    kLocalInUrl = 1,    // the content is in the URL itself ("data:")
    kLocalNamed = 2,    // a file named by the request
    kLocalInstall = 3,  // a file under the installation folder ("install:")
    kLocalTemp = 4,     // a temporary file made by this program
    kLocalCache = 5,    // a cache file
    kLocalOther6 = 6,   // further deletable kinds; none is produced
    kLocalOther7 = 7,
    kLocalOther8 = 8,
};

// Option bits of GFile::flags.
enum : int32_t {
    kFileReportErrors = 0x01,      // report errors to the file's reporter
    kFileShowFailure = 0x10,       // show a failed load to the user
    kFileReadUrlIfUnknown = 0x20,  // when the format stays unknown, read the URL itself
    kFileNoThreadLimit = 0x40,     // not counted against the worker limit
    kFileContentInUrl = 0x80,      // the content comes from the URL; nothing is unpacked
    kFileNeverShare = 0x200,       // never share this request
    // The request is one of several alternatives with more to try: a failure of the load step is
    // kept in failure for the asking node to sum up, not reported.
    kFileKeepFailure = 0x400,
};

class GFile : public RTRoot {
    RT_DECLARE_TYPE(GFile);

public:
    GFile();
    ~GFile() override;

    // --- Virtual operations ---
    // True when other's request can be reused for this one: same URL, same request group
    // (or owner token) and this file of other's class.
    virtual bool CanShareRequest(GFile* other);
    // True exactly for "http", "https" and "ftp".
    virtual bool IsProtocolOk(const char* scheme);
    // The load step: follows url files, file: and data: URLs and media mirrors, fetches remote
    // files into the cache, unpacks archives, settles the format and checks that the file to
    // read exists. Answers 0 or a negative code; ends in kFileLocal, kFileFailed or kFileNothing.
    // Runs under mutex.
    virtual int Process();
    // Completes a load from a result code (redirects, unpacking, format settling).
    virtual int ProcessLoad(int code);
    // Process(); scene and image files override it to parse or decode after loading.
    virtual int ProcessEx();
    // Opens the content for reading: the data: URL, the network, or processedFile.
    virtual int CreateStream(Ref<GBufferedInputStream>& out, uint32_t& streamFlags,
                             GFileFormat& format);
    // Wraps a source stream the caller already has.
    virtual int CreateStream(IStream* source, Ref<GBufferedInputStream>& out, uint32_t& streamFlags,
                             GFileFormat& format);
    // Copies the stream into a fresh temporary file that becomes the local file.
    virtual int WriteStreamToTempFile(IStream* source);
    // Whether the content suits a reader that accepts the given MIME type ("*/*": any usable
    // format, that is one above 0 and not HTML).
    virtual bool IsContentOk(const char* acceptedType);
    // Marks the request killed and forgets its reporter and owner; answers 0.
    virtual int Kill();
    virtual int AddRef();
    virtual int Release();  // deletes the file when the count falls to zero or below
    virtual void OnDeviceCreated(GRenderDevice* device);
    virtual void OnDeviceDestroy(GRenderDevice* device);
    virtual void OnDeviceReset(GRenderDevice* device);
    virtual void OnDeviceLost(GRenderDevice* device);
    virtual void OnDeviceRestored(GRenderDevice* device);

    // --- Counting for the file handles ---
    int ref() { return AddRef(); }
    int unref() { return Release(); }

    // --- State and accessors ---
    void SetState(GFileState newState);
    void SetReporter(GReporter* newReporter);   // null: the current reporter
    const GString& GetUrl() const;              // url, or localFile when url is empty
    const GString& GetHomeUrl() const;          // homeUrl, or homeFolder when it is empty
    const GString& GetChildrenBaseUrl() const;  // base for names inside an unpacked archive
    GString GetFullUrl() const;                 // GetUrl() and "#fragment"

    // --- Setting the request (URL set-up and local file names) ---
    // Stores a requested name: resolved against homeUrl or homeFolder when relative, then a
    // URL (SetUrl) or a local path (SetLocalFile). Answers 1, or -1 from SetUrl.
    int Set(const char* name, int = 0, int = 0);
    // Stores a URL with its fragment and cache file name; "url:" is dropped, "install:" and
    // "cache:" name files under those folders. -1 (state kFileFailed) for a refused name, else 1.
    int SetUrl(const char* url);
    // Stores the base of a URL or path as homeUrl or homeFolder; answers 1.
    int SetHome(const char* base, int = 0);
    // Stores the local file (optionally splitting off '?'/'#'), its folder and kind; answers 1.
    int SetLocalFile(const char* path, GLocalFileClass kind, bool splitQuery);

    // --- Load step helpers ---
    // Takes the extension of name (compression, format of the unpacked file); answers 0.
    int ProcessExtension(const char* name);
    // -1 for the zip and kmz codes, 0 otherwise; changes nothing.
    int SetArchiveMainLocalFile(GFileFormat archiveFormat);

    // --- Local copies ---
    static int DeleteTmpLocalFile(GLocalFileClass kind, const char* path);
    static int DeleteCachedLocalFile(GLocalFileClass kind, const char* path);
    int DeleteCachedLocalFile();

    // --- Class-wide ---
    static void ClearSessionError();
    // Makes the per-user cache folder ($XDG_CACHE_HOME/orvane/, else ~/.cache/orvane/) the
    // cache folder, creating it private when missing. False, the cache folder unchanged, when
    // there is none to make.
    static bool UseUserCacheDirectory();
    static void AddFileInUse(GFile* file);

    static GString cacheDirectory;   // the cache folder with its trailing '/'; empty until set
    static uint64_t cacheSizeLimit;  // bytes; each download into the cache trims it to this
    static GString installationDirectory;  // the installation folder with its trailing '/'
    static GFile* filesInUse;              // head of the list of files in use (under fileSection)
    static bool threadsEnabled;            // the class-wide useThreads, copied into each file
    static int32_t maxThreads;
    static int32_t threadsInUse;
    static bool dontReportErrors;
    static int32_t lastReportedFileError;
    static int32_t lastReportedInternetError;

    // --- Fields ---
    std::atomic<int32_t> refCount {0};
    // Guards state, reporter and the sharing fields. Recursive: the load steps (ProcessEx,
    // Process, ProcessImage, ...) are virtuals that each take it and call one another.
    std::recursive_mutex mutex;
    GReporter* reporter;
    GFile* nextInUse = nullptr;
    GFile* prevInUse = nullptr;
    GFileState state = kFileNothing;
    GString url;             // requested URL without its fragment
    GString scheme;          // part of url before the first ':'
    bool localReady = true;  // localFile stands for the request and may be read
    GString homeUrl;         // base URL for relative names
    GString fragment;        // text after the last '#'
    GString extension;       // lower-case extension of the local file
    GString localFile;
    bool localVerified = false;    // processedFile was found to exist
    GString homeFolder;            // base folder for relative names when homeUrl is empty
    GString processedFile;         // the file that readers open
    bool hasChildrenBase = false;  // the request was an archive that has been unpacked
    GString childrenBaseUrl;       // folder of the unpacked archive
    GString cacheFile;             // localFile again when it is a cache file
    GFileFormat format = kFormatNone;
    GLocalFileClass localClass = kLocalNone;
    GLocalFileClass processedClass = kLocalNone;
    int32_t flags = kFileReportErrors;
    bool compressed = false;
    int32_t size = 0;  // from a url file; -1 (unknown) after Set
    GString title;
    GString referrer;
    GString requester;
    GString redirectUrl;
    uint32_t contentLength = 0;
    GString mimeType;
    Poco::Timestamp lastModified {0};
    Poco::Timestamp expires {0};
    Poco::Timestamp refreshTime {0};
    Ref<GResourceManager> resourceManager;  // the manager that queued the file
    void* ownerToken = nullptr;
    uint32_t shareGroup = 0;
    bool useThreads = false;               // copied from threadsEnabled
    std::atomic<int32_t> workerPhase {0};  // 1 while a worker runs the load step, 2 when done
    std::atomic<int32_t> killed {0};
    IProgressObserver* progressObserver = nullptr;  // a held reference, released with the file
    GString failure;                                // what the load step last failed with
    // The unpacked archive this request made, or the one its local file lies in: the folder
    // stays while it is held.
    std::shared_ptr<UnpackFolderHold> unpackHold;

private:
    // Set without the relative-name steps: used after a name has been resolved once.
    int SetResolved(const char* name);
    // Load step parts.
    enum class Flow { Unpack, Restart, Stop };
    Flow ProcessScheme(int& result, bool& readUrlItself);
    int FetchRemote();                       // downloads url into its cache file
    int Unpack(const char* source);          // into the cache folder, for non-VRML formats
    void SettleFormat(bool& readUrlItself);  // from the MIME type, then the first bytes
    int CheckExists(int result);
    // Takes the content type, length and date of an HTTP response.
    void TakeResponse(const GURIInputStream& stream);
    // A failure of the load step: kept in failure, and reported as an error unless
    // kFileKeepFailure is set (with kFileReportErrors, to the file's reporter).
    void Fail(const char* format, ...) __attribute__((format(printf, 2, 3)));

    GFile(const GFile&) = delete;
    GFile& operator=(const GFile&) = delete;
};

// The global file lock of resource loading (recursive): guards the list of files in use and
// serialises the handles' synchronous loads. Taken before any file's own mutex.
extern std::recursive_mutex fileSection;
void LockFile();
void UnlockFile();
