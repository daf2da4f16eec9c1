/*
 * Turns a file name, a MIME type, the leading bytes of content or a data: URL into a format code
 * by searching constant tables from the top. The first matching row decides, so row order is part
 * of the behaviour. The name lookup asks the MIME table first and falls back on the extension that
 * GetExtp finds, and the data: lookup cuts the media type out of the URL and uses the same MIME
 * table. Content is matched against signatures, and a separate scan tells XML documents apart by
 * their root tags. Nothing here changes shared state, so the functions can be called in any order,
 * and zero means no format was found.
 */
#include "resources/GFileFormat.h"

#include <cstring>
#include <string>

// Some extensions stand in several rows, and the earlier one wins: "swf" gives 47 although a 72
// row follows, and "rmi" gives 72 because its 50 row comes later. Write new rows in lower case,
// since GetFileType lowers the name's extension but compares the table text as it stands. The null
// row must stay last, because it ends the search.
const GFileExtension fileExtensions[] = {
    {1, "hmf"},     {2, "geo"},     {3, "3dv"},     {3, "3dz"},    {4, "raw"},    {5, "obj"},
    {6, "stl"},     {7, "dxf"},     {8, "pov"},     {9, "qzm"},    {10, "wrl"},   {10, "wgz"},
    {10, "wrz"},    {10, "vrml"},   {10, "iv"},     {10, "qz3"},   {11, "qzwrl"}, {11, "ovwrl"},
    {13, "x3dv"},   {13, "x3dvz"},  {14, "x3d"},    {15, "x3dz"},  {16, "dae"},   {17, "jt"},
    {18, "plmxml"}, {19, "kml"},    {20, "gml"},    {80, "xml"},   {21, "ovc"},   {22, "qzx"},
    {24, "dib"},    {24, "bmp"},    {24, "bms"},    {25, "ico"},   {26, "cur"},   {27, "ani"},
    {28, "rgb"},    {28, "rgba"},   {28, "bw"},     {28, "bwa"},   {33, "gif"},   {33, "gis"},
    {34, "tga"},    {34, "tgs"},    {34, "targa"},  {29, "jpg"},   {29, "jpeg"},  {29, "jpe"},
    {30, "jps"},    {31, "jp2"},    {31, "j2k"},    {32, "jpc"},   {42, "tif"},   {42, "tiff"},
    {35, "ppm"},    {37, "png"},    {38, "dds"},    {39, "exr"},   {40, "hdr"},   {41, "pfm"},
    {36, "pcx"},    {43, "avi"},    {44, "divx"},   {53, "mp3"},   {54, "wma"},   {56, "wm"},
    {55, "wmv"},    {56, "wmp"},    {56, "wmd"},    {58, "xgr"},   {59, "grf"},   {47, "swf"},
    {48, "flv"},    {61, "asx"},    {61, "wvx"},    {61, "wmx"},   {61, "wax"},   {62, "plx"},
    {63, "ovpl"},   {64, "wpl"},    {66, "m3u"},    {67, "pls"},   {69, "xtl"},   {68, "rss"},
    {46, "mov"},    {46, "qt"},     {45, "mpg"},    {45, "mpeg"},  {45, "mpe"},   {45, "m1v"},
    {45, "m2v"},    {45, "mp1"},    {45, "mp2"},    {45, "mpv2"},  {45, "mpv"},   {45, "ts"},
    {45, "vob"},    {45, "ivf"},    {60, "asf"},    {52, "cda"},   {52, "mpa"},   {52, "lma"},
    {72, "ra"},     {72, "ram"},    {72, "rmm"},    {72, "rav"},   {72, "rm"},    {72, "rmp"},
    {72, "rm"},     {72, "rv"},     {72, "smil"},   {72, "smi"},   {72, "rms"},   {72, "mns"},
    {72, "rmx"},    {72, "rmi"},    {72, "rmi"},    {72, "acp"},   {72, "swf"},   {49, "wav"},
    {51, "au"},     {51, "snd"},    {50, "mid"},    {50, "midi"},  {50, "rmi"},   {73, "js"},
    {73, "vs"},     {77, "gz"},     {78, "3dm"},    {79, "htm"},   {79, "html"},  {79, "hta"},
    {79, "mht"},    {70, "mp4"},    {70, "mpg4"},   {70, "mpeg4"}, {70, "trif"},  {12, "scene"},
    {12, "bt"},     {12, "mp4wrl"}, {71, "ifo"},    {57, "ac3"},   {74, "url"},   {75, "lnk"},
    {80, "xml"},    {76, "daf"},    {83, "pso"},    {84, "psh"},   {85, "phl"},   {86, "vso"},
    {87, "vsh"},    {88, "vhl"},    {89, "cg"},     {90, "glsl"},  {90, "vert"},  {90, "frag"},
    {91, "fx"},     {92, "ovtile"}, {92, "ovTile"}, {93, "ovmap"}, {93, "ovMap"}, {94, "bin"},
    {97, "zip"},    {98, "kmz"},    {99, "hfz"},    {100, "tfw"},  {100, "jpw"},  {101, "prj"},
    {102, "shp"},   {103, "shx"},   {104, "dbf"},   {0, nullptr},
};
// The subtracted one is the terminating null row.
const size_t fileExtensionCount = sizeof(fileExtensions) / sizeof(fileExtensions[0]) - 1;

namespace {

// Types are compared with their case, so two spellings of one type need two rows.
struct MimeRow {
    const char* type;
    GFileFormat code;
    bool prefix;  // matches every type that begins with `type`
};

// Lookup order matters: "text/xml" before the "text/" prefix.
const MimeRow mimeTypes[] = {
    {"text/xml", 80, false},
    {"text/", 79, true},
    {"x-world/x-vrml", 10, false},
    {"model/vrml", 10, false},
    {"x-world/x-strake", 10, false},
    {"application/x-Pellir3D", 11, false},
    {"application/x-pellir3d", 11, false},
    {"application/x-orvaneVrml", 11, false},
    {"application/x-gzip-compressed", 77, false},
    {"model/x3d+xml", 14, false},
    {"model/x3d+vrml", 13, false},
    {"application/x-pellirpro", 22, false},
    {"application/x-qzmedia", 9, false},
    {"image/gif", 33, false},
    {"image/jpeg", 29, false},
    {"image/pjpeg", 29, false},
    {"image/jp2", 31, false},
    {"image/x-rgb", 28, false},
    {"image/x-MS-bmp", 24, false},
    {"image/x-portable-", 35, true},
    {"image/x-bitmap", 24, false},
    {"image/bmp", 24, false},
    {"image/x-ico", 24, false},
    {"image/x-dds", 38, false},
    {"image/vnd.ms-dds", 38, false},
    {"image/x-png", 37, false},
    {"image/png", 37, false},
    {"image/x-icon", 25, false},
    // Targa files carry no signature: a data: picture is known as one by its media type only.
    {"image/x-targa", 34, false},
    {"image/x-tga", 34, false},
    {"audio/wav", 49, false},
    {"audio/x-wav", 49, false},
    {"audio/basic", 51, false},
    {"audio/midi", 50, false},
    {"audio/x-midi", 50, false},
    {"application/x-javascript", 73, false},
    {"application/x-vrmlscript", 73, false},
    {"application/x-ecmascript", 73, false},
    {"video/mpeg", 45, false},
    {"audio/x-ms-wma", 54, false},
    {"audio/x-ms-wm", 56, false},
    {"video/x-msvideo", 43, false},
    {"video/x-ms-wm", 56, false},
    {"video/x-ms-wmv", 55, false},
    {"video/x-ms-asf", 60, false},
    {"video/x-ms-asx", 61, false},
    {"video/x-ms-wax", 61, false},
    {"video/x-ms-wvx", 61, false},
    {"video/quicktime", 46, false},
    {"audio/mpeg", 52, false},
    {"audio/x-ogg", 56, false},
    {"application/x-ogg", 56, false},
    {"application/x-shockwave-flash", 47, false},
    {"audio/mpegurl", 66, false},
    {"application/vnd.google-earth.kmz", 98, false},
    {"application/zip", 97, false},
    {"application/x-fx", 91, false},
    {"application/x-glsl", 90, false},
    {"application/x-phl", 85, false},
    {"application/x-vhl", 88, false},
    {"application/x-cg", 89, false},
};

// The length is stored so that matching needs no terminator in the content.
struct Signature {
    const char* bytes;
    size_t length;
    GFileFormat code;
};

// Takes string literals only: sizeof counts the literal's characters plus its closing zero, which
// the subtraction drops. With a pointer it would measure the pointer instead.
#define SIG(text, code)                                                                            \
    {                                                                                              \
        text, sizeof(text) - 1, code                                                               \
    }
// Tested in this order; the Pellir3D header must come before the plain "#VRML" one.
const Signature signatures[] = {
    SIG("\x89PNG\r\n\x1a\n", 37),
    SIG("\xFF\xD8", 29),
    SIG("\x1F\x8B", 77),
    SIG("PK\x03\x04", 97),
    SIG("#VRML V2.0 utf8 Pellir3D", 11),
    SIG("#VRML", 10),
    SIG("\xEF\xBB\xBF#VRML", 10),
    SIG("#X3D V", 13),  // every version: the reader checks the header line itself
    SIG("\xEF\xBB\xBF#X3D V", 13),
    SIG("GIF", 33),
    SIG("<ASX ", 61),
    SIG("#EXTM3U", 66),
    SIG("[playlist]", 67),
    SIG("<?xml", 80),
    SIG("PK", 97),
    SIG("BM", 24),
    SIG("DDS ", 38),
    // A binary portable pixmap: "P6" and the white space before its width.
    SIG("P6\n", 35),
    SIG("P6 ", 35),
    SIG("P6\r", 35),
    SIG("P6\t", 35),
    SIG("Version", 17),
};
#undef SIG

// The tag has its opening '<' but no closing '>', so a root with attributes, such as "<X3D
// profile=", still matches.
struct XmlRoot {
    const char* tag;
    GFileFormat code;
};

// COLLADA before X3D: a document naming both is COLLADA.
const XmlRoot xmlRoots[] = {
    {"<PLMXML", 18}, {"<COLLADA", 16}, {"<CityModel", 20}, {"<X3D", 14}, {"<ASX", 61},
};

// Searches raw bytes, which need not end in a zero and may contain zeros that would stop a string
// search.
bool Contains(const unsigned char* data, size_t size, const char* text)
{
    const size_t n = strlen(text);
    if (n > size)
        return false;
    // The last start tried is size - n: with 10 bytes and a 4-character tag that is 6, so memcmp
    // never reads past the buffer.
    for (size_t i = 0; i + n <= size; ++i)
        if (memcmp(data + i, text, n) == 0)
            return true;
    return false;
}

}  // namespace

const char* GetExtp(const char* name)
{
    if (!name)
        return nullptr;
    const char* dot = strrchr(name, '.');
    // A separator after the last dot means the dot belongs to a folder: "v1.2/world" has no
    // extension. The result points into the caller's string and lives only as long as it does.
    if (!dot || strpbrk(dot + 1, "_/\\"))
        return nullptr;
    return dot;
}

GFileFormat ParseMimeType(const char* mimeType)
{
    if (!mimeType)
        return kFormatNone;
    for (const MimeRow& row : mimeTypes) {
        // Parameters must be cut off beforehand, as TakeResponse does: "text/xml; charset=utf-8"
        // misses the exact row for 80 and falls to the "text/" prefix, giving 79.
        const bool match = row.prefix ? strncmp(mimeType, row.type, strlen(row.type)) == 0
                                      : strcmp(mimeType, row.type) == 0;
        if (match)
            return row.code;
    }
    return kFormatNone;
}

GFileFormat GetFileType(const char* urlOrPath, const char* mimeType)
{
    // A recognised type overrides the extension: "world.wrl" served as "text/plain" gives 79, not
    // 10. Only an unknown type, whose code is 0, lets the extension decide.
    if (mimeType) {
        if (GFileFormat code = ParseMimeType(mimeType))
            return code;
    }
    const char* dot = GetExtp(urlOrPath);
    if (!dot)
        return kFormatNone;
    // The copy leaves the caller's string untouched while the case is changed.
    std::string ext(dot + 1);
    for (char& c : ext)  // ASCII only: the C locale's mapping, independent of the process locale
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    for (const GFileExtension* row = fileExtensions; row->extension; ++row)
        if (ext == row->extension)
            return row->code;
    return kFormatNone;
}

GFileFormat GetFileType(const unsigned char* bytes, int count)
{
    if (!bytes || count <= 0)
        return kFormatNone;
    // The length test comes first so that memcmp stays within count bytes. It also means a short
    // buffer can give a more general answer: the Pellir3D header needs 24 bytes, and with fewer
    // the plain "#VRML" row matches and gives 10.
    for (const Signature& sig : signatures)
        if (size_t(count) >= sig.length && memcmp(bytes, sig.bytes, sig.length) == 0)
            return sig.code;
    return kFormatNone;
}

GFileFormat GetXMLFileType(const unsigned char* bytes, int count)
{
    if (bytes && count > 0) {
        // The order of the table decides, not the order of the tags in the document, and a tag
        // counts wherever it appears in the given bytes.
        for (const XmlRoot& root : xmlRoots)
            if (Contains(bytes, size_t(count), root.tag))
                return root.code;
    }
    // Null or empty input also ends here, so this function never answers kFormatNone.
    return kFormatXml;
}

GFileFormat GetDataUrlFormat(const char* url)
{
    if (!url || strncmp(url, "data:", 5) != 0)
        return kFormatNone;
    const char* p = url + 5;
    while (*p == '/')
        ++p;
    // The type ends at the first ';' or ',', or at the end of the string when neither occurs.
    // "data:,text" leaves it empty and gives kFormatNone.
    const std::string type(p, strcspn(p, ";,"));
    return type.empty() ? kFormatNone : ParseMimeType(type.c_str());
}
