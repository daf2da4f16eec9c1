// Every world of the shared corpus, as a plain file and gzip-compressed, goes through the lexer
// token by token through the stream factory: headers are accepted, strings and comments close,
// and both encodings give the same tokens.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "io/LexerSource.h"
#include "resources/GStreamFactory.h"
#include "scenegraph/GCharInputStream.h"
#include "scenegraph/SnTextParser.h"

namespace {

// Token classes only, with the line: enough to see a lost or doubled character.
std::string Scan(const std::string& path, int& errors)
{
    Ref<GBufferedInputStream> stream;
    uint32_t flags = 0;
    GFileFormat format = 0;
    if (FAILED(GStreamFactory::CreateFileInputStream(path.c_str(), nullptr, stream, flags, format)))
        return "open failed";
    GCharInputStream input(stream.get());
    RecordingReporter reporter;
    SnTextParser p;
    p.reporter = &reporter;
    p.fileName = path.c_str();
    p.setFilePointer(&input);
    std::string out;
    // A refused header does not end the scan: the words go into the result, where the test
    // searches for them, and the tokens after it are still read.
    if (!p.checkHeader())
        out = "header refused";
    char c;
    while (p.read(c)) {
        out += std::to_string(p.line);
        if (c == '"') {
            p.putBack(c);
            GString s;
            p.read(s);
            out += "S" + std::to_string(s.getLength());
        } else if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.') {
            // The character was read only to choose the case, so it goes back for the number to be
            // read whole. Where no number follows, as after a lone sign, get takes one character,
            // so that the loop moves on instead of meeting the same one for ever.
            p.putBack(c);
            double v;
            if (p.read(v))
                out += "F";
            else if (!p.get(c))
                break;
        } else if (GName::isIdentStartChar(c, p.vrml2)) {
            p.putBack(c);
            GName name;
            p.read(name, true);
            out += "N" + std::string(name.getString());
        } else
            out += c;
    }
    errors = (int)reporter.errors.size();
    // The end of the loop alone does not tell a finished file from a stream that failed, so the
    // status is asked as well.
    if (input.status < 0)
        out += " read error";
    return out;
}

}  // namespace

TEST(CorpusLexing, EveryWorldTokenisesTheSameFromPlainAndGzipFiles)
{
    const std::filesystem::path corpus =
        std::filesystem::path(ORVANE_SHARED_DIR) / "corpus/sourcebook";
    if (!std::filesystem::is_directory(corpus))
        GTEST_SKIP() << "no shared corpus at " << corpus;
    TempDir temp;
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus)) {
        if (entry.path().extension() != ".wrl")
            continue;
        ++files;
        const std::string path = entry.path().string();
        SCOPED_TRACE(path);
        int errors = 0, gzErrors = 0;
        const std::string plain = Scan(path, errors);
        EXPECT_EQ(plain.find("header refused"), std::string::npos);
        EXPECT_EQ(plain.find("read error"), std::string::npos);
        EXPECT_EQ(errors, 0);
        // One name serves for every world; each pass writes the file anew.
        const std::string gz = temp / "world.wrz";
        WriteFile(gz, GzipMember(ReadFile(path)));
        // Only the plain scan is searched for a refused header or a read error; being equal to it
        // covers the compressed one.
        EXPECT_EQ(Scan(gz, gzErrors), plain);
        EXPECT_EQ(gzErrors, errors);
    }
    // Without this a corpus folder holding few worlds or none would pass, as the loop would have
    // little to check.
    EXPECT_GT(files, 200);
}
