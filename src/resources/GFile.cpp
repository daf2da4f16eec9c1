#include "resources/GFile.h"
#include "resources/UnpackFolders.h"

#include "resources/GResourceManager.h"
#include "resources/IProgressObserver.h"
#include "resources/PathUtils.h"
#include "resources/TempSession.h"

#include <cstring>

RT_IMPLEMENT_TYPE(GFile, RTRoot)

GString GFile::cacheDirectory;
uint64_t GFile::cacheSizeLimit = uint64_t(512) << 20;
GString GFile::installationDirectory;
GFile* GFile::filesInUse = nullptr;
bool GFile::threadsEnabled = true;
int32_t GFile::maxThreads = 10;
int32_t GFile::threadsInUse = 0;
bool GFile::dontReportErrors = false;
int32_t GFile::lastReportedFileError = 0;
int32_t GFile::lastReportedInternetError = 0;

std::recursive_mutex fileSection;

void LockFile()
{
    fileSection.lock();
}

void UnlockFile()
{
    fileSection.unlock();
}

namespace {

// A cache file may only be deleted inside the cache folder: with no cache folder set, cache
// names are relative to the working folder, which is not ours to clean.
bool IsDeletable(GLocalFileClass kind, const char* path)
{
    if (!path || !path[0])
        return false;
    if (kind != kLocalCache)
        return true;
    const GString& folder = GFile::cacheDirectory;
    return !folder.isEmpty() && tcsprefix(path, folder) && !HasDotDotSegment(path);
}

bool IsUsable(GFileFormat format)
{
    return format > 0 && format != kFormatHtml;
}

}  // namespace

GFile::GFile() : reporter(GReporter::current) { }

GFile::~GFile()
{
    resourceManager.Clear();
    // Nobody holds the file any more (the atomic count orders their writes before this), so only
    // the list is locked: no thread waits for a file's mutex while it holds the list.
    {
        std::lock_guard<std::recursive_mutex> listGuard(fileSection);
        if (filesInUse == this)
            filesInUse = nextInUse;
        if (prevInUse)
            prevInUse->nextInUse = nextInUse;
        if (nextInUse)
            nextInUse->prevInUse = prevInUse;
        nextInUse = prevInUse = nullptr;
        killed = 1;
        reporter = nullptr;
        ownerToken = nullptr;
    }
    if (progressObserver)
        progressObserver->Release();
    progressObserver = nullptr;
    // Temporary copies made for this request (a download without a cache folder, an unpacked
    // archive, in the temporary or the cache folder) go with it; cache files stay for the next
    // request.
    auto remove = [](const GString& path) {
        RemoveTempPath(path) || RemoveInside(cacheDirectory, path);
    };
    if (localClass == kLocalTemp)
        remove(localFile);
    // An unpacked archive's folder goes with its last hold.
    if (processedClass == kLocalTemp && !unpackHold)
        remove(processedFile);
}

bool GFile::CanShareRequest(GFile* other)
{
    if (!other || (flags & kFileNeverShare))
        return false;
    std::lock_guard<std::recursive_mutex> guard(mutex);
    const bool sameGroup = shareGroup != 0 ? other->shareGroup == shareGroup
                                           : (!ownerToken || ownerToken == other->ownerToken);
    // Requests for local paths have no URL: their local files tell them apart.
    return sameGroup && url == other->url && GetUrl() == other->GetUrl() && IsA(other->Id());
}

bool GFile::IsProtocolOk(const char* schemeName)
{
    return schemeName &&
        (strcmp(schemeName, "http") == 0 || strcmp(schemeName, "https") == 0 ||
         strcmp(schemeName, "ftp") == 0);
}

bool GFile::IsContentOk(const char* acceptedType)
{
    if (!acceptedType || strcmp(acceptedType, "*/*") == 0)
        return IsUsable(format);
    const GFileFormat accepted = ParseMimeType(acceptedType);
    if (accepted != kFormatNone && accepted != kFormatGzip && mimeType != "text/plain" &&
        accepted < kFormatHtml)
        return true;
    return IsUsable(format != kFormatNone ? format : accepted);
}

int GFile::Kill()
{
    killed = 1;
    // The GUI thread never waits for a worker's load step: a file being loaded keeps its
    // reporter until the step ends, and the worker sees the killed flag.
    std::unique_lock<std::recursive_mutex> guard(mutex, std::try_to_lock);
    if (guard.owns_lock()) {
        reporter = nullptr;
        ownerToken = nullptr;
    }
    return 0;
}

int GFile::AddRef()
{
    return ++refCount;
}

int GFile::Release()
{
    const int32_t count = --refCount;
    if (count <= 0)
        delete this;
    return count;
}

void GFile::OnDeviceCreated(GRenderDevice*) { }
void GFile::OnDeviceDestroy(GRenderDevice*) { }
void GFile::OnDeviceReset(GRenderDevice*) { }
void GFile::OnDeviceLost(GRenderDevice*) { }
void GFile::OnDeviceRestored(GRenderDevice*) { }

void GFile::SetState(GFileState newState)
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    state = newState;
}

void GFile::SetReporter(GReporter* newReporter)
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    reporter = newReporter ? newReporter : GReporter::current;
}

const GString& GFile::GetUrl() const
{
    return url.isEmpty() ? localFile : url;
}

const GString& GFile::GetHomeUrl() const
{
    return homeUrl.isEmpty() ? homeFolder : homeUrl;
}

const GString& GFile::GetChildrenBaseUrl() const
{
    return hasChildrenBase ? childrenBaseUrl : GetHomeUrl();
}

GString GFile::GetFullUrl() const
{
    GString full(GetUrl());
    if (!fragment.isEmpty()) {
        full += "#";
        full += fragment;
    }
    return full;
}

void GFile::ClearSessionError()
{
    dontReportErrors = false;
    lastReportedFileError = 0;
    lastReportedInternetError = 0;
}

bool GFile::UseUserCacheDirectory()
{
    GString folder;
    if (!GetUserCacheDirectory(folder))
        return false;
    cacheDirectory = folder;
    // Archives unpacked by programs that did not end cleanly (killed) go now.
    RemoveAbandonedUnpackFolders(folder.getString());
    return true;
}

void GFile::AddFileInUse(GFile* file)
{
    if (!file)
        return;
    std::lock_guard<std::recursive_mutex> listGuard(fileSection);
    if (file == filesInUse || file->prevInUse)
        return;  // already listed
    if (!filesInUse) {
        filesInUse = file;
        return;
    }
    file->prevInUse = filesInUse;
    file->nextInUse = filesInUse->nextInUse;
    if (filesInUse->nextInUse)
        filesInUse->nextInUse->prevInUse = file;
    filesInUse->nextInUse = file;
}

int GFile::DeleteTmpLocalFile(GLocalFileClass kind, const char* path)
{
    if (kind != kLocalTemp && kind != kLocalOther6)
        return 0;
    return IsDeletable(kind, path) && GDeleteFile(path) ? 1 : 0;
}

int GFile::DeleteCachedLocalFile(GLocalFileClass kind, const char* path)
{
    if (kind < kLocalTemp || kind > kLocalOther8)
        return 0;
    if (!IsDeletable(kind, path) || !GDeleteFile(path))
        return 0;
    return kind == kLocalCache ? 2 : 1;
}

int GFile::DeleteCachedLocalFile()
{
    if (localClass != kLocalTemp && localClass != kLocalCache && localClass != kLocalOther7 &&
        localClass != kLocalOther8)
        return 0;
    if (!cacheFile.isEmpty() && cacheFile != localFile) {
        DeleteCachedLocalFile(kLocalCache, cacheFile);
        cacheFile = "";
    }
    const int result = DeleteCachedLocalFile(localClass, localFile);
    localClass = kLocalNone;
    localVerified = false;
    return result;
}
