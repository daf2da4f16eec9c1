#include "resources/GFileRef.h"

#include <vector>

#include "base/GReporter.h"
#include "resources/GBase64DecodeBufferStream.h"
#include "resources/GFileFormat.h"
#include "resources/GFileInfo.h"
#include "resources/GResourceManager.h"
#include "resources/PathUtils.h"

#include <cstring>

namespace {

// A file found in the in-use list may be on its way out: take a reference only while its count
// is still above zero.
bool TryRef(GFile* file)
{
    int32_t count = file->refCount.load();
    while (count > 0) {
        if (file->refCount.compare_exchange_weak(count, count + 1))
            return true;
    }
    return false;
}

Poco::Timestamp Later(Poco::Timestamp a, Poco::Timestamp b)
{
    return b > a ? b : a;
}

}  // namespace

GFileRef::GFileRef() = default;

GFileRef::~GFileRef()
{
    GFile* oldFile;
    Ref<GResourceManager> oldManager;
    {
        std::lock_guard<std::recursive_mutex> guard(mutex);
        oldFile = file;
        file = nullptr;
        oldManager = std::move(manager);
    }
    // A temporary local copy goes with the handle, unless another holder still shares the file.
    const bool lastHolder = !oldFile || oldFile->refCount <= 1;
    if (oldFile)
        oldFile->unref();
    if (oldManager) {
        oldManager->Remove(this);
        oldManager.Clear();
    }
    if (lastHolder)
        GFile::DeleteTmpLocalFile(localClass, localFile);
}

void GFileRef::Release(bool tellManager)
{
    GFile* oldFile;
    {
        std::lock_guard<std::recursive_mutex> guard(mutex);
        oldFile = file;
        file = nullptr;
    }
    if (oldFile)
        oldFile->unref();
    if (tellManager && manager)
        manager->Remove(this);
}

bool NextUrlIndex(int& index, int count)
{
    if (index >= count - 1)
        return false;
    ++index;
    return true;
}

bool GFileRef::NextUrl(int urlCount)
{
    if (!NextUrlIndex(urlIndex, urlCount))
        return false;
    state = kFileSetUp;
    return true;
}

GFile* GFileRef::NewFile()
{
    return new GFile;
}

int GFileRef::Process()
{
    return state;
}

void GFileRef::SetLoader(GFile* newFile)
{
    GFile* old;
    {
        std::lock_guard<std::recursive_mutex> guard(mutex);
        if (newFile == file)
            return;
        if (newFile)
            newFile->ref();
        old = file;
        file = newFile;
    }
    // The last reference deletes the file, which takes the global file list's lock: never under
    // this handle's lock.
    if (old)
        old->unref();
}

namespace {

// A plain file on this machine that is not there (an archive aside, which may stand for its
// unpacked folder): no worker could fetch it. why gives the file system's reason.
bool NamesMissingLocalFile(GFile* f, GString& why)
{
    if (!f->url.isEmpty() || f->localClass != kLocalNamed || f->localFile.isEmpty() ||
        (f->flags & kFileContentInUrl) || isArchiveFmt(f->format))
        return false;
    uint32_t error = 0;
    GString message;
    if (ExistsFile(f->localFile, nullptr, error, message))
        return false;
    why = message;
    return true;
}

}  // namespace

bool GFileRef::PassOverMissing(GFile* f)
{
    if (!moreEntries || !NamesMissingLocalFile(f, failure))
        return false;
    url = f->GetUrl();
    Release(true);
    state = kFileFailed;
    return true;
}

bool GFileRef::PassOverRefusedData(GFile* f)
{
    const GString name = f->GetUrl();
    if (!moreEntries || !tcsprefix(name, "data:"))
        return false;
    // The content is in the entry itself: whether its reader would take it shows from its
    // first bytes here, without a worker.
    Ref<GBase64DecodeBufferStream> content;
    GString why;
    if (FAILED(GBase64DecodeBufferStream::Decode(name, content)) || !content) {
        why = "the data: url has no ',' before its content";
    } else {
        unsigned char head[kContentHeadSize];
        ULONG got = 0;
        content->Read(head, ULONG(sizeof head), &got);
        if (got == 0)
            why = "the data: url holds nothing";
        else if (!RefusesContent(head, size_t(got), GetDataUrlFormat(name), why))
            return false;
    }
    failure = why;
    url = name;
    Release(true);
    state = kFileFailed;
    return true;
}

bool GFileRef::RefusedName(GFile* f)
{
    if (f->state != kFileFailed || f->failure.isEmpty())
        return false;
    KeepFailure(f);
    url = f->GetUrl();
    Release(true);
    state = kFileFailed;
    return true;
}

bool GFileRef::RefusesContent(const unsigned char*, size_t, GFileFormat, GString&)
{
    return false;
}

void GFileRef::KeepFailure(GFile* f)
{
    // A failure the file said itself is not said again.
    if (f->failure.isEmpty() || !(f->flags & kFileKeepFailure))
        return;
    failure = f->failure;
}

void GFileRef::ReleaseResoureManager(bool tellManager)
{
    if (!manager)
        return;
    if (tellManager)
        manager->Remove(this);
    Ref<GResourceManager> old;
    {
        std::lock_guard<std::recursive_mutex> guard(mutex);
        old = std::move(manager);
    }
}

void GFileRef::CopyResults(GFile* f, bool withUrl)
{
    std::lock_guard<std::recursive_mutex> guard(f->mutex);
    localFile = f->localFile;
    format = f->format;
    localClass = f->localClass;
    expiry = f->expires;
    if (withUrl)
        url = f->GetUrl();
    homeUrl = f->GetChildrenBaseUrl();
}

int GFileRef::GetStateFromLoader(bool releaseOnCancel)
{
    GFile* f = file;
    if (!f)
        return kFileSetUp;
    // A worker holds the file's lock from before it marks its phase until it is done, so the
    // results are read under that lock, or not at all yet.
    if (f->workerPhase != 0 || !f->mutex.try_lock())
        return kFileLoading;
    int s;
    {
        std::lock_guard<std::recursive_mutex> fileGuard(f->mutex, std::adopt_lock);
        s = f->state;
        if (!f->killed && s != state && s > kFileLoading)
            CopyResults(f, true);
        if (!f->killed && s != state && (s == kFileFailed || s == kFileUnusable))
            KeepFailure(f);
    }
    if (f->killed) {
        Release(releaseOnCancel);
        return kFileCancelled;
    }
    return s;
}

int GFileRef::GetState()
{
    if (!file)
        return state;
    if (mutex.try_lock()) {
        state = GetStateFromLoader(true);
        mutex.unlock();
    }
    return state;
}

void GFileRef::PrepareFile(GFile* f, const char* home, const char* name, const char* referrer,
                           const char* requester)
{
    f->SetHome(home ? home : "");
    f->Set(name);
    f->referrer = referrer ? referrer : "";
    f->requester = requester ? requester : "";
    f->useThreads = GFile::threadsEnabled;
}

GFile* GFileRef::StartFile(int32_t flags, GFile* parent)
{
    Release(true);
    GFile* f = NewFile();
    SetLoader(f);
    f->flags = flags;
    if (parent) {
        f->reporter = parent->reporter;
        f->ownerToken = parent->ownerToken;
        f->shareGroup = parent->shareGroup;
    }
    return f;
}

int GFileRef::SetupUrl(const char* home, const char* name, const char* referrer,
                       const char* requester, int32_t flags, void* ownerToken, int index,
                       Poco::Timestamp refreshTime, GReporter* reporter, GFile* parent,
                       GString& resolvedUrl, GResourceManager* newManager)
{
    resolvedUrl = "";
    if (!name || !*name) {
        state = kFileNothing;
        return state;
    }
    urlIndex = index;
    failure = "";
    const GString base(home ? home : "");  // a copy first: home may be one of this handle's
    GFile* f = StartFile(moreEntries ? flags | kFileKeepFailure : flags, parent);
    if (reporter)
        f->reporter = reporter;
    f->refreshTime = Later(Poco::Timestamp(0), refreshTime);
    PrepareFile(f, base, name, referrer, requester);
    resolvedUrl = f->GetFullUrl();
    if (RefusedName(f) || PassOverMissing(f) || PassOverRefusedData(f))
        return state;

    if (newManager && newManager != manager) {
        Ref<GResourceManager> held(newManager);
        ReleaseResoureManager(false);
        std::lock_guard<std::recursive_mutex> guard(mutex);
        manager = std::move(held);
    }
    if (newManager && !(flags & kFileNeverShare) && newManager->ShareRequest(this)) {
        std::lock_guard<std::recursive_mutex> guard(mutex);
        state = GetStateFromLoader(true);
        return state;
    }
    {
        std::lock_guard<std::recursive_mutex> fileGuard(f->mutex);
        f->ownerToken = ownerToken;
    }
    CopyResults(f, true);
    state = kFileSetUp;
    GFile::AddFileInUse(f);
    return state;
}

int GFileRef::Load(const char* home, const char* name, const char* referrer, const char* requester,
                   int32_t flags, void* ownerToken, int index, Poco::Timestamp refreshTime,
                   GReporter* reporter, GFile* parent)
{
    if (!name || !*name) {
        state = kFileNothing;
        return state;
    }
    if (!(flags & kFileNoThreadLimit) && GFile::threadsEnabled &&
        GFile::threadsInUse > GFile::maxThreads) {
        state = kFileSetUp;
        return state;
    }
    urlIndex = index;
    failure = "";
    const GString base(home ? home : "");
    GFile* f = StartFile(moreEntries ? flags | kFileKeepFailure : flags, parent);
    if (parent)
        f->refreshTime = parent->refreshTime;
    f->refreshTime = Later(Later(f->refreshTime, refreshTime), expiry);
    if (reporter)
        f->reporter = reporter;
    PrepareFile(f, base, name, referrer, requester);
    if (RefusedName(f) || PassOverMissing(f) || PassOverRefusedData(f))
        return state;

    if (!f->GetFullUrl().isEmpty()) {
        // The files in use are held first and compared after the list is let go: comparing
        // takes a file's mutex, which a worker holds while it parses into a scene that a walk
        // holding that scene's lock may be setting up files from.
        std::vector<Ref<GFile>> inUse;
        {
            std::lock_guard<std::recursive_mutex> listGuard(fileSection);
            for (GFile* g = GFile::filesInUse; g; g = g->nextInUse)
                if (g != f && TryRef(g)) {
                    inUse.emplace_back(g);
                    g->unref();
                }
        }
        GFile* shared = nullptr;
        for (const Ref<GFile>& g : inUse)
            if (g->CanShareRequest(f)) {
                shared = g.get();
                shared->ref();
                break;
            }
        inUse.clear();
        if (shared) {
            SetLoader(shared);  // drops the new file
            shared->unref();    // the handle holds it now
            CopyResults(shared, false);
            std::lock_guard<std::recursive_mutex> guard(mutex);
            state = GetStateFromLoader(true);
            return state;
        }
    }

    {
        std::lock_guard<std::recursive_mutex> fileGuard(f->mutex);
        f->ownerToken = ownerToken;
        f->Process();
        if (isArchiveFmt(f->format))
            f->SetArchiveMainLocalFile(f->format);
    }
    if ((f->flags & kFileContentInUrl) || f->localVerified || ExistsFile(f->localFile)) {
        CopyResults(f, true);
        state = kFileLocal;
    } else {
        KeepFailure(f);
        url = f->GetUrl();
        Release(true);
        state = kFileUnusable;
    }
    return state;
}

// A file a worker is busy with is not read, nor one whose mutex is taken: the handle's copy
// stands in for it.
template <class T, class Get> T GFileRef::FromFile(const T& own, Get get)
{
    std::unique_lock<std::recursive_mutex> guard(mutex, std::try_to_lock);
    GFile* f = guard.owns_lock() ? file : nullptr;
    if (!f || f->workerPhase != 0 || !f->mutex.try_lock())
        return own;
    T value = get(f);
    f->mutex.unlock();
    return value;
}

GString GFileRef::GetUrl()
{
    return FromFile(url, [](GFile* f) { return GString(f->GetUrl()); });
}

GString GFileRef::GetHomeUrl()
{
    return FromFile(homeUrl, [](GFile* f) { return GString(f->GetChildrenBaseUrl()); });
}

GString GFileRef::GetLocalFile()
{
    return FromFile(localFile, [](GFile* f) { return f->localFile; });
}

GFileFormat GFileRef::GetLocalFileFmt()
{
    return FromFile(format, [](GFile* f) { return f->format; });
}
