/*
 * Runs the load step of GFile, which turns a name or URL into a readable local file, and checks
 * the returned code, the state, the resulting paths and the messages reported. Most tests set a
 * request up, call Process and then look at processedFile, at the cache folder and at the recorded
 * errors. Local files, url files, data URLs, gzip and zip files and an HTTP server on the loopback
 * address are the sources. CreateStream, ProcessLoad, temporary files and the base64 stream behind
 * data URLs are also tested directly.
 */
#include "base/ReadableFile.h"
#include "resources/ArchiveUnpack.h"
#include "resources/GBase64DecodeBufferStream.h"
#include "resources/GBufferedInputStream.h"
#include "resources/GFile.h"
#include "resources/GFileStream.h"
#include "resources/GURIInputStream.h"

#include "LoaderTestUtil.h"
#include "support/SwapAfterOpen.h"
#include "support/ZipWrite.h"

#include <Poco/Net/HTTPRequestHandler.h>
#include <Poco/Net/HTTPRequestHandlerFactory.h>
#include <Poco/Net/HTTPServer.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>
#include <Poco/Net/ServerSocket.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <atomic>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

const std::string kWorld = "#VRML V2.0 utf8\nShape { geometry Box {} }\n";
// A PNG signature and header, longer than the 40 bytes the format is sniffed from.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + std::string(64, '\x01');

// Answers whether at least one message contains the part, so a test need not know how many other
// messages came or their full wording.
bool Contains(const std::vector<std::string>& texts, const std::string& part)
{
    return std::any_of(texts.begin(), texts.end(),
                       [&](const std::string& t) { return t.find(part) != std::string::npos; });
}

// Serves /world.wrl, /picture.png.gz (gzip of a PNG) and 404 for everything else, counting
// requests.
class WorldServer {
public:
    // Port 0 lets the system pick a free port, which Url reads back from the socket. hits is
    // declared before the server because the factory given to it keeps a reference to the counter.
    WorldServer()
        : socket(Poco::Net::SocketAddress("127.0.0.1", 0)),
          server(new Factory(hits), socket, new Poco::Net::HTTPServerParams)
    {
        server.start();
    }
    // The server is stopped here, before the members are destroyed, because its handlers count
    // through a reference to hits.
    ~WorldServer() { server.stopAll(true); }
    std::string Url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(socket.address().port()) + path;
    }

    // Atomic because handlers run on the server's threads while the test reads the count.
    std::atomic<int> hits {0};

private:
    class Handler : public Poco::Net::HTTPRequestHandler {
    public:
        explicit Handler(std::atomic<int>& hits) : hits(hits) { }
        void handleRequest(Poco::Net::HTTPServerRequest& request,
                           Poco::Net::HTTPServerResponse& response) override
        {
            ++hits;
            response.setKeepAlive(false);
            if (request.getURI() == "/world.wrl") {
                // The charset is sent on purpose of the type check: the remote test expects
                // mimeType to be the bare model/vrml, the form the MIME lookup knows.
                response.setContentType("model/vrml; charset=utf-8");
                response.sendBuffer(kWorld.data(), kWorld.size());
            } else {
                response.setStatusAndReason(Poco::Net::HTTPResponse::HTTP_NOT_FOUND);
                response.sendBuffer("", 0);
            }
        }
        std::atomic<int>& hits;
    };
    class Factory : public Poco::Net::HTTPRequestHandlerFactory {
    public:
        explicit Factory(std::atomic<int>& hits) : hits(hits) { }
        Poco::Net::HTTPRequestHandler*
        createRequestHandler(const Poco::Net::HTTPServerRequest&) override
        {
            return new Handler(hits);
        }
        std::atomic<int>& hits;
    };

    Poco::Net::ServerSocket socket;
    Poco::Net::HTTPServer server;
};

// The test framework builds a new fixture for each test, so recorded messages and the temporary
// directory start afresh. Load returns the code of Process: 0 when the file is ready, a negative
// number otherwise.
class LoadStep : public ::testing::Test {
protected:
    // Sets up a request for name the way a handle does and runs the load step.
    int Load(GFile& file, const std::string& name)
    {
        file.Set(name.c_str());
        return file.Process();
    }
    std::string Put(const std::string& name, const std::string& bytes)
    {
        WriteFile(dir / name, bytes);
        return dir / name;
    }

    RecordingReporter reporter;
    CacheFolderGuard cache;
    TempDir dir;
};

}  // namespace

TEST_F(LoadStep, ExistingLocalFileIsPresent)
{
    GFile file;
    const std::string path = Put("a.wrl", kWorld);
    EXPECT_EQ(0, Load(file, path));
    EXPECT_EQ(kFileLocal, file.state);
    EXPECT_TRUE(file.localVerified);
    // A plain local file is used where it lies: the processed path is the given one and nothing is
    // copied into the cache.
    EXPECT_EQ(path, file.processedFile.c_str());
    EXPECT_EQ(kFormatVrml, file.format);
    EXPECT_TRUE(cache.Entries().empty());
}

TEST_F(LoadStep, MissingLocalFileFailsWithTheSystemsReason)
{
    const std::string path = dir / "missing.wrl";
    GFile file;
    EXPECT_EQ(-1, Load(file, path));
    EXPECT_EQ(kFileFailed, file.state);
    ASSERT_EQ(1u, reporter.errors.size());
    EXPECT_EQ("File Error '" + path + "': No such file or directory (2)\n", reporter.errors[0]);

    GFile quiet;
    // Clearing the flags silences the report but not the failure: the code and state are the same,
    // and the error count below stays at 1.
    quiet.flags = 0;
    EXPECT_EQ(-1, Load(quiet, path));
    EXPECT_EQ(kFileFailed, quiet.state);
    EXPECT_EQ(1u, reporter.errors.size());
}

// A FIFO named by a world (no writer ever comes) is refused at once, with one message, by the load
// step and by every opener of world data: opening it to read would wait forever.
TEST_F(LoadStep, FifoIsRefusedWithoutBlocking)
{
    // The extensions send the same kind of file down different roads: plain world, image, gzip and
    // zip.
    for (const char* name : {"pipe.wrl", "pipe.png", "pipe.wrl.gz", "pipe.zip"}) {
        SCOPED_TRACE(name);
        const std::string path = dir / name;
        ASSERT_EQ(0, mkfifo(path.c_str(), 0600));
        // Cleared in each round so that the count of 1 below speaks for this name alone.
        reporter.errors.clear();
        GFile file;
        EXPECT_EQ(-1, Load(file, path));
        EXPECT_EQ(kFileFailed, file.state);
        ASSERT_EQ(1u, reporter.errors.size());
        EXPECT_EQ("File Error '" + path + "': not a regular file (a pipe, device or socket) (22)\n",
                  reporter.errors[0]);
    }
    const std::string fifo = dir / "pipe.wrl";
    HRESULT result = S_OK;
    GFileStream stream(fifo.c_str(), 1, 0, nullptr, &result);
    EXPECT_EQ(-1, stream.GetDescriptor());
    EXPECT_TRUE(FAILED(result));
    // The reason is left in errno, so it has to be checked straight after this call, before
    // another one can overwrite it.
    EXPECT_EQ(nullptr, FopenReadableFile(fifo.c_str()));
    EXPECT_EQ(kNotRegularFileErrno, errno);
    // The unpackers open files by themselves, so each needs its own refusal: gzip answers -1 and
    // the zip listing comes back empty.
    EXPECT_EQ(-1, gz_file_uncompress((dir / "pipe.wrl.gz").c_str(), (dir / "out").c_str(), 0));
    EXPECT_TRUE(zip_entry_names((dir / "pipe.zip").c_str()).empty());
}

TEST_F(LoadStep, EmptyRequestAndUnreadableUrlFile)
{
    GFile empty;
    // With no name set there is nothing to fail on, so the state stays kFileNothing and the result
    // has its own code, different from the -1 of a failed load.
    EXPECT_EQ(-99992, empty.Process());
    EXPECT_EQ(kFileNothing, empty.state);
    EXPECT_TRUE(Contains(reporter.warnings, "Empty url given"));

    GFile urlFile;
    urlFile.Set((dir / "gone.url").c_str());
    EXPECT_EQ(-1, urlFile.Process());
    EXPECT_EQ(kFileSetUp, urlFile.state);  // left as it was
    EXPECT_TRUE(Contains(reporter.warnings, "Can't read url from url file " + (dir / "gone.url")));
}

TEST_F(LoadStep, UrlFileLeadsToItsLocalFile)
{
    const std::string world = Put("w.wrl", kWorld);
    // A url file is lines of a key, a tab and a value. The load goes on with the value, so the
    // processed path is that of the world and not of the link.
    const std::string link = Put("link.url", "file\t" + world + "\nend\n");
    GFile file;
    EXPECT_EQ(0, Load(file, link));
    EXPECT_EQ(kFileLocal, file.state);
    EXPECT_EQ(world, file.processedFile.c_str());
}

TEST_F(LoadStep, FileUrlKeepsTheRootOfAnAbsolutePath)
{
    const std::string path = Put("a.wrl", kWorld);
    // The path itself begins with a slash, so the three forms carry one, three and four slashes
    // after the colon. Each must lead to the same absolute path with its first slash kept.
    for (const std::string& url : {"file:" + path, "file://" + path, "file:///" + path}) {
        GFile file;
        file.SetUrl(url.c_str());
        EXPECT_EQ(0, file.Process()) << url;
        EXPECT_EQ(kFileLocal, file.state) << url;
        EXPECT_EQ(path, file.processedFile.c_str()) << url;
    }
}

TEST_F(LoadStep, FileUrlsThatPointAtEachOtherEnd)
{
    // A url file whose url is a file: URL naming the url file itself.
    const std::string self = dir / "self.url";
    WriteFile(self, "url\tfile:" + self + "\n");
    GFile file;
    // The url file leads to the file: URL and that leads back to the url file. The load has to
    // notice the circle and end as kFileFailed; otherwise it would go round without end.
    EXPECT_EQ(-1, Load(file, self));
    EXPECT_EQ(kFileFailed, file.state);
}

TEST_F(LoadStep, RefusedSchemeFailsNamingTheSchemeAndTheUrl)
{
    for (const char* url : {"gopher://h/x", "javascript:alert(1)", "foo://bar/x.wrl"}) {
        SCOPED_TRACE(url);
        reporter.errors.clear();
        GFile file;
        EXPECT_EQ(-1, Load(file, url));
        EXPECT_EQ(kFileFailed, file.state);
        ASSERT_EQ(1u, reporter.errors.size());
        // Position 0 means the message starts with the scheme complaint; the next check wants the
        // full URL in it as well, so a user can find the entry in the world.
        EXPECT_EQ(0u, reporter.errors[0].find("Unsupported URL scheme \"")) << reporter.errors[0];
        EXPECT_NE(std::string::npos, reporter.errors[0].find(url)) << reporter.errors[0];
    }
}

TEST_F(LoadStep, DataUrlLoadsWithoutTouchingTheDisk)
{
    GFile file;
    EXPECT_EQ(0, Load(file, "data:model/vrml;base64,I1ZSTUwgVjIuMCB1dGY4Cg=="));
    EXPECT_EQ(kFileLocal, file.state);
    EXPECT_EQ(kFormatVrml, file.format);
    EXPECT_EQ(kLocalInUrl, file.localClass);
    // There is no file to name: the content stays in the URL, and the kFileContentInUrl flag marks
    // that. CreateStream below decodes it from there, still without writing to the cache.
    EXPECT_TRUE(file.processedFile.isEmpty());
    EXPECT_TRUE(file.flags & kFileContentInUrl);
    EXPECT_EQ("model/vrml", std::string(file.mimeType.c_str()));
    EXPECT_TRUE(cache.Entries().empty());

    Ref<GBufferedInputStream> stream;
    uint32_t flags = 0;
    GFileFormat format = kFormatNone;
    ASSERT_EQ(S_OK, file.CreateStream(stream, flags, format));
    EXPECT_EQ("#VRML V2.0 utf8\n", ReadAll(stream));
    EXPECT_EQ(kFormatVrml, format);
    EXPECT_TRUE(cache.Entries().empty());

    GFile plain;  // a media type without parameters ends at the ','
    EXPECT_EQ(0, Load(plain, "data:image/png,xyz"));
    EXPECT_EQ("image/png", std::string(plain.mimeType.c_str()));
}

TEST_F(LoadStep, GzippedImageIsUnpackedIntoTheCache)
{
    const std::string packed = Put("t.png.gz", GzipMember(kPng));
    GFile file;
    EXPECT_EQ(0, Load(file, packed));
    EXPECT_EQ(kFileLocal, file.state);
    EXPECT_EQ(kLocalCache, file.processedClass);
    const std::string unpacked = file.processedFile.c_str();
    EXPECT_EQ(0u, unpacked.find(cache.Path())) << unpacked;
    // Only the .gz is dropped from the name, so the unpacked file can still be recognised by its
    // extension.
    EXPECT_EQ(".png", fs::path(unpacked).extension().string());
    EXPECT_EQ(kPng, ReadFile(unpacked));
    EXPECT_TRUE(fs::exists(packed));  // the source stays
    // Nothing half-written is left beside it.
    EXPECT_EQ(1u, cache.Entries().size());
}

TEST_F(LoadStep, GzippedWorldIsLeftToTheReader)
{
    const std::string packed = Put("a.wrl.gz", GzipMember(kWorld));
    GFile file;
    EXPECT_EQ(0, Load(file, packed));
    // Unlike the image above, a packed world is not unpacked to disk: the request keeps the .gz
    // path, for the stream that reads it to decode.
    EXPECT_EQ(packed, file.processedFile.c_str());
    EXPECT_TRUE(cache.Entries().empty());
}

TEST_F(LoadStep, ZipArchiveIsExtractedIntoTheCache)
{
    const std::string archive = dir / "w.zip";
    {
        zipFile zip = zipOpen(archive.c_str(), APPEND_STATUS_CREATE);
        ASSERT_NE(nullptr, zip);
        zip_fileinfo info {};
        ASSERT_EQ(ZIP_OK,
                  zipOpenNewFileInZip(zip, "main.wrl", &info, nullptr, 0, nullptr, 0, nullptr,
                                      Z_DEFLATED, 6));
        zipWriteInFileInZip(zip, kWorld.data(), unsigned(kWorld.size()));
        zipCloseFileInZip(zip);
        zipClose(zip, nullptr);
    }
    GFile file;
    EXPECT_EQ(0, Load(file, archive));
    EXPECT_EQ(kFileLocal, file.state);
    EXPECT_EQ(kFormatZip, file.format);
    // For an archive the base for names inside it is the folder it was unpacked to, so main.wrl is
    // looked for there.
    const std::string folder = file.GetChildrenBaseUrl().c_str();
    EXPECT_EQ(0u, folder.find(cache.Path())) << folder;
    EXPECT_EQ(kWorld, ReadFile((fs::path(folder) / "main.wrl").string()));
}

// The names of an archive's world resolve in the world's own folder inside the unpacked archive.
// The folder stays while anything holds it: the request that unpacked it, or a request for a file
// inside it (another world of the archive, opened by an Anchor), and goes with the last.
TEST_F(LoadStep, AnArchiveFolderStaysWhileAFileInsideItIsHeld)
{
    const std::string archive =
        WriteZip(dir / "site.zip", {{"site/index.wrl", kWorld}, {"site/page2.wrl", kWorld}});
    // Declared outside the block so that the paths can still be checked after both requests are
    // gone.
    std::string folder, page;
    {
        Ref<GFile> first = new GFile;
        EXPECT_EQ(0, Load(*first, archive));
        ASSERT_EQ(kFileLocal, first->state);
        const std::string base = first->GetChildrenBaseUrl().c_str();
        folder = first->processedFile.c_str();
        EXPECT_EQ(folder + "site/", base);
        Ref<GFile> second = new GFile;
        // The home is the base that the relative name page2.wrl is joined to, which makes the
        // second request point into the folder unpacked by the first.
        second->SetHome(base.c_str());
        EXPECT_EQ(0, Load(*second, "page2.wrl"));
        EXPECT_EQ(kFileLocal, second->state);
        page = second->processedFile.c_str();
        EXPECT_EQ(base + "page2.wrl", page);
        // Lets go of the request that did the unpacking. The second one now holds the folder
        // alone, so its page must still exist; the folder goes when the block ends.
        first = nullptr;
        EXPECT_TRUE(fs::exists(page));
    }
    EXPECT_FALSE(fs::exists(folder));
}

// A zip archive or a gzip file is opened once and unpacked from that descriptor: a file put under
// its name after the open (a FIFO, whose open would wait for good) is never read.
TEST_F(LoadStep, AnArchiveIsUnpackedFromTheFileItChecked)
{
    const std::string zipped = WriteZip(dir / "w.zip", {{"main.wrl", kWorld}});
    const std::string otherZip = WriteZip(dir / "other.zip", {{"other.wrl", kWorld}});
    {
        const SwapAfterOpen swap(zipped, otherZip);
        GFile file;
        EXPECT_EQ(0, Load(file, zipped));
        // Proves that the swap took place. Without this check the test would also pass if the file
        // had not been replaced at all.
        EXPECT_TRUE(SwapAfterOpen::Done());
        EXPECT_EQ(kFileLocal, file.state);
        const fs::path folder = file.processedFile.c_str();
        EXPECT_EQ(kWorld, ReadFile((folder / "main.wrl").string()));
        EXPECT_FALSE(fs::exists(folder / "other.wrl"));
    }
    const std::string packed = Put("t.png.gz", GzipMember(kPng));
    // The replacement unpacks to a different, longer picture, so a second open by name would show
    // in the comparison.
    const std::string other = Put("other.gz", GzipMember(kPng + "another picture"));
    {
        const SwapAfterOpen swap(packed, other);
        GFile file;
        EXPECT_EQ(0, Load(file, packed));
        EXPECT_TRUE(SwapAfterOpen::Done());
        EXPECT_EQ(kFileLocal, file.state);
        EXPECT_EQ(kPng, ReadFile(file.processedFile.c_str()));
    }
    // The descriptor roads refuse what is not a regular file, and never wait on it.
    const std::string fifo = dir / "pipe";
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    // Opening a FIFO to read normally waits for a writer; O_NONBLOCK makes the open return at
    // once, so the test gets a descriptor to pass on.
    const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(kUnpackOpenFailed, zip_descriptor_uncompress(fd, fifo.c_str(), dir.path.c_str(), 0));
    EXPECT_TRUE(zip_entry_names(fd).empty());
    ::close(fd);
    reporter.errors.clear();
    EXPECT_EQ(kUnpackOpenFailed, zip_file_uncompress(fifo.c_str(), dir.path.c_str(), 1));
    ASSERT_EQ(1u, reporter.errors.size());
    EXPECT_EQ(0u, reporter.errors[0].find("unzip OpenError for " + fifo + " \n"));
}

TEST_F(LoadStep, GzipInTheCacheUnderItsOwnNameKeepsItsSource)
{
    const std::string source = cache.Path() + "blob.bin";
    // The name has no .gz ending, so that the data is packed can be learned only from its content.
    // With no ending to drop, the unpacked file needs another name, or it would overwrite its own
    // source.
    const std::string packed = GzipMember(kPng);
    WriteFile(source, packed);
    GFile file;
    file.SetUrl("cache:blob.bin");
    EXPECT_EQ(0, file.Process());
    EXPECT_EQ(kFileLocal, file.state);
    EXPECT_NE(source, file.processedFile.c_str());
    EXPECT_EQ(packed, ReadFile(source));
    EXPECT_EQ(kPng, ReadFile(file.processedFile.c_str()));
}

TEST_F(LoadStep, RemoteWorldIsFetchedIntoItsCacheFile)
{
    WorldServer server;
    GFile file;
    EXPECT_EQ(0, Load(file, server.Url("/world.wrl")));
    EXPECT_EQ(kFileLocal, file.state);
    EXPECT_TRUE(file.localVerified);
    EXPECT_EQ(kLocalCache, file.localClass);
    const std::string local = file.processedFile.c_str();
    EXPECT_EQ(0u, local.find(cache.Path())) << local;
    EXPECT_EQ(kWorld, ReadFile(local));
    EXPECT_EQ("model/vrml", std::string(file.mimeType.c_str()));
    EXPECT_EQ(kFormatVrml, file.format);
    EXPECT_EQ(1u, cache.Entries().size());  // no temporary file left behind

    // Present and fresh: the cache file serves the next request.
    GFile again;
    // A second request object with the same URL: the count of server hits stays at 1, so the
    // answer came from the cache file.
    EXPECT_EQ(0, Load(again, server.Url("/world.wrl")));
    EXPECT_EQ(1, server.hits.load());

    // Opened as a stream, the verified cache file is read, not the network.
    Ref<GBufferedInputStream> stream;
    uint32_t flags = 0;
    GFileFormat format = kFormatNone;
    ASSERT_EQ(S_OK, again.CreateStream(stream, flags, format));
    EXPECT_FALSE(flags & 0x04);
    EXPECT_EQ(kWorld, ReadAll(stream));
    EXPECT_EQ(1, server.hits.load());
}

TEST_F(LoadStep, MissingRemoteFileFailsAndLeavesNoCacheFile)
{
    WorldServer server;
    GFile file;
    EXPECT_EQ(-1, Load(file, server.Url("/nothing.wrl")));
    EXPECT_EQ(kFileFailed, file.state);
    EXPECT_EQ(1u, reporter.errors.size());
    // The reply with status 404 must not be kept, or the next request would find a cache file and
    // take it for the world.
    EXPECT_TRUE(cache.Entries().empty());
}

TEST(Base64Stream, DecodesReadsSeeksAndStats)
{
    Ref<GBase64DecodeBufferStream> stream;
    // The line break and space inside the base64 text are skipped: SGVs gives "Hel" and bG8= gives
    // "lo", five bytes together.
    ASSERT_EQ(S_OK,
              GBase64DecodeBufferStream::Decode("data:text/plain;base64,SGVs\r\n bG8=", stream));
    STATSTG record;
    ASSERT_EQ(S_OK, stream->Stat(&record, 0));
    EXPECT_EQ(5u, record.cbSize.QuadPart);
    EXPECT_EQ(unsigned(STGTY_STREAM), record.type);

    char bytes[10];
    ULONG got = 99;
    EXPECT_EQ(S_OK, stream->Read(bytes, 10, &got));
    EXPECT_EQ("Hello", std::string(bytes, got));
    EXPECT_EQ(S_OK, stream->Read(bytes, 10, &got));
    EXPECT_EQ(0u, got);
    EXPECT_EQ(E_INVALIDARG, stream->Read(nullptr, 1, &got));

    ULARGE_INTEGER where;
    // The size is 5, so position 5 is the end and allowed, while 6 fails and sets the reported
    // position to all ones.
    EXPECT_EQ(S_OK, stream->Seek({5}, STREAM_SEEK_SET, &where));
    EXPECT_EQ(5u, where.QuadPart);
    EXPECT_EQ(E_FAIL, stream->Seek({6}, STREAM_SEEK_SET, &where));
    EXPECT_EQ(~uint64_t(0), where.QuadPart);
    // Two back from the end is 5 - 2 = 3, and the read from there gives the last two letters.
    EXPECT_EQ(S_OK, stream->Seek({-2}, STREAM_SEEK_END, &where));
    EXPECT_EQ(3u, where.QuadPart);
    EXPECT_EQ(S_OK, stream->Read(bytes, 10, &got));
    EXPECT_EQ("lo", std::string(bytes, got));
    // 7 is none of the three seek origins.
    EXPECT_EQ(E_INVALIDARG, stream->Seek({0}, 7, &where));
}

TEST(Base64Stream, DecodesPercentEncodedTextAndRefusesFormsWithoutData)
{
    Ref<GBase64DecodeBufferStream> stream;
    // None of these has the comma that separates the header from the data, so the decode fails
    // instead of giving an empty stream.
    for (const char* url : {"data", "data:text/plain;base64", "data:text/plain"})
        EXPECT_EQ(E_FAIL, GBase64DecodeBufferStream::Decode(url, stream)) << url;
    // In plain data %65 becomes "e", while the unfinished %2 at the end is kept as it stands. The
    // word base64 may be in capitals. Percent signs are resolved before base64: %2B turns into
    // "+", and "+bG8" decodes to the bytes F9 B1 BC.
    const struct {
        const char* url;
        std::string bytes;
    } cases[] = {
        {"data:text/plain,Hello", "Hello"},
        {"data:text/plain;charset=utf-8,H%65llo%20%E2%82%AC%2", "Hello \xE2\x82\xAC%2"},
        {"data:,100%25%0A", "100%\n"},
        {"data:text/plain;BASE64,SGVs%2BbG8=", "Hel\xF9\xB1\xBC"},
        {"data:model/vrml;base64,I1ZSTUwgVjIuMCB1dGY4Cg==", "#VRML V2.0 utf8\n"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(S_OK, GBase64DecodeBufferStream::Decode(c.url, stream)) << c.url;
        char bytes[64];
        ULONG got = 0;
        EXPECT_EQ(S_OK, stream->Read(bytes, sizeof bytes, &got));
        EXPECT_EQ(c.bytes, std::string(bytes, got)) << c.url;
    }
    // Base64 data of no length is valid: the decode succeeds and the first read is already the
    // end.
    ASSERT_EQ(S_OK, GBase64DecodeBufferStream::Decode("data:;base64,", stream));
    char c;
    ULONG got = 1;
    EXPECT_EQ(S_OK, stream->Read(&c, 1, &got));
    EXPECT_EQ(0u, got);
}

TEST_F(LoadStep, StreamOfAMissingLocalFileReportsTheOpenError)
{
    GFile file;
    // The load step is not run here, so the missing file is first met by CreateStream, which has
    // to report it itself.
    file.Set((dir / "gone.wrl").c_str());
    Ref<GBufferedInputStream> stream;
    uint32_t flags = 0;
    GFileFormat format = kFormatNone;
    EXPECT_LT(file.CreateStream(stream, flags, format), 0);
    EXPECT_FALSE(stream);
    ASSERT_EQ(1u, reporter.errors.size());
    // 0x80070002 is system error 2, file not found, in the form of an HRESULT.
    EXPECT_EQ(
        0u,
        reporter.errors[0].find("Stream open error : No such file or directory (0x80070002) for " +
                                (dir / "gone.wrl")));
    EXPECT_EQ(E_POINTER, file.CreateStream(nullptr, stream, flags, format));
}

TEST_F(LoadStep, StreamCopiedToATemporaryFile)
{
    GFile file;
    Ref<MemoryStream> source = new MemoryStream(kWorld);
    ASSERT_EQ(S_OK, file.WriteStreamToTempFile(source));
    EXPECT_EQ(kLocalTemp, file.localClass);
    // The path is copied before the deletion, so that the check at the end does not depend on what
    // the request keeps in localFile afterwards.
    const std::string temp = file.localFile.c_str();
    EXPECT_EQ(kWorld, ReadFile(temp));
    EXPECT_EQ(1, file.DeleteCachedLocalFile());
    EXPECT_FALSE(fs::exists(temp));
}

TEST_F(LoadStep, ProcessLoadFollowsRedirectsAndReadsRefusedUrlsThemselves)
{
    const std::string world = Put("a.wrl", kWorld);
    GFile redirected;
    redirected.SetUrl("http://h/old.wrl");
    redirected.redirectUrl = ("file://" + world).c_str();
    // ProcessLoad takes the result code of a fetch. With -99998 and a redirect URL set, the
    // request is processed again under the new URL, here a local file, and ends as kFileLocal.
    EXPECT_EQ(0, redirected.ProcessLoad(-99998));
    EXPECT_EQ(kFileLocal, redirected.state);
    EXPECT_EQ(world, redirected.processedFile.c_str());

    GFile loop;
    loop.SetUrl("http://h/same.wrl");
    loop.redirectUrl = "http://h/same.wrl";
    // A redirect to the current URL would repeat without end, so the code is handed back unchanged
    // with a warning.
    EXPECT_EQ(-99998, loop.ProcessLoad(-99998));
    EXPECT_TRUE(Contains(reporter.warnings, "Redirected url http://h/same.wrl matches current !"));

    GFile refused;
    refused.SetUrl("gopher://h/x");
    // For -99994 the URL itself becomes the processed name and the result turns into 0; an
    // ordinary failure such as -1 below is passed through.
    EXPECT_EQ(0, refused.ProcessLoad(-99994));
    EXPECT_EQ("gopher://h/x", std::string(refused.processedFile.c_str()));
    EXPECT_EQ(-1, refused.ProcessLoad(-1));
}
