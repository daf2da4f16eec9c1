/*
 * Checks how a format code is found from a file name, a MIME type or the first bytes of a file.
 * Content is judged in two steps: GetFileType recognises a signature, and when that says only XML,
 * GetXMLFileType searches further for the kind of document. Tables of inputs and expected codes
 * fix the precedence, letter case and length rules of these functions. The last test runs name and
 * content detection over a folder of real worlds and requires them to agree.
 */
#include "resources/GFileFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The count is separate from the content so that a test can claim fewer bytes than there are, or a
// negative number.
GFileFormat Sniff(const std::string& content, int count)
{
    return GetFileType(reinterpret_cast<const unsigned char*>(content.data()), count);
}
GFileFormat Sniff(const std::string& content)
{
    return Sniff(content, int(content.size()));
}

GFileFormat XmlKind(const std::string& content)
{
    return GetXMLFileType(reinterpret_cast<const unsigned char*>(content.data()),
                          int(content.size()));
}

}  // namespace

TEST(GFileFormat, ExtensionTableHasEveryRow)
{
    EXPECT_EQ(fileExtensionCount, 171u);
    // The row after the last counted one has a null extension, so a search may run to that end
    // mark instead of using the count.
    EXPECT_EQ(fileExtensions[fileExtensionCount].extension, nullptr);
}

TEST(GFileFormat, ExtensionOfName)
{
    struct Case {
        const char* name;
        const char* ext;
    };
    // A slash or backslash after the last dot means the dot belongs to a folder, so there is no
    // extension. A query stays attached, which is why world.wrl?x=1 finds no row in the lookup by
    // name.
    const Case cases[] = {
        {"scene.WRL", ".WRL"},         {"a/b.c/d.x3d", ".x3d"}, {"archive.tar_gz", nullptr},
        {"folder.old/file", nullptr},  {"C:\\x.y\\z", nullptr}, {"noext", nullptr},
        {"world.wrl?x=1", ".wrl?x=1"}, {"", nullptr},
    };
    for (const Case& c : cases) {
        const char* dot = GetExtp(c.name);
        if (!c.ext)
            EXPECT_EQ(dot, nullptr) << c.name;
        else
            EXPECT_STREQ(dot, c.ext) << c.name;
    }
    EXPECT_EQ(GetExtp(nullptr), nullptr);
}

TEST(GFileFormat, TypeByExtensionAndMime)
{
    struct Case {
        const char* name;
        const char* mime;
        GFileFormat code;
    };
    // A known MIME type beats the extension: model.wrl with image/png gives 37. An unknown one
    // falls back to it: model.wrl with application/unknown gives 10. Only the last extension
    // counts, so a.png.gz is 77 and not the 37 of a PNG.
    const Case cases[] = {
        {"scene.WRL", nullptr, 10},
        {"http://h/a/w.x3d", nullptr, 14},
        {"w.x3dv", nullptr, 13},
        {"w.x3dz", nullptr, 15},
        {"w.wrz", nullptr, 10},
        {"tex.JPEG", nullptr, 29},
        {"a.png.gz", nullptr, 77},
        {"a.zip", nullptr, 97},
        {"a.kmz", nullptr, 98},
        {"a.html", nullptr, 79},
        {"a.xml", nullptr, 80},
        {"a.dbf", nullptr, 104},
        {"a.swf", nullptr, 47},
        {"a.rmi", nullptr, 72},  // first row wins
        {"a.ovtile", nullptr, 92},
        {"a.ovTile", nullptr, 92},  // lower-cased first
        {"archive.tar_gz", nullptr, 0},
        {"folder.old/file", nullptr, 0},
        {"world.wrl?x=1", nullptr, 0},
        {"a.unknown", nullptr, 0},
        {"model.x3d", "text/plain", 79},
        {"model.wrl", "image/png", 37},
        {"model.wrl", "application/unknown", 10},
        {nullptr, "model/x3d+xml", 14},
        {nullptr, nullptr, 0},
        {"x", "", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetFileType(c.name, c.mime), c.code)
            << (c.name ? c.name : "(null)") << " " << (c.mime ? c.mime : "(null)");
}

TEST(GFileFormat, MimeTypes)
{
    struct Case {
        const char* mime;
        GFileFormat code;
    };
    // Parameters are not stripped here: model/vrml with a charset is unknown, and text/xml with a
    // charset drops from 80 to 79. Letter case matters too, as MODEL/VRML shows, so a caller has
    // to pass a bare, lower-case type.
    const Case cases[] = {
        {"text/xml", 80},
        {"text/html", 79},
        {"text/plain", 79},
        {"image/x-portable-graymap", 35},
        {"model/vrml; charset=utf-8", 0},
        {"", 0},
        {"x-world/x-vrml", 10},
        {"application/x-Pellir3D", 11},
        {"application/x-pellir3d", 11},
        {"MODEL/VRML", 0},
        {"image/x-ico", 24},
        {"image/x-icon", 25},
        {"image/x-targa", 34},
        {"image/x-tga", 34},
        {"image/x-dds", 38},
        {"image/vnd.ms-dds", 38},
        {"image/vnd.ms-dds2", 0},
        {"application/octet-stream", 0},
        {"application/x-gzip-compressed", 77},
        {"audio/mpegurl", 66},
        {"application/vnd.google-earth.kmz", 98},
        {"application/x-cg", 89},
        {"text/xml; charset=utf-8", 79},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseMimeType(c.mime), c.code) << c.mime;
}

TEST(GFileFormat, LeadingBytes)
{
    const std::string png("\x89PNG\r\n\x1a\n", 8);
    struct Case {
        std::string content;
        GFileFormat code;
    };
    // The Pellir3D header also starts with the ordinary VRML header, so the longer one has to be
    // tested first to give 11. A UTF-8 byte order mark may stand before a header, but a space may
    // not. P6 counts only with white space behind it.
    const Case cases[] = {
        {png + "rest", 37},
        {std::string("\xFF\xD8\xFF\xE0", 4), 29},
        {std::string("\x1F\x8B\x08\x00", 4), 77},
        {std::string("PK\x03\x04", 4), 97},
        {"PKxx", 97},
        {"#VRML V2.0 utf8 Pellir3D\n", 11},
        {"#VRML V2.0 utf8\n", 10},
        {"#VRML V1.0 ascii\n", 10},
        {"\xEF\xBB\xBF#VRML V2.0 utf8\n", 10},
        {"#X3D V3.0 utf8\n", 13},
        {"\xEF\xBB\xBF#X3D V3.0 utf8\n", 13},
        {"#X3D V3.2 utf8\n", 13},
        {"#X3D V3.3 utf8\n", 13},
        {"#X3D V4.0 utf8\n", 13},
        {"GIF89a", 33},
        {"<ASX version=\"3\">", 61},
        {"<asx version=\"3\">", 0},
        {"#EXTM3U\n", 66},
        {"[playlist]\n", 67},
        {"<?xml version=\"1.0\"?>", 80},
        {"<X3D>", 0},
        {" #VRML", 0},
        {"BM....", 24},
        {"DDS \x7c\0\0\0", 38},
        {"DDS", 0},
        {"dds ", 0},
        {"P6\n4 4\n255\n", 35},
        {"P6 4 4 255\n", 35},
        {"P6\r\n4 4\n", 35},
        {"P6\t4", 35},
        {"P3\n4 4\n", 0},  // the text form is not read here
        {"P6x", 0},
        {"P6", 0},
        {"Version 8.1", 17},
        {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Sniff(c.content), c.code) << c.content;
}

TEST(GFileFormat, SignatureNeedsItsWholeLength)
{
    const std::string png("\x89PNG\r\n\x1a\n", 8);
    EXPECT_EQ(Sniff(png, 7), 0);
    EXPECT_EQ(Sniff(png, 8), 37);

    std::string x3d = "#X3D V3.0 utf8\n<!-- a header that runs to forty bytes -->\n";
    // Five bytes hold only "#X3D " and are not enough; eight reach "#X3D V3." and decide the code
    // before the minor version is seen.
    EXPECT_EQ(Sniff(x3d, 5), 0);
    EXPECT_EQ(Sniff(x3d, 8), 13);

    // A null pointer and a negative count both answer 0, whatever the other argument says.
    EXPECT_EQ(GetFileType(static_cast<const unsigned char*>(nullptr), 40), 0);
    EXPECT_EQ(Sniff("GIF89a", -1), 0);
}

TEST(GFileFormat, X3DXmlHeaderFromFortyBytes)
{
    const std::string doc =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE X3D PUBLIC \"ISO//Web3D//DTD X3D 3.0//EN\" \"x3d-3.0.dtd\">\n"
        "<X3D profile=\"Immersive\" version=\"3.0\">\n</X3D>\n";
    // The XML declaration and its newline take 39 bytes, so 40 bytes show just the "<" of the next
    // line. The signature can therefore say no more than XML (80), and the X3D code needs the
    // search over the longer text.
    ASSERT_EQ(Sniff(doc, 40), 80);
    EXPECT_EQ(XmlKind(doc), 14);
}

TEST(GFileFormat, XmlDocumentKinds)
{
    // The search looks for known names in the text after the declaration; with none found, even in
    // empty input, the answer stays 80.
    EXPECT_EQ(XmlKind("<?xml?><PLMXML/>"), 18);
    EXPECT_EQ(XmlKind("<?xml?><COLLADA/>"), 16);
    EXPECT_EQ(XmlKind("<?xml?><CityModel/>"), 20);
    EXPECT_EQ(XmlKind("<?xml?><ASX/>"), 61);
    EXPECT_EQ(XmlKind("<?xml?><X3D><COLLADA/></X3D>"), 16);  // COLLADA is tested first
    EXPECT_EQ(XmlKind("<?xml?><svg/>"), 80);
    EXPECT_EQ(XmlKind(""), 80);
    // The search stops at the count: a tag beyond it is not seen.
    const std::string doc = "<?xml?><X3D/>";
    // The declaration is 7 characters long, so a count of 9 ends after "<X", in the middle of the
    // tag.
    EXPECT_EQ(GetXMLFileType(reinterpret_cast<const unsigned char*>(doc.data()), 9), 80);
}

// Every world of the corpus: the code from the first bytes agrees with the code from the
// extension (X3D XML through the XML sniff of its first 512 bytes). Classic X3D headers of
// versions other than 3.0 are not signatures and sniff as unknown.
TEST(GFileFormat, CorpusContentMatchesExtension)
{
    const std::string root = std::string(ORVANE_SHARED_DIR) + "/corpus/sourcebook";
    std::error_code ec;
    // The overload with an error code answers false for a missing folder instead of throwing, and
    // the test is skipped.
    if (!std::filesystem::is_directory(root, ec))
        GTEST_SKIP() << "no corpus at " << root;
    int checked = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file())
            continue;
        const std::string path = entry.path().string();
        const GFileFormat byName = GetFileType(path.c_str(), nullptr);
        // 10, 13 and 14 are the codes of .wrl, .x3dv and .x3d names; textures and other files in
        // the folder are passed over.
        if (byName != 10 && byName != 13 && byName != 14)
            continue;
        std::ifstream in(path, std::ios::binary);
        unsigned char head[512];
        in.read(reinterpret_cast<char*>(head), sizeof head);
        // A file shorter than the buffer sets the stream's fail bit, so the number of bytes read
        // is taken from gcount.
        const int got = int(in.gcount());
        // The sniff below is told it has 40 bytes; with fewer read it would look at uninitialised
        // memory.
        ASSERT_GE(got, 40) << path;
        GFileFormat byContent = GetFileType(head, 40);
        if (byContent == kFormatXml)
            byContent = GetXMLFileType(head, got);
        EXPECT_EQ(byContent, byName) << path;
        ++checked;
    }
    // Guards against a pass in which the loop found little or nothing to compare.
    EXPECT_GT(checked, 800);
}
