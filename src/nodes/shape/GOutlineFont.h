#pragma once
// GOutlineFont: a scalable font found through fontconfig and read with FreeType, whose glyph
// outlines are flattened and triangulated once per character. Text nodes of the named families
// ("SERIF", "SANS", "TYPEWRITER" or any installed family) draw these triangles.
// Coordinates are in em units: 1 is the font's em square, y up from the baseline.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct GOutlineGlyph {
    std::vector<float> points;       // x, y pairs
    std::vector<int32_t> triangles;  // three point indices each, counter-clockwise
    float advance = 0;               // pen advance after the glyph
    float minY = 0, maxY = 0;        // vertical extent of the points (0, 0 without any)
};

class GOutlineFont {
public:
    ~GOutlineFont();
    GOutlineFont(const GOutlineFont&) = delete;
    GOutlineFont& operator=(const GOutlineFont&) = delete;

    // The font for a FontStyle family word and style; "SERIF", "SANS" and "TYPEWRITER" name the
    // system's serif, sans-serif and monospace faces, other words go to fontconfig as they are.
    // Fonts are kept for the life of the process. Null when no scalable font can be opened.
    static std::shared_ptr<GOutlineFont> Find(const std::string& family, bool bold, bool italic);

    // Reads the system's font configuration on a thread of its own (fontconfig parses some fifty
    // files, several milliseconds), so that a world's first Text need not wait for it. Called
    // once as a window or offscreen context is being made; Find works without it.
    static void Prepare();

    // The glyph of a character code (the font's missing-glyph shape when it has none); built on
    // first use. The reference stays valid as long as the font.
    const GOutlineGlyph& Glyph(uint32_t code);

    const std::string& fileName() const { return file; }
    float ascender() const { return ascent; }    // above the baseline, positive
    float descender() const { return descent; }  // below the baseline, negative

private:
    struct Face;
    GOutlineFont() = default;
    std::string file;
    float ascent = 0.8f, descent = -0.2f;
    std::unique_ptr<Face> face;
};
