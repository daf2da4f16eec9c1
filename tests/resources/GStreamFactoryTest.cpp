/*
 * Opens files and in-memory streams through GStreamFactory, compares the status, flags and format
 * that come back, and reads the content to its end. OpenFile and OpenStream gather the results of
 * one open in an Opened for the tests to check. The content is compared as well as the format
 * because the bytes used for sniffing must still reach the reader. Formats are plain numbers here,
 * such as 10 for VRML text, 14 for X3D and 0 when nothing matches.
 */
#include "resources/GStreamFactory.h"
#include "StreamTestUtil.h"
#include "base/GReporter.h"

#include <cerrno>
#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// The starting values are ones no test expects, so a result the factory did not write shows up as
// a mismatch.
struct Opened {
    HRESULT hr = E_UNEXPECTED;
    Ref<GBufferedInputStream> stream;
    uint32_t flags = 0xFFFF;
    GFileFormat format = -1;
};

Opened OpenFile(const std::string& path)
{
    Opened o;
    o.hr =
        GStreamFactory::CreateFileInputStream(path.c_str(), nullptr, o.stream, o.flags, o.format);
    return o;
}

Opened OpenStream(IStream* source, GFileFormat known)
{
    Opened o;
    o.format = known;
    o.hr = GStreamFactory::CreateInputStream(source, nullptr, o.stream, o.flags, o.format);
    return o;
}

const std::string vrml = "#VRML V2.0 utf8\nTransform { children Shape { geometry Sphere {} } }\n";

// Takes the place of the current reporter and puts the old one back when it goes, so it has to
// exist before the stream is read, and nested instances must end in reverse order.
class Warnings : public GReporter {
public:
    Warnings() : previous(GReporter::current) { GReporter::current = this; }
    ~Warnings() override { GReporter::current = previous; }
    int Warning1(const char* text) override
    {
        said.push_back(text);
        return 0;
    }
    std::vector<std::string> said;
    GReporter* previous;
};

}  // namespace

// A file that another program keeps appending to is read no further than the size it had when
// it was opened, and that it changed is said once; a file that shrank is read to its new end.
TEST(GStreamFactory, AFileIsReadToItsSizeAtOpenAndAChangeIsSaidOnce)
{
    TempDir dir;
    const std::string original = vrml + SampleText(300000);
    struct Case {
        const char* name;
        std::string after;  // the file's content once the stream is open
        std::string read;   // empty: some part of the file as it was
        size_t warnings;
    } cases[] = {
        {"unchanged", original, original, 0},
        {"grown", original + SampleText(500000), original, 1},
        {"shrunk", vrml, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir / "growing.wrl";
        WriteFile(path, original);
        Warnings warnings;
        Opened o = OpenFile(path);
        ASSERT_EQ(S_OK, o.hr);
        // Another program writes in place (the open stream keeps reading the same file).
        if (c.after != original) {
            // "r+" overwrites in place without emptying the file first, as "w" would. In the
            // shrunk case the bytes written equal the old beginning, so only the cut below changes
            // the file.
            FILE* file = std::fopen(path.c_str(), "r+");
            ASSERT_NE(nullptr, file);
            ASSERT_EQ(c.after.size(), std::fwrite(c.after.data(), 1, c.after.size(), file));
            std::fflush(file);
            if (c.after.size() < original.size()) {
                ASSERT_EQ(0, ftruncate(fileno(file), off_t(c.after.size())));
            }
            std::fclose(file);
        }
        const std::string read = ReadAll(o.stream, 4096);
        // How much was read before the cut is left open, so the shrunk case only asks for a
        // beginning of the original. An empty read passes too, because find gives 0 for an empty
        // string.
        if (!c.read.empty())
            EXPECT_EQ(c.read, read);
        else
            EXPECT_EQ(0u, original.find(read));
        char x;
        // Starts at 7 so that the 0 must come from Read: reaching the end is S_OK with no bytes,
        // not an error.
        ULONG got = 7;
        EXPECT_EQ(S_OK, o.stream->Read(&x, 1, &got));
        EXPECT_EQ(0u, got);
        ASSERT_EQ(c.warnings, warnings.said.size());
        if (c.warnings) {
            EXPECT_NE(std::string::npos, warnings.said[0].find(path)) << warnings.said[0];
        }
    }
}

TEST(GStreamFactory, PlainFilesAreSniffedAndReplayedFromTheFirstByte)
{
    TempDir dir;
    struct Case {
        std::string content;
        GFileFormat format;
    };
    // A lone 0x1f is only the first half of the gzip mark 1f 8b, so it stays plain content. The
    // empty file opens too.
    for (const Case& c : {Case {"GIF89", 33}, Case {"\x1f", 0}, Case {"", 0}, Case {vrml, 10},
                          Case {SampleText(100000), 0}}) {
        WriteFile(dir / "f", c.content);
        Opened o = OpenFile(dir / "f");
        ASSERT_EQ(S_OK, o.hr);
        ASSERT_TRUE(o.stream);
        EXPECT_EQ(GStreamFactory::localFile, o.flags);
        EXPECT_EQ(c.format, o.format);
        EXPECT_EQ(c.content, ReadAll(o.stream, 3));
        char x;
        ULONG got = 7;
        EXPECT_EQ(S_OK, o.stream->Read(&x, 1, &got));
        EXPECT_EQ(0u, got);
    }
}

TEST(GStreamFactory, GzipFilesAreDecodedAndSniffedByTheirContent)
{
    TempDir dir;
    struct Case {
        std::string gz;
        std::string content;
        GFileFormat format;
    };
    const std::string big = SampleText(200000);
    // The second case splits the VRML header between two gzip members, so the reader has to carry
    // on into the next member to return the full text.
    for (const Case& c :
         {Case {GzipMember(vrml, gzName), vrml, 10},
          Case {GzipMember("#VRML V2.0 ") + GzipMember("utf8\n"), "#VRML V2.0 utf8\n", 10},
          Case {GzipMember("GIF"), "GIF", 33}, Case {GzipMember(""), "", 0},
          Case {GzipMember(big), big, 0}}) {
        WriteFile(dir / "w.wrz", c.gz);
        Opened o = OpenFile(dir / "w.wrz");
        ASSERT_EQ(S_OK, o.hr);
        EXPECT_EQ(GStreamFactory::localFile | GStreamFactory::gzip, o.flags);
        EXPECT_EQ(c.format, o.format);
        HRESULT failure = E_FAIL;
        EXPECT_EQ(c.content, ReadAll(o.stream, 1000, &failure));
        EXPECT_EQ(S_OK, failure);
    }
}

TEST(GStreamFactory, BrokenInputFails)
{
    TempDir dir;
    Opened missing = OpenFile(dir / "missing.wrl");
    EXPECT_TRUE(FAILED(missing.hr));
    EXPECT_EQ(ENOENT, missing.hr & 0xFFFF);
    EXPECT_FALSE(missing.stream);
    EXPECT_EQ(0u, missing.flags);

    // This one already fails in the open, yet a stream object is handed back: callers must go by
    // hr, not by whether the stream is null.
    WriteFile(dir / "bad.wrz", GzipMember(vrml, 0, false, 9));
    Opened bad = OpenFile(dir / "bad.wrz");
    EXPECT_EQ(E_FAIL, bad.hr);
    EXPECT_TRUE(bad.stream);

    // A gzip checksum follows the packed data, so a wrong one is noticed only at the end: the open
    // succeeds and the whole text arrives before the failure.
    WriteFile(dir / "crc.wrz", GzipMember(vrml, 0, true));
    Opened crc = OpenFile(dir / "crc.wrz");
    EXPECT_EQ(S_OK, crc.hr);
    HRESULT failure = S_OK;
    EXPECT_EQ(vrml, ReadAll(crc.stream, 4096, &failure));
    EXPECT_EQ(E_FAIL, failure);

    Opened none = OpenStream(nullptr, 0);
    EXPECT_EQ(E_POINTER, none.hr);
}

TEST(GStreamFactory, GzipStreamsTakeTheirFormatFromTheContentUnlessItIsKnown)
{
    struct Case {
        GFileFormat known;
        GFileFormat expected;
    };
    // A given format of 77 is replaced by the sniffed 10 just as 0 is, while 29 is kept, so not
    // every non-zero format wins.
    for (const Case& c : {Case {0, 10}, Case {77, 10}, Case {29, 29}}) {
        Ref<MemoryStream> source = new MemoryStream(GzipMember(vrml), 3, false);
        Opened o = OpenStream(source, c.known);
        ASSERT_EQ(S_OK, o.hr);
        EXPECT_EQ(GStreamFactory::gzip, o.flags);
        EXPECT_EQ(c.expected, o.format);
        EXPECT_EQ(vrml, ReadAll(o.stream, 10));
    }
    Ref<MemoryStream> tiny = new MemoryStream(GzipMember("GIF"), 0, false);
    Opened o = OpenStream(tiny, 0);
    ASSERT_EQ(S_OK, o.hr);
    EXPECT_EQ(33, o.format);
    EXPECT_EQ("GIF", ReadAll(o.stream));
}

TEST(GStreamFactory, XmlIsSniffedForItsKindWithoutLosingBytes)
{
    const std::string x3d = "<?xml version=\"1.0\"?>\n<!DOCTYPE X3D>\n<X3D profile='Immersive'>"
                            "<Scene/></X3D>\n";
    const std::string collada = "<?xml version=\"1.0\"?>" + std::string(300, ' ') + "<COLLADA/>";
    // The root element starts at offset 321 in collada but at 621 here. Only the first is
    // recognised; this text stays at the general XML format 80 although its root is X3D, so the
    // search covers a limited stretch at the start.
    const std::string other = "<?xml version=\"1.0\"?>" + std::string(600, ' ') + "<X3D/>";
    struct Case {
        std::string text;
        GFileFormat known, expected;
        bool seekable;
    };
    // A known format of 80 is still narrowed to 14. Where seekable is false the source cannot be
    // rewound, so the sniffed bytes have to be kept and replayed.
    for (const Case& c :
         {Case {x3d, 0, 14, true}, Case {x3d, 0, 14, false}, Case {x3d, 80, 14, false},
          Case {collada, 0, 16, false}, Case {other, 0, 80, true}, Case {x3d, 14, 14, false}}) {
        Ref<MemoryStream> source = new MemoryStream(c.text, 5, c.seekable);
        Opened o = OpenStream(source, c.known);
        ASSERT_EQ(S_OK, o.hr);
        EXPECT_EQ(0u, o.flags);
        EXPECT_EQ(c.expected, o.format);
        EXPECT_EQ(c.text, ReadAll(o.stream, 64));
    }
}

TEST(GStreamFactory, GzippedCorpusWorldIsSniffedAsItsFormat)
{
    const std::string base = ORVANE_SHARED_DIR "/corpus/sourcebook/Chapter02-Introduction/";
    const std::string world = ReadFile(base + "Figure02.1Hut.wrl");
    const std::string xml = ReadFile(base + "Figure02.1Hut.x3d");
    if (world.empty() || xml.empty())
        GTEST_SKIP() << "corpus not found under " << base;
    TempDir dir;
    WriteFile(dir / "hut.wrz", GzipMember(world, gzName));
    Opened o = OpenFile(dir / "hut.wrz");
    ASSERT_EQ(S_OK, o.hr);
    EXPECT_EQ(10, o.format);
    EXPECT_EQ(world, ReadAll(o.stream));

    Ref<MemoryStream> source = new MemoryStream(xml, 100, false);
    Opened x = OpenStream(source, 0);
    ASSERT_EQ(S_OK, x.hr);
    EXPECT_EQ(14, x.format);
    EXPECT_EQ(xml, ReadAll(x.stream));
}
