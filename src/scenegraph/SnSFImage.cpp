/*
 * Owns one block of pixels behind a recursive mutex and fills it from floats, packed numbers, a
 * handed-over buffer, a scaled source or text. A successful setter clears the default flag and
 * notifies while it still holds the lock, so code run by the notification on the same thread can
 * lock the image again. Parsing notifies nothing by itself; setting from a string wraps it and
 * notifies afterwards. In text and in the packed calls a pixel is one 32-bit number, which Image
 * converts to and from component bytes.
 */
#include "scenegraph/SnSFImage.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/AStream.h"
#include "scenegraph/SnFieldComponents.h"
#include "scenegraph/SnReadError.h"
#include "scenegraph/SnTextParser.h"

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// Pixel blocks read from text grow as values arrive, so a short file cannot make a large
// allocation by announcing a large image.
constexpr int64_t firstReadBlock = 64 * 1024;

}  // namespace

SnSFImage::SnSFImage() : image {0, 0, 0, nullptr} { }

SnSFImage::~SnSFImage()
{
    image.FreePixels();
}

void SnSFImage::changed()
{
    setDefault(false);
    OnChanged();
}

namespace {

// Frees the pixels and gives the image a new block for the size; on a size that is negative or
// too large, or a failed allocation, the image becomes 0 x 0 x 0 and the answer is false.
bool Allocate(Image& image, int width, int height, int components, bool zero)
{
    // The old block goes before the new one is requested, so a caller must not pass data that lies
    // inside it.
    image.FreePixels();
    const int64_t bytes = Image::ByteCount(width, height, components);
    // A size of 0 bytes is valid: the dimensions are stored and pixels stays without a new block.
    if (bytes > 0)
        image.pixels = static_cast<unsigned char*>(zero ? std::calloc(size_t(bytes), 1)
                                                        : std::malloc(size_t(bytes)));
    if (bytes < 0 || (bytes > 0 && !image.pixels)) {
        image.width = image.height = image.components = 0;
        return false;
    }
    image.width = width;
    image.height = height;
    image.components = components;
    return true;
}

}  // namespace

bool SnSFImage::set(int width, int height, int components, const float* values)
{
    Lock lock(mutex);
    // Without values the block comes zeroed from the allocator: a large one is not touched.
    if (!Allocate(image, width, height, components, values == nullptr))
        return false;
    if (image.pixels && values) {
        const int64_t bytes = Image::ByteCount(width, height, components);
        // values must hold one float per component of each pixel. The mask keeps the low byte, so
        // values above 1 wrap instead of stopping at 255: 2.0 gives 510, stored as 254.
        for (int64_t i = 0; i < bytes; ++i)
            image.pixels[i] = (unsigned char)(SnTruncToInt32(double(values[i]) * 255.0) & 0xFF);
    }
    changed();
    return true;
}

bool SnSFImage::set(int width, int height, int components, const uint32_t* packed)
{
    Lock lock(mutex);
    if (!Allocate(image, width, height, components, packed == nullptr))
        return false;
    if (image.pixels && packed) {
        // Counts pixels, not bytes: a 2 x 2 image of 3 components reads 4 numbers and writes 12
        // bytes. Widening before the product keeps large sizes from overflowing int.
        const int64_t n = int64_t(width) * height;
        for (int64_t i = 0; i < n; ++i)
            Image::Unpack(packed[i], image.pixels + i * components, components);
    }
    changed();
    return true;
}

bool SnSFImage::setByRef(int width, int height, int components, unsigned char* pixels)
{
    Lock lock(mutex);
    // Tested before the old block is freed, so a null pointer leaves the image as it was.
    if (!pixels)
        return false;
    image.FreePixels();
    image.width = width;
    image.height = height;
    image.components = components;
    // The block now belongs to the field, which frees it with FreePixels at the next replacement
    // or in the destructor. It must come from an allocator that FreePixels can release, and the
    // caller must not free it.
    image.pixels = pixels;
    changed();
    return true;
}

bool SnSFImage::setScaled(int newWidth, int newHeight, int sourceWidth, int sourceHeight,
                          int components, const unsigned char* source, int sourcePitch)
{
    Lock lock(mutex);
    // A failed scaling neither clears the default flag nor notifies.
    if (!image.setScaled(newWidth, newHeight, sourceWidth, sourceHeight, components, source,
                         sourcePitch))
        return false;
    changed();
    return true;
}

bool SnSFImage::setAlpha(float alpha)
{
    Lock lock(mutex);
    if (!image.setAlpha(alpha))
        return false;
    changed();
    return true;
}

bool SnSFImage::setAlpha(const float* keyColour, float alpha)
{
    Lock lock(mutex);
    if (!image.setAlpha(keyColour, alpha))
        return false;
    changed();
    return true;
}

bool SnSFImage::getData(int n, uint32_t* out) const
{
    Lock lock(mutex);
    if (!image.pixels || !out || image.components <= 0)
        return false;
    // A larger n is cut to the pixel count: 100 on a 4 x 4 image fills 16 entries and leaves the
    // rest of out untouched. A negative n copies nothing and still answers true.
    const int64_t count = std::min<int64_t>(n, int64_t(image.width) * image.height);
    for (int64_t i = 0; i < count; ++i)
        out[i] = Image::Pack(image.pixels + i * image.components, image.components);
    return true;
}

bool SnSFImage::operator==(const SnSFImage& other) const
{
    if (&other == this)
        return true;
    // Both images are locked: the other one may be filled by a loader thread meanwhile.
    std::scoped_lock lock(mutex, other.mutex);
    const Image& o = other.image;
    if (image.width != o.width || image.height != o.height || image.components != o.components)
        return false;
    if (!image.pixels || !o.pixels)
        return true;
    const int64_t bytes = Image::ByteCount(image.width, image.height, image.components);
    return bytes <= 0 || std::memcmp(image.pixels, o.pixels, size_t(bytes)) == 0;
}

SnSFImage& SnSFImage::operator=(const SnSFImage& other)
{
    std::unique_lock<std::recursive_mutex> own(mutex, std::defer_lock);
    if (&other == this) {
        own.lock();
        changed();
        return *this;
    }
    // Both locked together (the other may be filled by a loader meanwhile); the other is let go
    // before the notification.
    std::unique_lock<std::recursive_mutex> source(other.mutex, std::defer_lock);
    // std::lock takes both without a deadlock, even when another thread assigns the same two
    // images the other way round.
    std::lock(own, source);
    const Image& o = other.image;
    if (o.width > 0 && o.height > 0 && o.components > 0) {
        // A source with a size but no pixels yields a zeroed block, and then there is nothing to
        // copy.
        if (Allocate(image, o.width, o.height, o.components, !o.pixels) && o.pixels)
            std::memcpy(image.pixels, o.pixels,
                        size_t(Image::ByteCount(o.width, o.height, o.components)));
    } else {
        // An empty source passes on its dimensions only.
        image.FreePixels();
        image.width = o.width;
        image.height = o.height;
        image.components = o.components;
    }
    source.unlock();
    changed();
    return *this;
}

SnField& SnSFImage::operator=(const SnField& other)
{
    return *this = static_cast<const SnSFImage&>(other);
}

// Pixels are not blended. The nearer image, to from t = 0.5 on, is copied whole and notified on
// every call, also when the same end is taken again.
int SnSFImage::InterpolateFrom(SnField* from, SnField* to, float t)
{
    *this = *static_cast<SnSFImage*>(t < 0.5f ? from : to);
    return 1;
}

bool SnSFImage::readValue(SnTextParser* parser)
{
    Lock lock(mutex);
    int width = 0, height = 0, components = 0;
    // All three numbers are read before the old pixels are freed, so a cut-off header leaves the
    // image unchanged.
    if (!parser->read(width) || !parser->read(height) || !parser->read(components))
        return false;
    image.FreePixels();
    const int64_t bytes = Image::ByteCount(width, height, components);
    if (bytes == 0) {
        image.width = width;
        image.height = height;
        image.components = components;
        return true;
    }
    image.width = image.height = image.components = 0;
    // The sign tests also protect the division by components below.
    if (bytes < 0 || width <= 0 || height <= 0 || components <= 0) {
        SnReadError::post(parser, SnReadErrorSyntax, "Bad SFImage size %d x %d x %d", width, height,
                          components);
        return false;
    }

    const int64_t pixelCount = bytes / components;
    int64_t capacity = std::min(bytes, firstReadBlock);
    unsigned char* block = static_cast<unsigned char*>(std::malloc(size_t(capacity)));
    bool ok = block != nullptr;
    int64_t read = 0;
    // read counts the pixels fully stored; a break skips the increment, so the failed one is not
    // included.
    for (; ok && read < pixelCount; ++read) {
        uint32_t packed = 0;
        if (!parser->read(packed)) {
            ok = false;
            break;
        }
        if ((read + 1) * components > capacity) {
            // Doubles up to the exact size: a 1000 x 1000 x 3 image grows from 65536 to 2097152
            // bytes in five steps, then to 3000000.
            const int64_t grown = std::min(bytes, 2 * capacity);
            // A failed realloc leaves block valid, so the pixels read so far are still kept below.
            unsigned char* larger = static_cast<unsigned char*>(std::realloc(block, size_t(grown)));
            if (!larger) {
                ok = false;
                break;
            }
            block = larger;
            capacity = grown;
        }
        Image::Unpack(packed, block + read * components, components);
    }
    // Keep the announced size with the pixels read so far; the rest is black.
    if (block && capacity < bytes) {
        unsigned char* full = static_cast<unsigned char*>(std::realloc(block, size_t(bytes)));
        if (!full) {
            std::free(block);
            return false;
        }
        block = full;
    }
    if (!block)
        return false;
    // Clears from the first unread pixel to the end. In a 2 x 2 x 3 image with 3 pixels read that
    // is bytes 9 to 11; after a full read the length is 0.
    std::memset(block + read * components, 0, size_t(bytes - read * components));
    image.width = width;
    image.height = height;
    image.components = components;
    image.pixels = block;
    // A partial image stays in place, but the answer is false and the default flag is left alone.
    if (ok)
        setDefault(false);
    return ok;
}

int SnSFImage::ioValue(AStream& s)
{
    Lock lock(mutex);
    if (!SnStreamWrites(s)) {
        // A reading stream carries only the size; the pixels become black.
        int width = 0, height = 0, components = 0;
        // Nothing is replaced unless all three numbers arrive.
        if (s.io(width) > 0 && s.io(height) > 0 && s.io(components) > 0)
            Allocate(image, width, height, components, true);
        return true;
    }
    int width = image.width, height = image.height, components = image.components;
    // The size is written by this test itself, so an image without pixels ends after its three
    // numbers.
    if (s.io(width) <= 0 || s.io(height) <= 0 || s.io(components) <= 0 || !image.pixels)
        return true;
    GString text;
    for (int row = 0; row < image.height; ++row) {
        for (int column = 0; column < image.width; ++column) {
            const int64_t i = int64_t(row) * image.width + column;
            // A packed 255 is written as 0xff, while 0 comes out as plain 0, since the # flag adds
            // no prefix to zero.
            text.FormatN(0, "%#x", Image::Pack(image.pixels + i * components, components));
            s.w(text.getString());
        }
        s.nl();
    }
    return true;
}

bool SnSFImage::get(GString& text) const
{
    Lock lock(mutex);
    const int n = text.FormatN(0, "%d %d %d", image.width, image.height, image.components);
    if (!image.pixels)
        return n > 0;
    // Collected aside: the string grows to exact sizes, which would copy it once per pixel.
    std::string all(text.getString());
    // Room for the longest case: a space, 0x, eight digits and the terminator take 12 characters.
    char pixel[16];
    for (int row = 0; row < image.height; ++row) {
        // A comma opens each row: a 2 x 1 x 1 image with packed pixels 255 and 0 gives "2 1 1,
        // 0xff 0".
        all += ",";
        for (int column = 0; column < image.width; ++column) {
            const int64_t i = int64_t(row) * image.width + column;
            const uint32_t packed =
                Image::Pack(image.pixels + i * image.components, image.components);
            // snprintf runs while the arguments are evaluated, so pixel is filled before append
            // reads it.
            all.append(pixel, size_t(std::snprintf(pixel, sizeof pixel, " %#x", packed)));
        }
    }
    text.Assign(all.c_str(), int(all.size()));
    return n > 0;
}

bool SnSFImage::set(const char* text)
{
    Lock lock(mutex);
    // The old pixels go first, so even text that cannot be parsed drops them.
    image.FreePixels();
    SnTextParser parser;
    parser.setString(text ? text : "", false);
    parser.version = 2.0f;
    parser.vrml2 = true;
    // readValue locks the mutex again, which works only because it is recursive.
    const bool ok = readValue(&parser);
    // Notifies after a failed parse too, because the previous pixels are gone either way.
    changed();
    return ok;
}
