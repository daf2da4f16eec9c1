#pragma once
// File format codes and the three ways of finding one: the file name's extension,
// a MIME type and the first bytes of the content.

#include <cstddef>

// A format code: 0 none, 1 to 104 as the format tables give them. The code ranges matter:
// 10-15 VRML/X3D family, 10-21 and 80 scene formats, 24-42 images, 43-61 media (49-51 audio),
// 77 gzip, 79 HTML, 97/98 zip archives.
using GFileFormat = int;

// The codes this subsystem refers to by name.
enum : GFileFormat {
    kFormatNone = 0,
    kFormatVrml = 10,
    kFormatOrvaneVrml = 11,
    kFormatMpeg4 = 12,
    kFormatX3DClassic = 13,
    kFormatX3D = 14,
    kFormatX3DCompressed = 15,
    kFormatCollada = 16,
    kFormatJT = 17,
    kFormatPLMXML = 18,
    kFormatKml = 19,
    kFormatCityGML = 20,
    kFormatOvc = 21,
    kFormatMultiUser = 22,
    // Images.
    kFormatBmp = 24,
    kFormatIcon = 25,
    kFormatCursor = 26,
    kFormatAnimatedCursor = 27,
    kFormatSgiRgb = 28,
    kFormatJpeg = 29,
    kFormatStereoJpeg = 30,
    kFormatJpeg2000 = 31,
    kFormatJpeg2000Stream = 32,
    kFormatGif = 33,
    kFormatTarga = 34,
    kFormatPpm = 35,
    kFormatPcx = 36,
    kFormatPng = 37,
    kFormatDds = 38,
    kFormatExr = 39,
    kFormatHdr = 40,
    kFormatPfm = 41,
    kFormatTiff = 42,
    // Movies and sound.
    kFormatAvi = 43,
    kFormatDivx = 44,
    kFormatMpeg = 45,
    kFormatQuickTime = 46,
    kFormatFlash = 47,
    kFormatFlashVideo = 48,
    kFormatWave = 49,
    kFormatMidi = 50,
    kFormatAu = 51,
    kFormatMpegAudio = 52,
    kFormatMp3 = 53,
    kFormatWma = 54,
    kFormatWmv = 55,
    kFormatWindowsMedia = 56,
    kFormatAc3 = 57,
    kFormatXgr = 58,
    kFormatFilterGraph = 59,
    kFormatAsf = 60,
    kFormatASX = 61,
    kFormatM3u = 66,
    kFormatPls = 67,
    kFormatXtl = 69,
    kFormatMp4 = 70,
    kFormatDvd = 71,
    kFormatRealMedia = 72,
    kFormatScript = 73,  // script files: js, vs
    kFormatGzip = 77,
    kFormatHtml = 79,
    kFormatXml = 80,
    kFormatZip = 97,
    kFormatKmz = 98,
};

// One row of the extension table.
struct GFileExtension {
    int code;
    const char* extension;
};

// The extension table in lookup order, ended by a row whose extension is null.
// The first matching row wins.
extern const GFileExtension fileExtensions[];
extern const size_t fileExtensionCount;  // rows before the terminating row

// Pointer to the dot that starts the extension of a path or URL, or null when it has none:
// the last '.', provided no '_', '/' or '\' follows it. A query after the name is not removed.
const char* GetExtp(const char* name);

// Code of a MIME type compared whole and case-sensitively (a few entries match by prefix);
// 0 when unknown. The argument must not be null.
GFileFormat ParseMimeType(const char* mimeType);
// The format a data: URL announces by its media type ("data:model/vrml,..."); kFormatNone for
// any other URL or a data: URL without a known type.
GFileFormat GetDataUrlFormat(const char* url);

// A recognised MIME type first, else the lower-cased extension of the URL or path; 0 when
// neither is known. Either argument may be null.
GFileFormat GetFileType(const char* urlOrPath, const char* mimeType);

// Code of the first leading-byte signature that the first `count` bytes match; 0 when none.
GFileFormat GetFileType(const unsigned char* bytes, int count);

// Kind of an XML document by the root elements it names within its first `count` bytes:
// PLMXML, COLLADA, CityGML, X3D or ASX; 80 (plain XML) otherwise.
GFileFormat GetXMLFileType(const unsigned char* bytes, int count);
