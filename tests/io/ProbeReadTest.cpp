// Runs orvane-probe read on small worlds, broken files and a missing file, and checks its lines
// and exit status.

#include "support/CommandOutput.h"
#include "support/ProcessTempDir.h"
#include "support/ZipWrite.h"
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <zlib.h>

#ifdef ORVANE_PROBE

namespace {

// Runs the probe executable as a separate process and judges it by its standard output and exit
// status alone. Inputs are built in code, as plain text, pseudo-random bytes, gzip members or zip
// archives, and most are written under the process's temporary directory before their path goes on
// the command line. One runner captures what the probe prints, and the tests match the start of
// the line, the file name and a fragment of the message. All inputs share one folder and one name
// prefix, so two tests that reuse a file name would overwrite each other's input. Everything here
// compiles only when ORVANE_PROBE, the path of the executable, is defined.
struct ProbeRun {
    std::string output;
    int status = -1;
};

// Takes args as ready shell text, so one call can name several files, and a caller must quote an
// argument that holds shell characters. Standard error is discarded, which keeps diagnostics out
// of the line counts and prefix checks.
ProbeRun runProbe(const std::string& args)
{
    ProbeRun run;
    run.status =
        RunCommand(std::string(ORVANE_PROBE) + " read " + args + " 2>/dev/null", run.output);
    return run;
}

std::string writeFile(const std::string& name, const std::string& bytes)
{
    const std::string path = ProcessTempDir() + "probe-" + name;
    // The stream is a temporary, destroyed at the end of this statement, so the bytes are flushed
    // and the file closed before the probe opens it. Binary mode keeps line endings and compressed
    // data unchanged.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// A linear congruential generator with a fixed seed gives the same 4096 bytes on every run, so the
// error line expected for them stays stable. Each byte comes from bits 16 to 23 of the state,
// because the low bits of such a generator repeat with short periods.
std::string garbage()
{
    std::string bytes;
    unsigned state = 12345;
    for (int i = 0; i < 4096; ++i) {
        state = state * 1103515245u + 12345u;
        bytes += char(state >> 16);
    }
    return bytes;
}

struct ProbeCase {
    const char* name;
    std::string content;  // empty: the file is not written
    int status;
    const char* expected;  // the start of the line after "<file>"
};

class ProbeReadTest : public testing::TestWithParam<ProbeCase> { };

TEST_P(ProbeReadTest, PrintsOneLineAndStatus)
{
    const ProbeCase& c = GetParam();
    // Empty content selects a path inside a folder that writeFile does not create, so opening it
    // fails.
    const std::string path = c.content.empty() ? ProcessTempDir() + "probe-none/missing.wrl"
                                               : writeFile(c.name, c.content);
    const ProbeRun run = runProbe(path);
    EXPECT_EQ(run.status, c.status) << run.output;
    const bool ok = c.status == 0;
    const std::string head = std::string(ok ? "OK " : "FAIL ") + path + c.expected;
    // Comparing only the first head.size() characters leaves the varying tail, such as the
    // milliseconds after "ms=", out of the test. Output shorter than head compares unequal rather
    // than throwing.
    EXPECT_EQ(run.output.compare(0, head.size(), head), 0) << run.output;
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    Files, ProbeReadTest,
    testing::Values(
        ProbeCase {"empty.wrl", "#VRML V2.0 utf8\n# nothing else\n", 0,
                   " nodes=0 routes=0 protos=0 ms="},
        ProbeCase {"header.x3dv", "#X3D V3.0 utf8\nPROFILE Immersive\nMETA \"title\" \"t\"\n", 0,
                   " nodes=0 routes=0 protos=0 ms="},
        ProbeCase {"garbage.wrl", garbage(), 1, ": VRML syntax error: line 1 in "},
        ProbeCase {"truncated.wrl", "#VRML V2.0 utf8\nPROTO P [ field SFInt32 a", 1,
                   ": VRML syntax error: line 2 in "},
        ProbeCase {"vrml1.wrl", "#VRML V1.0 ascii\nSeparator {}\n", 1, ": VRML syntax error: "},
        ProbeCase {"script.wrl",
                   "#VRML V2.0 utf8\nDEF S Script {\n  url \"vrmlscript:\nfunction initialize() {\n"
                   "  var x = ;\n}\"\n}\n",
                   1, ": Script node S: parse error: line 3 "},
        ProbeCase {"missing", "", 1, ": "}),
    [](const testing::TestParamInfo<ProbeCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter name, so
        // "empty.wrl" becomes "empty_wrl". Names must still differ after the replacement.
        std::string name = info.param.name;
        for (char& ch : name)
            if (!isalnum((unsigned char)ch))
                ch = '_';
        return name;
    });

// The good file comes first, so its success must neither hide the later failure in the status nor
// go unreported itself.
TEST(ProbeRead, StatusIsOneWhenAnyFileFails)
{
    const std::string good = writeFile("good.wrl", "#VRML V2.0 utf8\n");
    const std::string bad = writeFile("bad.wrl", "not a world\n");
    const ProbeRun run = runProbe(good + " " + bad);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("OK " + good + " "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("FAIL " + bad + ": "), std::string::npos) << run.output;
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A zip archive holding the given entries.
std::string writeZip(const std::string& name,
                     const std::vector<std::pair<std::string, std::string>>& entries)
{
    return WriteZip(ProcessTempDir() + "probe-" + name, entries);
}

TEST(ProbeRead, ZipIsUnpackedAndItsWorldReadOrRefused)
{
    // The readme precedes the world, so the reader has to pick the world out of the entries rather
    // than take the first one.
    const std::string world = writeZip(
        "world.zip", {{"readme.txt", "about"}, {"world.wrl", "#VRML V2.0 utf8\nGroup {}\n"}});
    ProbeRun run = runProbe(world);
    EXPECT_EQ(run.status, 0) << run.output;
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(run.output.rfind("OK " + world + " nodes=1 ", 0), 0u) << run.output;

    // An archive without a world is an error, never an empty world read "successfully".
    const std::string none = writeZip("none.zip", {{"readme.txt", "about"}});
    run = runProbe(none);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_EQ(run.output.rfind("FAIL " + none + ": ", 0), 0u) << run.output;
}

// A gzip member of the bytes (zlib's own writer), with its trailer's CRC or length altered.
std::string gzipped(const std::string& bytes, int crcFlip = 0, int lengthFlip = 0)
{
    // Window bits of 15 + 16 ask zlib for the largest window with a gzip header and trailer
    // instead of the zlib ones.
    z_stream zs {};
    deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&zs, bytes.size()) + 32, '\0');
    zs.next_in = (Bytef*)bytes.data();
    zs.avail_in = (uInt)bytes.size();
    zs.next_out = (Bytef*)&out[0];
    zs.avail_out = (uInt)out.size();
    // A single call finishes the stream because the buffer is at least as large as deflateBound
    // reports.
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    // The last eight bytes of a gzip member are the CRC and then the uncompressed length, four
    // bytes each with the low byte first. A flip of 1 changes the lowest bit of one value; 0
    // leaves it intact.
    out[out.size() - 8] ^= (char)crcFlip;
    out[out.size() - 4] ^= (char)lengthFlip;
    return out;
}

TEST(ProbeRead, DamagedArchivesSayWhichCheckFailed)
{
    std::string world = "#VRML V2.0 utf8\n";
    for (int i = 0; i < 200; ++i)
        world += "Shape { geometry Box {} }\n";
    const std::string packed = gzipped(world);
    const std::string zip = ReadBytes(writeZip("whole.zip", {{"world.wrl", world}}));
    std::string badCrcZip = zip;
    // The CRC of the entry, in its local header and in the directory.
    badCrcZip[14] ^= 1;
    // The CRC lies 14 bytes into a local header but 16 bytes into a directory header. Both copies
    // get the same flip so that they still agree with each other, and only the unpacked data can
    // expose the error.
    badCrcZip[zip.find("PK\x01\x02") + 16] ^= 1;
    std::vector<std::pair<std::string, std::string>> many;
    // 10001 entries is one more than the limit named in the expected message.
    for (int i = 0; i < 10001; ++i)
        many.push_back({"e" + std::to_string(i), "x"});
    struct Case {
        std::string path;
        const char* message;
    };
    // Cutting 30 bytes off the zip removes its end-of-directory record, which takes 22 bytes when
    // it has no comment, and part of the directory before it.
    const Case cases[] = {
        {writeFile("crc.wrl.gz", gzipped(world, 1)), "corrupt gzip stream: CRC check failed"},
        {writeFile("length.wrl.gz", gzipped(world, 0, 1)),
         "corrupt gzip stream: length check failed"},
        {writeFile("cut.wrl.gz", packed.substr(0, packed.size() / 2)),
         "corrupt gzip stream: cut short"},
        {writeFile("cut.zip", zip.substr(0, zip.size() - 30)), "damaged archive"},
        {writeFile("crc.zip", badCrcZip), "fails its CRC check"},
        {writeZip("many.zip", many), "has more than 10000 entries"},
    };
    for (const Case& c : cases) {
        const ProbeRun run = runProbe(c.path);
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_EQ(run.output.rfind("FAIL " + c.path + ": ", 0), 0u) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    }
}

TEST(ProbeRead, DataUrlsOfWorldsPercentEncodedAndBase64)
{
    const std::string urls[] = {
        "data:model/vrml,%23VRML%20V2.0%20utf8%0AShape%20%7B%20geometry%20Box%20%7B%7D%20%7D",
        "data:model/vrml;base64,I1ZSTUwgVjIuMCB1dGY4ClNoYXBlIHsgZ2VvbWV0cnkgQm94IHt9IH0K",
        "data:model/x3d+vrml,%23X3D%20V3.3%20utf8%0APROFILE%20Interchange%0AShape%20%7B%7D",
        // X3D XML has no file to open either: its reader takes the data as the others do.
        "data:model/x3d+xml,<X3D><Scene><Shape/></Scene></X3D>",
    };
    for (const std::string& url : urls) {
        // Single quotes stop the shell from acting on the ";" and "<" in these URLs. The result
        // line must repeat the URL as given, still encoded.
        const ProbeRun run = runProbe("'" + url + "'");
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.output.rfind("OK " + url + " nodes=", 0), 0u) << run.output;
    }
}

TEST(ProbeRead, EachRefusalSaysWhatFailedOnce)
{
    struct Case {
        std::string path;
        const char* message;  // null: the world reads
    };
    // The long entry name is 304 characters, beyond the 255-byte limit for a name on common file
    // systems.
    const Case cases[] = {
        // Header lines: the versions read, and the rest refused by name.
        {writeFile("v33.x3dv", "#X3D V3.3 utf8\nPROFILE Interchange\nGroup { }\n"), nullptr},
        {writeFile("v40.x3dv", "#X3D V4.0 utf8\nPROFILE Interchange\nGroup { }\n"), nullptr},
        {writeFile("noprofile.x3dv", "#X3D V3.3 utf8\nGroup { }\n"), "PROFILE expected"},
        {writeFile("v99.x3dv", "#X3D V9.9 utf8\nGroup { }\n"),
         "Unsupported header \"#X3D V9.9 utf8\""},
        {writeFile("v3long.x3dv", "#X3D V3.0.0000001 utf8\nGroup { }\n"),
         "Unsupported header \"#X3D V3.0.0000001 utf8\""},
        // XML: expat's message once, with its line and column once.
        {writeFile("unclosed.x3d", "<X3D>\n<Scene>\n"), "No element found (column 0)"},
        // A zip entry whose name no file system takes says so.
        {writeZip("longname.zip", {{std::string(300, 'w') + ".wrl", "#VRML V2.0 utf8\n"}}),
         "its name is too long for the file system"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const ProbeRun run = runProbe(c.path);
        EXPECT_EQ(run.status, c.message ? 1 : 0) << run.output;
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
        if (!c.message) {
            EXPECT_EQ(run.output.rfind("OK " + c.path + " ", 0), 0u) << run.output;
            continue;
        }
        EXPECT_EQ(run.output.rfind("FAIL " + c.path + ": ", 0), 0u) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        // The file is named in the line's head and at most once in the message.
        const std::string message = run.output.substr(run.output.find(": ") + 2);
        // The first and last occurrence coincide when the text appears once, and also when it is
        // absent, since both searches then return npos.
        EXPECT_EQ(message.find(c.path), message.rfind(c.path)) << run.output;
        EXPECT_EQ(message.find("column"), message.rfind("column")) << run.output;
    }
}

TEST(ProbeRead, ResultsThatCannotBeWrittenAreAFailure)
{
    const std::string good = writeFile("full.wrl", "#VRML V2.0 utf8\nGroup { }\n");
    // Every write to /dev/full fails as if the disk were full. The world itself is well formed, so
    // the failing status has to come from the output.
    const int raw = std::system(
        (std::string(ORVANE_PROBE) + " read " + good + " >/dev/full 2>/dev/null").c_str());
    // The exit status has meaning only if the process ended normally, so a run ended by a signal
    // must stop the test here.
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(1, WEXITSTATUS(raw));
}

}  // namespace

#endif
