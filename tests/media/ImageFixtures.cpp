// Builders of the tiny image files the reader tests decode.

#include "ImageFixtures.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <jpeglib.h>
#include <png.h>
#include <unistd.h>

namespace fixtures {

namespace fs = std::filesystem;

TempDir::TempDir()
{
    std::string pattern = (fs::temp_directory_path() / "orvane-images-XXXXXX").string();
    // mkdtemp overwrites the six X characters in place, so it needs a writable buffer, and pattern
    // holds the real folder name only after the call. The unique name keeps tests running side by
    // side apart.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path = pattern;
}

TempDir::~TempDir()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

std::string TempDir::Write(const std::string& name, const Bytes& bytes) const
{
    const std::string file = (fs::path(path) / name).string();
    // An existing file of that name is replaced. The stream closes when the method returns, so a
    // reader opening the answered path finds the bytes flushed.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return file;
}

// Compresses pixels in memory with libjpeg and returns the file's bytes. pixels must hold width *
// height * components bytes. The library's setup calls depend on one another, so their order
// matters.
Bytes Jpeg(int width, int height, int components, const std::vector<uint8_t>& pixels, int quality,
           bool progressive, bool subsampled)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    // The error manager has to be in place before jpeg_create_compress, which can itself report an
    // error. The standard manager ends the process on a fatal error, so bad arguments stop the
    // whole test run.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer and size 0 the library allocates the memory itself and grows it as
    // needed. buffer and size are final only after jpeg_finish_compress, and the caller has to
    // free the buffer.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults are chosen from in_color_space, so that must be set first. They also fill in
    // the sampling factors, so the loop below has to come after this call.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    // No chroma subsampling unless asked: small colour blocks keep their colours.
    for (int c = 0; c < cinfo.num_components; ++c)
        cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor =
            subsampled && c == 0 ? 2 : 1;
    if (progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // next_scanline is moved on by jpeg_write_scanlines, so the row pointer follows it without
        // a counter of its own.
        JSAMPROW row = const_cast<uint8_t*>(pixels.data()) +
            size_t(cinfo.next_scanline) * size_t(width) * size_t(components);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // The bytes are copied out before the library's malloc buffer is freed.
    Bytes out(reinterpret_cast<char*>(buffer), size);
    std::free(buffer);
    return out;
}

// Walks the marker segments to the frame header and overwrites its height and width, leaving the
// compressed data alone. A file without such a header comes back unchanged.
Bytes JpegDeclaring(Bytes jpeg, int width, int height)
{
    // Markers from the second byte on: FF, code, 16-bit length, then the segment.
    for (size_t i = 2; i + 8 < jpeg.size();) {
        const unsigned char code = static_cast<unsigned char>(jpeg[i + 1]);
        const size_t length = size_t(static_cast<unsigned char>(jpeg[i + 2])) << 8 |
            static_cast<unsigned char>(jpeg[i + 3]);
        // C0 to C2 are the baseline, extended and progressive frame headers. After the marker, the
        // length and one precision byte come height and then width, high byte first, hence offsets
        // 5 to 8.
        if (code >= 0xC0 && code <= 0xC2) {
            jpeg[i + 5] = char(height >> 8);
            jpeg[i + 6] = char(height & 0xFF);
            jpeg[i + 7] = char(width >> 8);
            jpeg[i + 8] = char(width & 0xFF);
            break;
        }
        // The length counts its own two bytes but not the marker's. A first segment of length 16
        // takes i from 2 to 20.
        i += 2 + length;
    }
    return jpeg;
}

namespace {

// libpng calls this with each piece of output; the io pointer is the Bytes object that Png
// registered.
void pngWrite(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<Bytes*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), length);
}

// Does nothing but has to be passed: given a null flush function, libpng would use its own, which
// takes the io pointer for a FILE.
void pngFlush(png_structp) { }

// Low byte first, as GIF and Targa headers store their numbers: 300 is written as 2C 01.
void put16(Bytes& b, int v)
{
    b.push_back(char(v & 0xFF));
    b.push_back(char((v >> 8) & 0xFF));
}

// LSB-first code packer for GIF image data.
class CodeWriter {
public:
    // Places the code above the bits still waiting and moves out full bytes, so fewer than 8 bits
    // remain between calls. With width 3, codes 4, 1 and 5 build 4 + 8 + 320 = 332: byte 76 goes
    // out and one bit, 1, stays.
    void Put(int code, int width)
    {
        accumulator |= uint32_t(code) << bits;
        bits += width;
        while (bits >= 8) {
            bytes.push_back(uint8_t(accumulator & 0xFF));
            accumulator >>= 8;
            bits -= 8;
        }
    }
    // Pads the last partial byte with zero bits. The pending bits are not cleared, so it is to be
    // called once, after the last Put.
    std::vector<uint8_t> Finish()
    {
        if (bits > 0)
            bytes.push_back(uint8_t(accumulator & 0xFF));
        return bytes;
    }

private:
    std::vector<uint8_t> bytes;
    uint32_t accumulator = 0;
    int bits = 0;
};

void gifImageData(Bytes& out, const std::vector<uint8_t>& indices, int codeSize)
{
    const int clear = 1 << codeSize, end = clear + 1, width = codeSize + 1;
    // Literals between clear codes, few enough that the code width never grows.
    const int perClear = (1 << codeSize) - 2;
    CodeWriter w;
    w.Put(clear, width);
    int run = 0;
    for (uint8_t index : indices) {
        if (run == perClear) {
            w.Put(clear, width);
            run = 0;
        }
        // The mask keeps an index too large for the table from being written as the clear or end
        // code.
        w.Put(index & (clear - 1), width);
        ++run;
    }
    w.Put(end, width);
    const std::vector<uint8_t> data = w.Finish();
    out.push_back(char(codeSize));
    // GIF data goes out in blocks of at most 255 bytes, each led by its length: 300 bytes become
    // 255 and 45. The zero length after the loop ends the image.
    for (size_t i = 0; i < data.size(); i += 255) {
        const size_t n = std::min<size_t>(255, data.size() - i);
        out.push_back(char(n));
        out.append(reinterpret_cast<const char*>(data.data() + i), n);
    }
    out.push_back(0);
}

// Answers the size field of a GIF colour table, which stands for 2 << bits entries. Sizes are
// rounded up: 2 entries give 0, 5 give 2 (room for 8) and 16 give 3. An empty table also gives 0.
int tableBits(size_t entries)
{
    int bits = 0;
    while ((size_t(2) << bits) < entries)
        ++bits;
    return bits;
}

}  // namespace

Bytes Png(const PngSpec& spec)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here, so this must come before the first call that can
    // fail. A failed encoding gives empty bytes.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return Bytes();
    }
    png_set_write_fn(png, &out, pngWrite, pngFlush);
    png_set_IHDR(png, info, png_uint_32(spec.width), png_uint_32(spec.height), spec.bitDepth,
                 spec.colorType, spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    // Takes whole r, g, b triples; one or two left-over bytes at the end are ignored.
    for (size_t i = 0; i + 2 < spec.palette.size(); i += 3)
        palette.push_back({spec.palette[i], spec.palette[i + 1], spec.palette[i + 2]});
    if (!palette.empty())
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
    if (!spec.transparentAlpha.empty())
        png_set_tRNS(png, info, const_cast<uint8_t*>(spec.transparentAlpha.data()),
                     int(spec.transparentAlpha.size()), nullptr);
    // 0 is a valid transparent gray, so the absence of one is marked by a negative value.
    if (spec.transparentGray >= 0) {
        png_color_16 gray = {};
        gray.gray = png_uint_16(spec.transparentGray);
        png_set_tRNS(png, info, nullptr, 0, &gray);
    }
    png_write_info(png, info);
    // The row size is derived from the data, so packed depths need no arithmetic here: eight 1-bit
    // pixels in one row are one byte. height must not be 0, and rows must hold whole rows of equal
    // size.
    const size_t rowBytes = spec.rows.size() / size_t(spec.height);
    std::vector<png_bytep> rows;
    for (int y = 0; y < spec.height; ++y)
        rows.push_back(const_cast<uint8_t*>(spec.rows.data()) + rowBytes * size_t(y));
    // Takes complete rows for interlaced pictures too, as png_write_image makes the Adam7 passes
    // itself.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes Gif(int screenWidth, int screenHeight, const std::vector<uint8_t>& globalPalette,
          const std::vector<GifFrame>& frames, int background, bool trailer, const char* version)
{
    Bytes out = std::string("GIF") + version;
    put16(out, screenWidth);
    put16(out, screenHeight);
    // The palette must come in whole triples, since its full byte size is copied into a table
    // sized from this count.
    const size_t globalEntries = globalPalette.size() / 3;
    const int globalBits = tableBits(globalEntries);
    out.push_back(char(globalEntries ? 0x80 | globalBits : 0));
    out.push_back(char(background));
    out.push_back(0);
    if (globalEntries) {
        // The table is padded with black to the size its header field announces: 5 colours fill 15
        // of 24 bytes.
        Bytes table(size_t(3) << (globalBits + 1), '\0');
        std::memcpy(table.data(), globalPalette.data(), globalPalette.size());
        out += table;
    }
    for (const GifFrame& f : frames) {
        if (f.delay >= 0 || f.transparent >= 0) {
            out += "\x21\xF9\x04";
            // The disposal method starts at bit 2 and bit 0 marks a transparent index: disposal 2
            // with transparency gives 9.
            out.push_back(char((f.disposal << 2) | (f.transparent >= 0 ? 1 : 0)));
            put16(out, f.delay < 0 ? 0 : f.delay);
            out.push_back(char(f.transparent < 0 ? 0 : f.transparent));
            out.push_back(0);
        }
        out.push_back(',');
        put16(out, f.left);
        put16(out, f.top);
        put16(out, f.width);
        put16(out, f.height);
        const size_t localEntries = f.localPalette.size() / 3;
        const int localBits = tableBits(localEntries);
        out.push_back(char((localEntries ? 0x80 | localBits : 0) | (f.interlaced ? 0x40 : 0)));
        if (localEntries) {
            Bytes table(size_t(3) << (localBits + 1), '\0');
            std::memcpy(table.data(), f.localPalette.data(), f.localPalette.size());
            out += table;
        }
        const size_t entries = localEntries ? localEntries : globalEntries;
        // The code size is the number of bits an index needs, but GIF allows no less than 2: 16
        // colours give 4, and 2 colours give 2 instead of 1.
        gifImageData(out, f.indices, std::max(2, tableBits(entries) + 1));
    }
    if (trailer)
        out.push_back(';');
    return out;
}

// Writes the 18-byte header from the fields as given, then id, colour map and pixels. Nothing is
// checked against the data, so a test can describe a header that disagrees with it. The id must
// fit a one-byte length.
Bytes Targa(const TargaSpec& s)
{
    Bytes out;
    out.push_back(char(s.id.size()));
    out.push_back(char(s.mapType));
    out.push_back(char(s.imageType));
    put16(out, s.mapFirst);
    put16(out, s.mapLength);
    out.push_back(char(s.mapBits));
    put16(out, 0);
    put16(out, 0);
    put16(out, s.width);
    put16(out, s.height);
    out.push_back(char(s.pixelBits));
    out.push_back(char(s.descriptor));
    return out + s.id + s.colorMap + s.pixels;
}

Bytes Dds(const DdsSpec& s)
{
    Bytes out = "DDS ";
    // Offsets below count from the end of the four-byte magic, so a field at 8 here is at byte 12
    // of the file. Fields not set stay 0.
    Bytes header(124, '\0');
    auto set32 = [&](size_t offset, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            header[offset + size_t(i)] = char((v >> (8 * i)) & 0xFF);
    };
    set32(0, 124);
    set32(8, uint32_t(s.height));
    set32(12, uint32_t(s.width));
    set32(20, uint32_t(s.depth));
    set32(24, uint32_t(s.mipmapCount));
    // The pixel format is a structure of its own inside the header, and 32 is its size.
    set32(72, 32);
    set32(76, s.pfFlags);
    // A null fourCC leaves the field zero; otherwise four characters are read from it.
    if (s.fourCC)
        std::memcpy(&header[80], s.fourCC, 4);
    set32(84, s.bits);
    set32(108, s.caps2);
    return out + header + s.data;
}

Bytes Ppm(int width, int height, const std::vector<uint8_t>& rgb)
{
    // The header includes a comment line that a reader has to skip. The pixels are appended by
    // length, so zero bytes among them are kept.
    return "P6\n# tiny\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n" +
        Bytes(reinterpret_cast<const char*>(rgb.data()), rgb.size());
}

}  // namespace fixtures
