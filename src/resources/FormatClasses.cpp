/*
 * Sorts resources into classes from two kinds of evidence: the numeric format code and the start
 * of the URL. The format-only tests compare the code with ranges or single values, while the
 * streamed-media tests also, or only, match URL prefixes through the shared helpers. Nothing here
 * opens a resource or keeps state between calls.
 */
#include "resources/FormatClasses.h"

#include "resources/PathUtils.h"

#include <initializer_list>
#include <string>

const char* const kMediaUrnDomain = "orvane.org";

namespace {

// Both bounds count as inside, so the classes depend on the numeric order of the GFileFormat
// values: a code added between two bounds joins that class.
bool InRange(GFileFormat format, int low, int high)
{
    return format >= low && format <= high;
}

// The media namespace URN with the given suffix: "urn:inet:orvane.org" + ":wm:".
std::string MediaUrn(const char* suffix)
{
    return std::string("urn:inet:") + kMediaUrnDomain + suffix;
}

bool StartsWithAny(const char* url, std::initializer_list<const char*> prefixes)
{
    for (const char* prefix : prefixes)
        if (tcsprefix(url, prefix))
            return true;
    return false;
}

// Suffixes carry both colons, so ":wm:" does not match a ":wm_cached:" URN and each kind must be
// listed.
bool StartsWithMediaUrn(const char* url, std::initializer_list<const char*> suffixes)
{
    for (const char* suffix : suffixes)
        if (tcsprefix(url, MediaUrn(suffix).c_str()))
            return true;
    return false;
}

const std::initializer_list<const char*> kCapturePrefixes = {
    "wmpcd:",        "capture:",  "stereocapture:", "videocapture:",
    "audiocapture:", "wmsource:", "@device:",       "dvd:"};

}  // namespace

bool isVrmlFmt(GFileFormat format)
{
    return InRange(format, kFormatVrml, kFormatX3DCompressed);
}
bool isSceneFmt(GFileFormat format)
{
    return InRange(format, kFormatVrml, kFormatOvc) || format == kFormatXml;
}
bool isArchiveFmt(GFileFormat format)
{
    return format == kFormatZip || format == kFormatKmz;
}
bool isImageTextureFmt(GFileFormat format)
{
    return InRange(format, kFormatBmp, kFormatTiff);
}
bool isAudioFmt(GFileFormat format)
{
    return InRange(format, kFormatWave, kFormatAu);
}

bool IsWmFmt(const char* url, GFileFormat format)
{
    return InRange(format, kFormatAvi, kFormatASX) || tcsprefix(url, "mms://") ||
        StartsWithMediaUrn(url, {":wm_cached:", ":wm_streamed:", ":wm:"});
}

// The format is ignored; cached and plain ":wm:" URNs answer false.
bool IsWmStreamedFmt(const char* url, GFileFormat)
{
    return tcsprefix(url, "mms://") || StartsWithMediaUrn(url, {":wm_streamed:"}) ||
        StartsWithAny(url, kCapturePrefixes);
}

// Unlike IsWmFmt, this accepts capture prefixes such as "dvd:" and takes no format code.
bool IsWmProtocol(const char* url)
{
    return tcsprefix(url, "mms://") ||
        StartsWithMediaUrn(url, {":wm_cached:", ":wm_streamed:", ":wm:"}) ||
        StartsWithAny(url, kCapturePrefixes);
}

bool IsRmaFmt(const char* url, GFileFormat format)
{
    return format == kFormatM3u || format == kFormatPls || format == kFormatMp4 ||
        format == kFormatRealMedia || StartsWithAny(url, {"rtsp://", "pnm://", "sdp://"}) ||
        StartsWithMediaUrn(url, {":rma:"});
}
