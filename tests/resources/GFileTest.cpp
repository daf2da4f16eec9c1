/*
 * Checks the GFile object itself: its fresh state, its accessors, when one request may share
 * another's file, what content is accepted, and how it is counted, listed and deleted. The count
 * starts at zero and the object deletes itself when Release brings it back down, while its
 * destructor gives back the progress observer and unlinks it from the static list of files in use.
 * The fixture tests work on real files in a temporary folder, because they check which local
 * copies may be removed from disk.
 */
#include "resources/GFile.h"
#include "ResourceStrings.h"
#include "resources/GFileInfo.h"
#include "resources/IProgressObserver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// A derived request, as the scene and image files are.
class GTestImageFile : public GFile {
    RT_DECLARE_TYPE(GTestImageFile);

public:
    // Counts in a static, since a deleted object can no longer be asked. Other tests delete such
    // files too, so a test must reset the counter before relying on it.
    ~GTestImageFile() override { ++deleted; }
    static int deleted;
};
RT_IMPLEMENT_TYPE(GTestImageFile, GFile)
int GTestImageFile::deleted = 0;

class GFileFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the unique ending over the X characters, so this has to be a writable
        // array and not a pointer to a literal.
        char name[] = "/tmp/orvane-filetest-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        root = name;
        savedCache = GFile::cacheDirectory;
        // The cache lies inside the root, so files beside it can serve as ones outside the cache.
        GFile::cacheDirectory = (root + "/cache/").c_str();
        fs::create_directory(root + "/cache");
    }
    void TearDown() override
    {
        GFile::cacheDirectory = savedCache;
        fs::remove_all(root);
    }
    // Makes an empty file, or empties an existing one, and returns the path so that the call can
    // stand inside another call's arguments.
    std::string Touch(const std::string& path)
    {
        fclose(fopen(path.c_str(), "w"));
        return path;
    }
    std::string root;
    GString savedCache;
};

}  // namespace

TEST(GFile, NewFile)
{
    GReporter reporter;
    GReporter* saved = GReporter::current;
    // A new file picks up the current reporter, so it has to be in place before New runs.
    GReporter::current = &reporter;
    RTRoot* object = TypeId(GFile::info).New();
    // Put back before the first ASSERT, which could leave the test while current still points to a
    // local object.
    GReporter::current = saved;
    ASSERT_NE(object, nullptr);
    EXPECT_STREQ(object->ClassName(), "GFile");
    EXPECT_TRUE(object->IsA(RTRoot::info));
    GFile* file = static_cast<GFile*>(object);
    EXPECT_EQ(file->state, kFileNothing);
    EXPECT_EQ(file->flags, kFileReportErrors);
    EXPECT_EQ(file->reporter, &reporter);
    EXPECT_TRUE(file->localReady);
    EXPECT_TRUE(file->GetUrl().isEmpty());
    EXPECT_TRUE(file->GetHomeUrl().isEmpty());
    EXPECT_EQ(file->lastModified.epochMicroseconds(), 0);
    delete file;
}

TEST(GFile, UrlAccessors)
{
    // GetFullUrl adds '#' only when there is a fragment. GetUrl and GetHomeUrl fall back to the
    // local path and folder when the URL fields are empty.
    GFile file;
    file.url = "http://h/w.wrl";
    EXPECT_EQ(Str(file.GetFullUrl()), "http://h/w.wrl");
    file.fragment = "view";
    EXPECT_EQ(Str(file.GetFullUrl()), "http://h/w.wrl#view");

    GFile local;
    local.localFile = "/Users/me/a.wrl";
    local.homeFolder = "/Users/me/";
    EXPECT_EQ(Str(local.GetUrl()), "/Users/me/a.wrl");
    EXPECT_EQ(Str(local.GetHomeUrl()), "/Users/me/");
    EXPECT_EQ(Str(local.GetChildrenBaseUrl()), "/Users/me/");
    // The flag, not the text, switches to the separate base, so both have to be set.
    local.hasChildrenBase = true;
    local.childrenBaseUrl = "/c/unpacked/";
    EXPECT_EQ(Str(local.GetChildrenBaseUrl()), "/c/unpacked/");
}

TEST(GFile, Protocols)
{
    // The comparison is case-sensitive, and a null protocol is answered with false.
    GFile file;
    EXPECT_TRUE(file.IsProtocolOk("http"));
    EXPECT_TRUE(file.IsProtocolOk("https"));
    EXPECT_TRUE(file.IsProtocolOk("ftp"));
    EXPECT_FALSE(file.IsProtocolOk("HTTP"));
    EXPECT_FALSE(file.IsProtocolOk("gopher"));
    EXPECT_FALSE(file.IsProtocolOk(nullptr));
}

TEST(GFile, SharingTest)
{
    GFile plain;
    GTestImageFile* image = new GTestImageFile;
    // The count starts at 0, so this reference is the one that the final Release gives up to
    // delete the image.
    image->AddRef();
    plain.url = image->url = "http://h/t.png";

    EXPECT_FALSE(plain.CanShareRequest(image));  // a plain file is not of the image's class
    EXPECT_TRUE(image->CanShareRequest(&plain));

    // Only the addresses matter as tokens; the values are not used.
    int owner1 = 0, owner2 = 0;
    image->ownerToken = &owner1;
    plain.ownerToken = &owner2;
    EXPECT_FALSE(image->CanShareRequest(&plain));
    plain.ownerToken = &owner1;
    EXPECT_TRUE(image->CanShareRequest(&plain));

    image->shareGroup = 7;  // a group decides instead of the owner
    EXPECT_FALSE(image->CanShareRequest(&plain));
    plain.shareGroup = 7;
    // Different owners no longer matter once the groups agree.
    plain.ownerToken = &owner2;
    EXPECT_TRUE(image->CanShareRequest(&plain));

    // URLs are compared with case, so t.png and T.png are different files.
    plain.url = "http://h/T.png";
    EXPECT_FALSE(image->CanShareRequest(&plain));
    plain.url = image->url;
    // URL and group match again at this point, so the flag alone causes the refusal.
    image->flags |= kFileNeverShare;
    EXPECT_FALSE(image->CanShareRequest(&plain));
    EXPECT_FALSE(image->CanShareRequest(nullptr));
    image->Release();
}

TEST(GFile, ContentTest)
{
    struct Case {
        const char* accepted;
        GFileFormat format;
        const char* mime;
        bool ok;
    };
    const Case cases[] = {
        {"*/*", 79, "", false},
        {"*/*", 0, "", false},
        {"*/*", 10, "", true},
        {"image/png", 79, "", true},
        {"image/png", 79, "text/plain", false},
        {"text/html", 0, "", false},
        {"text/html", 10, "", true},
        {"model/vrml", 14, "", true},
        {"application/x-gzip-compressed", 79, "", false},
        {"text/xml", 0, "", true},
        {"unknown/type", 0, "", false},
        {"unknown/type", 29, "", true},
    };
    for (const Case& c : cases) {
        GFile file;
        file.format = c.format;
        file.mimeType = c.mime;
        EXPECT_EQ(file.IsContentOk(c.accepted), c.ok) << c.accepted << " " << c.format;
    }
}

TEST(GFile, KillAndState)
{
    GReporter reporter;
    GFile file;
    file.SetReporter(&reporter);
    EXPECT_EQ(file.reporter, &reporter);
    int owner;
    file.ownerToken = &owner;
    EXPECT_EQ(file.Kill(), 0);
    // Kill only marks the file and cuts its ties to reporter and owner; the object itself lives
    // on.
    EXPECT_EQ(file.killed, 1);
    EXPECT_EQ(file.reporter, nullptr);
    EXPECT_EQ(file.ownerToken, nullptr);
    file.SetReporter(nullptr);
    // Passing null selects the current reporter, so after Kill this call attaches the file to one
    // again.
    EXPECT_EQ(file.reporter, GReporter::current);
    file.SetState(kFileQueued);
    EXPECT_EQ(file.state, kFileQueued);
}

TEST(GFile, ReleaseDeletesOnce)
{
    GTestImageFile::deleted = 0;
    GTestImageFile* file = new GTestImageFile;
    // ref and AddRef work on the same count, as do unref and Release, so the two pairs can be
    // mixed.
    EXPECT_EQ(file->ref(), 1);
    EXPECT_EQ(file->AddRef(), 2);
    EXPECT_EQ(file->Release(), 1);
    EXPECT_EQ(GTestImageFile::deleted, 0);
    EXPECT_EQ(file->unref(), 0);
    EXPECT_EQ(GTestImageFile::deleted, 1);

    // Never referenced and released once: deleted as well.
    (new GTestImageFile)->Release();
    EXPECT_EQ(GTestImageFile::deleted, 2);
}

TEST(GFile, DestructorReleasesProgressObserver)
{
    // Lives on the stack, so its Release only counts and must not delete.
    struct Observer : IProgressObserver {
        HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
        ULONG AddRef() override { return ++count; }
        ULONG Release() override { return --count; }
        void OnProgress(float, const char*) override { }
        int IsAborted() override { return 0; }
        ULONG count = 0;
    } observer;
    GFile* file = new GFile;
    // The field is assigned directly, so the reference that the file's destructor gives back has
    // to be taken by hand.
    observer.AddRef();
    file->progressObserver = &observer;
    file->Release();
    EXPECT_EQ(observer.count, 0u);
}

TEST(GFile, FilesInUseList)
{
    // The list is static, so a file left in it by another test would break the order checked
    // below.
    ASSERT_EQ(GFile::filesInUse, nullptr);
    GFile* a = new GFile;
    GFile* b = new GFile;
    GFile* c = new GFile;
    GFile::AddFileInUse(a);
    GFile::AddFileInUse(b);
    GFile::AddFileInUse(c);
    GFile::AddFileInUse(b);  // listed once only
    // The head stays; each new file goes right after it.
    ASSERT_EQ(GFile::filesInUse, a);
    // Adding a, b, c gives first a, b and then a, c, b, because c goes between the head and b.
    EXPECT_EQ(a->nextInUse, c);
    EXPECT_EQ(c->nextInUse, b);
    EXPECT_EQ(b->nextInUse, nullptr);

    delete c;  // from the middle
    // The destructor unlinks the file and joins its neighbours in both directions.
    EXPECT_EQ(a->nextInUse, b);
    EXPECT_EQ(b->prevInUse, a);
    delete a;  // the head moves on
    EXPECT_EQ(GFile::filesInUse, b);
    EXPECT_EQ(b->prevInUse, nullptr);
    delete b;
    EXPECT_EQ(GFile::filesInUse, nullptr);
}

TEST_F(GFileFiles, ExistsFile)
{
    const std::string file = Touch(root + "/a.wrl");
    uint32_t error = 0;
    GString message;
    EXPECT_TRUE(ExistsFile(file.c_str(), nullptr, error, message));
    // With a null info only regular files count; with an info, as below, a folder is found as
    // well, and the caller must look at mode.
    EXPECT_FALSE(ExistsFile(root.c_str(), nullptr, error, message));  // a folder is not a file
    EXPECT_EQ(error, uint32_t(EISDIR));
    EXPECT_FALSE(ExistsFile((root + "/missing.wrl").c_str(), nullptr, error, message));
    EXPECT_EQ(error, 2u);
    EXPECT_EQ(Str(message), "No such file or directory");

    GFileInfo info;
    EXPECT_TRUE(ExistsFile(root.c_str(), &info, error, message));  // folders count here
    EXPECT_TRUE(S_ISDIR(info.mode));
    FILE* f = fopen(file.c_str(), "w");
    fputs("#VRML V2.0 utf8\n", f);
    // Closing writes the buffered text out, so the size read next is the full 16 bytes.
    fclose(f);
    ASSERT_TRUE(ExistsFile(file.c_str(), &info, error, message));
    EXPECT_EQ(info.size, 16);
    EXPECT_EQ(info.path(), file);
    // Division drops the microseconds, leaving whole seconds to compare with st_mtim.
    EXPECT_EQ(info.lastModified.epochMicroseconds() / 1000000, info.status.st_mtim.tv_sec);
    EXPECT_FALSE(ExistsFile((root + "/missing").c_str(), &info, error, message));
}

TEST_F(GFileFiles, DeletingLocalCopies)
{
    // The user's own file is never deleted.
    GFile own;
    // The class given here, not the place on disk, is what marks the file as the user's own.
    own.SetLocalFile(Touch(root + "/own.wrl").c_str(), kLocalNamed, false);
    EXPECT_EQ(own.DeleteCachedLocalFile(), 0);
    EXPECT_TRUE(fs::exists(root + "/own.wrl"));

    GFile cached;
    cached.SetLocalFile(Touch(root + "/cache/c.wrl").c_str(), kLocalCache, false);
    cached.localVerified = true;
    EXPECT_EQ(cached.DeleteCachedLocalFile(), 2);
    EXPECT_FALSE(fs::exists(root + "/cache/c.wrl"));
    // The class is reset after deletion, so the object no longer claims a local copy.
    EXPECT_EQ(cached.localClass, kLocalNone);
    EXPECT_FALSE(cached.localVerified);

    GFile temp;
    temp.SetLocalFile(Touch(root + "/t.tmp").c_str(), kLocalTemp, false);
    EXPECT_EQ(temp.DeleteCachedLocalFile(), 1);
    EXPECT_FALSE(fs::exists(root + "/t.tmp"));

    EXPECT_EQ(GFile::DeleteTmpLocalFile(kLocalTemp, Touch(root + "/t2").c_str()), 1);
    // The temporary form leaves cache files alone, while DeleteCachedLocalFile accepts both kinds.
    EXPECT_EQ(GFile::DeleteTmpLocalFile(kLocalCache, Touch(root + "/cache/t3").c_str()), 0);
    EXPECT_EQ(GFile::DeleteCachedLocalFile(kLocalOther6, Touch(root + "/t4").c_str()), 1);
    EXPECT_EQ(GFile::DeleteCachedLocalFile(kLocalNamed, Touch(root + "/t5").c_str()), 0);
    // A file that is already gone gives 0, the same as one that may not be deleted.
    EXPECT_EQ(GFile::DeleteCachedLocalFile(kLocalTemp, (root + "/gone").c_str()), 0);

    // A "cache file" outside the cache folder is left alone.
    EXPECT_EQ(GFile::DeleteCachedLocalFile(kLocalCache, Touch(root + "/outside").c_str()), 0);
    EXPECT_TRUE(fs::exists(root + "/outside"));
    // The path begins with the cache folder's text but climbs out of it, so comparing prefixes is
    // not enough. The file still exists from the check before, so 0 means refused and not missing.
    EXPECT_EQ(GFile::DeleteCachedLocalFile(kLocalCache, (root + "/cache/../outside").c_str()), 0);
    EXPECT_TRUE(fs::exists(root + "/outside"));
}
