// DDS loading and flipping (the upload to OpenGL is the render library's: render/GglDDSUpload.cpp).

#include "media/image/DDSImage.h"

#include "base/ReadableFile.h"
#include "media/image/ImageRecord.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

// The OpenGL format names a DDS picture is described in; nothing here calls OpenGL.
#include <GL/gl.h>
#include <GL/glext.h>

namespace nv_dds {

namespace {

// Packs four characters with the first in the lowest byte, the same order le32 uses, so a code
// read from the header compares directly: 'D','X','T','1' gives 0x31545844. The uint8_t casts keep
// a negative char from spreading its sign bits into the other characters.
constexpr uint32_t fourCC(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | (uint32_t(uint8_t(b)) << 8) | (uint32_t(uint8_t(c)) << 16) |
        (uint32_t(uint8_t(d)) << 24);
}

constexpr uint32_t kFourCCFlag = 0x4;
constexpr uint32_t kRGBFlags = 0x40;
constexpr uint32_t kRGBAFlags = 0x41;
constexpr uint32_t kLuminanceFlags = 0x20000;
constexpr uint32_t kLuminanceAlphaFlags = 0x20001;
constexpr uint32_t kCubemapCaps = 0x200;
constexpr uint32_t kVolumeCaps = 0x200000;
// Counts the header without the four magic bytes before it, so pixel data starts at byte 128 of
// the file.
constexpr int kHeaderSize = 124;

// Assembles the value byte by byte, which gives the same result on any host byte order and needs
// no alignment; p must have four readable bytes.
uint32_t le32(const unsigned char* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Full chain length of a base size: levels beyond 1x1x1 do not exist.
int chainLength(int w, int h, int d)
{
    int levels = 1;
    // The largest side decides, and halving rounds down as it does in load: 5x3x1 goes 5, 2, 1 and
    // gives 3 levels, 256x64x1 gives 9.
    for (int m = std::max({w, h, d}); m > 1; m >>= 1)
        ++levels;
    return levels;
}

// Reads size bytes of a new level; false on a short read or a size above the cap. remaining
// counts the bytes left in the file, so that a header announcing more than the file holds is
// refused before anything is allocated for it.
bool readSurface(FILE* file, uint64_t& remaining, CSurface& s, int w, int h, int d, uint64_t bytes)
{
    if (bytes == 0 || bytes > CDDSImage::kMaxBytes || bytes > remaining)
        return false;
    remaining -= bytes;
    // The cap checked above keeps the cast to 32 bits lossless. When s is the base part of a
    // CTexture, only that part is replaced and its mipmaps are untouched.
    s = CSurface(w, h, d, uint32_t(bytes));
    return std::fread(s.pixels.data(), 1, size_t(bytes), file) == size_t(bytes);
}

// Block flips: the four pixel rows of one 4x4 block reversed.
void flipDXT1Block(unsigned char* block)
{
    // Bytes 0 to 3 hold the two colour end points, which apply to the whole block and stay put.
    // Bytes 4 to 7 hold one pixel row each, so reversing them reverses the rows.
    std::swap(block[4], block[7]);
    std::swap(block[5], block[6]);
}

// An alpha row is two bytes, so bytes 0-1 trade places with 6-7 and 2-3 with 4-5, keeping the byte
// order within each row.
void flipDXT3Block(unsigned char* block)
{
    // Four 16-bit rows of alpha, then a DXT1-style colour block.
    std::swap(block[0], block[6]);
    std::swap(block[1], block[7]);
    std::swap(block[2], block[4]);
    std::swap(block[3], block[5]);
    flipDXT1Block(block + 8);
}

void flipDXT5Block(unsigned char* block)
{
    // Two alpha end points, then four 12-bit rows of 3-bit indices.
    unsigned char* bits = block + 2;
    // A 12-bit row straddles byte borders, so bytes cannot simply be swapped; the six bytes are
    // read as two 24-bit halves of two rows each.
    const uint32_t first = bits[0] | (bits[1] << 8) | (bits[2] << 16);
    const uint32_t second = bits[3] | (bits[4] << 8) | (bits[5] << 16);
    const uint32_t rows[4] = {first & 0xFFF, (first >> 12) & 0xFFF, second & 0xFFF,
                              (second >> 12) & 0xFFF};
    // The lower row of each half sits in the low 12 bits. With first 0xBBBAAA and second 0xDDDCCC,
    // the rows are AAA, BBB, CCC, DDD, and the results are 0xCCCDDD and 0xAAABBB.
    const uint32_t newFirst = rows[3] | (rows[2] << 12);
    const uint32_t newSecond = rows[1] | (rows[0] << 12);
    bits[0] = uint8_t(newFirst);
    bits[1] = uint8_t(newFirst >> 8);
    bits[2] = uint8_t(newFirst >> 16);
    bits[3] = uint8_t(newSecond);
    bits[4] = uint8_t(newSecond >> 8);
    bits[5] = uint8_t(newSecond >> 16);
    flipDXT1Block(block + 8);
}

}  // namespace

CSurface::CSurface(int w, int h, int d, uint32_t s)
    : width(w), height(h), depth(d), size(s), pixels(size_t(s))
{
}

// load calls this on entry and again when it fails after reading the header, so neither an earlier
// picture nor a half-read one remains.
void CDDSImage::clear()
{
    format = 0;
    components = 0;
    compressed = hasAlpha = cubemap = volume = valid = false;
    images.clear();
}

uint64_t CDDSImage::size_of_level(int w, int h) const
{
    if (compressed) {
        // Partial blocks are stored whole, hence the rounding up: a 5x5 level takes 2x2 blocks, 32
        // bytes in DXT1 and 64 in DXT3 or DXT5, and a 1x1 mipmap still takes one block.
        const uint64_t blockBytes = format == GL_COMPRESSED_RGBA_S3TC_DXT1_EXT ? 8 : 16;
        return uint64_t((w + 3) / 4) * uint64_t((h + 3) / 4) * blockBytes;
    }
    return uint64_t(w) * uint64_t(h) * uint64_t(components);
}

bool CDDSImage::load(const char* path, bool flipImage)
{
    clear();
    FILE* file = FopenReadableFile(path);
    if (!file)
        return false;
    unsigned char magic[4];
    unsigned char header[kHeaderSize];
    if (std::fread(magic, 1, 4, file) != 4 || std::memcmp(magic, "DDS ", 4) != 0 ||
        std::fread(header, 1, kHeaderSize, file) != size_t(kHeaderSize)) {
        std::fclose(file);
        return false;
    }
    // Offsets count from the end of the magic, and height comes before width.
    const uint32_t height = le32(header + 8), width = le32(header + 12);
    const uint32_t headerDepth = le32(header + 20), mipmapCount = le32(header + 24);
    const uint32_t pfFlags = le32(header + 76), code = le32(header + 80);
    const uint32_t bits = le32(header + 84), caps2 = le32(header + 108);

    cubemap = (caps2 & kCubemapCaps) != 0;
    volume = (caps2 & kVolumeCaps) != 0 && headerDepth > 0;
    bool accepted = true;
    // This test looks at one bit, while the branches for uncompressed pixels compare the whole
    // flag word, so any additional flag there leads to a refusal.
    if (pfFlags & kFourCCFlag) {
        if (code == fourCC('D', 'X', 'T', '1')) {
            format = GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
            components = 3;
            compressed = true;
        } else if (code == fourCC('D', 'X', 'T', '3') || code == fourCC('D', 'X', 'T', '5')) {
            format = code == fourCC('D', 'X', 'T', '3') ? GL_COMPRESSED_RGBA_S3TC_DXT3_EXT
                                                        : GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
            components = 4;
            hasAlpha = compressed = true;
        } else if (code == fourCC('A', ' ', ' ', ' ')) {
            format = GL_ALPHA;
            components = 1;
            hasAlpha = true;
        } else if (code == fourCC('L', ' ', ' ', ' ') || code == fourCC('L', '8', ' ', ' ')) {
            format = GL_LUMINANCE;
            components = 1;
        } else if (code == fourCC('L', 'A', ' ', ' ') || code == fourCC('L', '8', 'A', '8')) {
            format = GL_LUMINANCE_ALPHA;
            components = 2;
            hasAlpha = true;
        } else if (code == fourCC('D', ' ', ' ', ' ') || code == fourCC('D', '1', '6', ' ')) {
            format = GL_DEPTH_COMPONENT;
            // For depth data this is the number of bytes per pixel, taken from the header's bit
            // count: 16 bits give 2. Fewer than 8 bits give 0, which the next line refuses, as it
            // does more than 4.
            components = int32_t(bits / 8);
            accepted = components > 0 && components <= 4;
        } else if (code == fourCC('V', '8', 'U', '8')) {
            format = GL_DSDT_NV;
            components = 2;
        } else {
            accepted = false;
        }
    } else if (pfFlags == kRGBAFlags && bits == 32) {
        format = GL_BGRA;
        components = 4;
        hasAlpha = true;
    } else if (pfFlags == kRGBFlags && bits == 32) {
        format = GL_BGRA;
        // The fourth byte is still stored for each pixel and must count in the sizes, though
        // hasAlpha stays false.
        components = 4;
    } else if (pfFlags == kRGBFlags && bits == 24) {
        format = GL_BGR;
        components = 3;
    } else if (pfFlags == kLuminanceFlags && bits == 8) {
        format = GL_LUMINANCE;
        components = 1;
    } else if (pfFlags == kLuminanceAlphaFlags && bits == 16) {
        format = GL_LUMINANCE_ALPHA;
        components = 2;
        hasAlpha = true;
    } else {
        accepted = false;
    }
    // Clamping before the cast keeps huge header values from turning negative as int. One above
    // the cap is enough for the check below to refuse them: 4000000000 becomes 16385.
    const int w = int(std::min<uint32_t>(width, kMaxSide + 1));
    const int h = int(std::min<uint32_t>(height, kMaxSide + 1));
    // A depth of 0 becomes 1, so the size products below do not vanish for flat pictures.
    const int depth = int(std::max<uint32_t>(1, std::min<uint32_t>(headerDepth, kMaxSide + 1)));
    if (accepted && (w < 1 || h < 1))
        image_refuse_empty(path, w, h);
    if (!accepted || w < 1 || h < 1 || w > kMaxSide || h > kMaxSide || depth > kMaxSide) {
        std::fclose(file);
        clear();
        return false;
    }
    // A count beyond the full chain would describe levels below 1x1x1.
    const int levels = std::min<int>(int(std::min<uint32_t>(mipmapCount, 64)),
                                     chainLength(w, h, volume ? depth : 1));
    const int faces = cubemap ? kCubeFaces : 1;
    const long dataStart = std::ftell(file);
    std::fseek(file, 0, SEEK_END);
    const long fileEnd = std::ftell(file);
    std::fseek(file, dataStart, SEEK_SET);
    // A failed ftell gives -1 and leaves 0 bytes here, so the first readSurface refuses. The seek
    // back to dataStart is needed because measuring the end moved the read position.
    uint64_t remaining = dataStart >= 0 && fileEnd > dataStart ? uint64_t(fileEnd - dataStart) : 0;
    uint64_t total = 0;
    bool ok = true;
    // Each face is stored as its base level followed directly by its own mipmaps, so the reads
    // must keep this order.
    for (int face = 0; ok && face < faces; ++face) {
        CTexture texture;
        const uint64_t baseBytes = size_of_level(w, h) * uint64_t(depth);
        total += baseBytes;
        // total adds up all faces and levels, and is tested first so that nothing is allocated for
        // a level that would pass the cap.
        ok = total <= kMaxBytes && readSurface(file, remaining, texture, w, h, depth, baseBytes);
        if (!ok)
            break;
        if (!compressed && !cubemap && !volume) {
            // Rows rounded up to whole 4-byte words, as OpenGL's default unpack alignment reads
            // them; the padding is zeroed.
            const size_t row = size_t(components) * size_t(w);
            // Three pixels of three bytes make a row of 9 bytes, padded here to 12.
            const size_t alignedRow = (row + 3) & ~size_t(3);
            if (alignedRow * size_t(h) != texture.pixels.size()) {
                std::vector<unsigned char> aligned(alignedRow * size_t(h), 0);
                for (int y = 0; y < h; ++y)
                    std::memcpy(aligned.data() + alignedRow * y, texture.pixels.data() + row * y,
                                row);
                texture.pixels.swap(aligned);
                texture.size = uint32_t(texture.pixels.size());
            }
        }
        // Runs after the padding, and still works because flip derives the row length from the
        // buffer size.
        if (flipImage)
            flip(texture);
        int mw = w, mh = h, md = depth;
        // The header's count includes the base level, so a count of 0 or 1 reads no mipmaps.
        for (int level = 1; level < levels; ++level) {
            // Each side halves on its own and stops at 1: 8x2 continues as 4x1, 2x1, 1x1.
            mw = std::max(mw / 2, 1);
            mh = std::max(mh / 2, 1);
            md = std::max(md / 2, 1);
            CSurface mip;
            const uint64_t bytes = size_of_level(mw, mh) * uint64_t(md);
            total += bytes;
            ok = total <= kMaxBytes && readSurface(file, remaining, mip, mw, mh, md, bytes);
            if (!ok)
                break;
            if (flipImage)
                flip(mip);
            texture.mipmaps.push_back(std::move(mip));
        }
        // A failed mipmap leaves only the inner loop, so an incomplete texture can be added here;
        // the outer loop then ends on ok, and clear drops it.
        images.push_back(std::move(texture));
    }
    std::fclose(file);
    if (!ok) {
        clear();
        return false;
    }
    // Upside-down faces also exchange top and bottom, which are the third and fourth in cube map
    // order. All six images exist here, since a missing one would have failed above.
    if (cubemap && flipImage)
        std::swap(images[2], images[3]);
    valid = true;
    return true;
}

void CDDSImage::flip(CSurface& s) const
{
    // Guards the divisions below against zero.
    if (s.height < 1 || s.depth < 1 || s.pixels.empty())
        return;
    if (!compressed) {
        const size_t slice = s.pixels.size() / size_t(s.depth);
        // Taken from the buffer rather than from width and components, so that padding added by
        // load moves with its row.
        const size_t row = slice / size_t(s.height);
        for (int d = 0; d < s.depth; ++d) {
            unsigned char* base = s.pixels.data() + slice * d;
            // Stops at half the height, so an odd middle row stays: with 5 rows, 0 swaps with 4
            // and 1 with 3.
            for (int i = 0; i < s.height / 2; ++i)
                std::swap_ranges(base + row * i, base + row * (i + 1),
                                 base + row * (s.height - 1 - i));
        }
        return;
    }
    void (*flipBlock)(unsigned char*);
    size_t blockBytes;
    switch (format) {
    case GL_COMPRESSED_RGBA_S3TC_DXT1_EXT:
        flipBlock = flipDXT1Block;
        blockBytes = 8;
        break;
    case GL_COMPRESSED_RGBA_S3TC_DXT3_EXT:
        flipBlock = flipDXT3Block;
        blockBytes = 16;
        break;
    case GL_COMPRESSED_RGBA_S3TC_DXT5_EXT:
        flipBlock = flipDXT5Block;
        blockBytes = 16;
        break;
    default:
        return;
    }
    // Block rows are laid out (w + 3) / 4 blocks wide; the flip covers the whole 4x4 blocks.
    const size_t blocksPerRow = size_t(s.width / 4);
    const size_t storedPerRow = size_t((s.width + 3) / 4);
    const int blockRows = s.height / 4;
    const size_t rowBytes = storedPerRow * blockBytes;
    // Keeps both loops inside the buffer; a surface holding less than its dimensions call for is
    // left as it is.
    if (rowBytes * size_t(blockRows) > s.pixels.size())
        return;
    unsigned char* p = s.pixels.data();
    // First the rows inside each block, then the block rows; both are needed. At height 8, pixel
    // row 0 moves to row 3 of its block here, and the swap below carries it to row 7.
    for (int j = 0; j < blockRows; ++j)
        for (size_t b = 0; b < blocksPerRow; ++b)
            flipBlock(p + rowBytes * j + blockBytes * b);
    for (int j = 0; j < blockRows / 2; ++j)
        std::swap_ranges(p + rowBytes * j, p + rowBytes * (j + 1),
                         p + rowBytes * (blockRows - 1 - j));
}

}  // namespace nv_dds
