// Reading an image file into an SFImage field.

#include "io/ReadImageFile.h"

#include "base/GReporter.h"
#include "media/image/ImageReaders.h"
#include "render/GTraversal.h"
#include "resources/GFile.h"
#include "scenegraph/SnSFImage.h"

namespace {

// Formats a texture file accepts for a field: gray, RGB, RGBA and gray-alpha.
constexpr int kFieldFormats = (1 << kFmtGray) | (1 << kFmtRGB) | (1 << kFmtRGBA) | (1 << kFmtGrayA);
constexpr int kNoSizing = 0;

}  // namespace

// The request runs in one direction: GFile resolves and fetches path, the local copy is decoded
// into a temporary record, and the record's pixels move into image. A failed fetch answers GFile's
// own negative result, before any decoding.
int ReadImageFile(const char* path, GFileFormat format, const char* homeUrl, const char* referrer,
                  GReporter* reporter, const char* label, SnSFImage& image)
{
    if (!reporter)
        reporter = GReporter::current;
    GFile file;
    file.SetReporter(reporter);
    if (homeUrl && *homeUrl)
        file.SetHome(homeUrl);
    file.Set(path);
    file.referrer = referrer ? referrer : "";
    file.requester = label ? label : "";
    const int processed = file.Process();
    if (processed < 0)
        return processed;
    // A non-negative result from Process is not enough. The decoder needs a local name that is
    // also marked verified.
    if (file.processedFile.isEmpty() || !file.localVerified)
        return -1;
    const char* local = file.processedFile.c_str();
    // The caller's format wins, then the type found for the local file, then the one GFile holds.
    if (format < 1) {
        format = GetFileType(local, nullptr);
        if (format < 1)
            format = file.format;
    }
    if (reporter)
        reporter->Status("Reading image '%s' ...", local);

    image_ record;
    // image_free_all runs whatever the read answers, so the record must not start with stray
    // pointers.
    image_zero(&record);
    const int status =
        ReadTextureImageOpt(format, local, &record, 1, 1, -1, -1, kFieldFormats, kNoSizing);
    const int components = image_sfimage_components(record.format);
    if (status >= 0 && record.pixels && components > 0 &&
        image.setByRef(record.width, record.height, components, record.pixels)) {
        // Without this, image_free_all below would release pixels the field still uses.
        record.pixels = nullptr;  // the field owns them now
    }
    image_free_all(&record);

    if (status == kImageNoDecoder) {
        if (reporter)
            reporter->Error("Read Image File : unknown file extension for file '%s'", path);
        return -1;
    }
    if (reporter)
        reporter->Status("Image File '%s' Status = %d", path, status);
    return status;
}

// The empty home URL keeps SetHome from being called, so path reaches GFile as given.
int ReadImageFile(const char* path, GFileFormat format, GTraversal& traversal, const char* label,
                  SnSFImage& image)
{
    // Relative names are resolved by the caller (image nodes pass the local file they fetched).
    return ReadImageFile(path, format, "", "", traversal.getReporter(), label, image);
}
