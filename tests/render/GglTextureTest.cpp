// The OpenGL render state's textures: format mapping, upload sizes, the registry with sharing
// and its memory policy, texture stages and filtering, drawn offscreen with Mesa.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "render/GTextureFormat.h"
#include "render/GglTexture.h"
#include "support/OffscreenGL.h"

namespace {

constexpr D3DFORMAT kRGB = D3DFORMAT(8);
constexpr int kPpmFormat = 35;

class GglTextureTest : public OffscreenGLTest {
protected:
    void SetUp() override
    {
        OffscreenGLTest::SetUp();
        // The driver has non-power-of-two textures; the rules are tested forced on.
        gl().textureParameters.powerOfTwo = true;
        gl().SetTextureCurrentMaxSize(2048, 2048);
    }
    void TearDown() override
    {
        for (const std::string& file : files)
            std::remove(file.c_str());
    }

    // A w x h RGB picture in a PPM file.
    std::string PpmFile(int w, int h, uint8_t r, uint8_t g, uint8_t b)
    {
        char name[] = "/tmp/orvane-texture-XXXXXX";
        const int fd = mkstemp(name);
        EXPECT_GE(fd, 0);
        std::string bytes = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
        for (int i = 0; i < w * h; ++i)
            bytes += {char(r), char(g), char(b)};
        EXPECT_EQ(ssize_t(bytes.size()), write(fd, bytes.data(), bytes.size()));
        close(fd);
        files.push_back(name);
        return name;
    }

    std::vector<std::string> files;
};

int ListLength(const GglRenderState& rs)
{
    int n = 0;
    for (GTexture* t = rs.GetTextures(); t; t = t->next)
        ++n;
    return n;
}

}  // namespace

TEST(GglTextureFormats, MappingTable)
{
    GglRenderState rs;
    const struct {
        int format;
        bool compress, sixteenBit;
        bool known;
        GLint internal;
        bool alpha;
    } cases[] = {
        {8, false, false, true, GL_RGB, false},
        {8, false, true, true, GL_RGB5, false},
        {8, true, true, true, GL_COMPRESSED_RGB_ARB, false},
        {22, true, false, true, GL_COMPRESSED_RGBA_ARB, false},
        {10, false, false, true, GL_RGBA, true},
        {28, false, false, true, GL_ALPHA8, true},
        {24, false, false, false, 0, false},
        {int(MakeFourCC('D', 'X', 'T', '5')), false, false, true, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT,
         false},
    };
    for (const auto& c : cases) {
        rs.texture16Bit = c.sixteenBit;
        GLenum pixelFormat = 0, type = GL_UNSIGNED_BYTE;
        GLint internal = 3;
        bool alpha = true;
        EXPECT_EQ(c.known,
                  GglRenderState::MapSurfaceFormat(rs, c.format, c.compress, pixelFormat, internal,
                                                   type, alpha))
            << c.format;
        EXPECT_EQ(c.alpha, alpha) << c.format;
        if (c.known) {
            EXPECT_EQ(c.internal, internal) << c.format;
        }
    }
}

TEST(GglTextureFormats, FindTextureFormatOffersTwentyFourBitRgb)
{
    GglRenderState state;
    _DDPIXELFORMAT wanted;
    wanted.flags = _DDPIXELFORMAT::rgb;
    wanted.rgbBitCount = 32;
    // 16-bit RGB becomes 24-bit RGB; size, FourCC and alpha mask stay.
    _DDPIXELFORMAT sixteen;
    sixteen.size = 99;
    sixteen.flags = _DDPIXELFORMAT::rgb | 0x1;
    sixteen.fourCC = 7;
    sixteen.rgbBitCount = 16;
    sixteen.alphaMask = 0x8000;
    EXPECT_EQ(-1, state.FindTextureFormat(wanted, sixteen));
    EXPECT_EQ(uint32_t(_DDPIXELFORMAT::rgb), sixteen.flags);
    EXPECT_EQ(24u, sixteen.rgbBitCount);
    EXPECT_EQ(0xff0000u, sixteen.redMask);
    EXPECT_EQ(0x00ff00u, sixteen.greenMask);
    EXPECT_EQ(0x0000ffu, sixteen.blueMask);
    EXPECT_EQ(99u, sixteen.size);
    EXPECT_EQ(7u, sixteen.fourCC);
    EXPECT_EQ(0x8000u, sixteen.alphaMask);
    // 32-bit RGB is left as it is, whatever was wanted; a format code offers nothing.
    _DDPIXELFORMAT thirtyTwo;
    thirtyTwo.flags = _DDPIXELFORMAT::rgb;
    thirtyTwo.rgbBitCount = 32;
    thirtyTwo.redMask = 0xff;
    EXPECT_EQ(-1, state.FindTextureFormat(sixteen, thirtyTwo));
    EXPECT_EQ(32u, thirtyTwo.rgbBitCount);
    EXPECT_EQ(0xffu, thirtyTwo.redMask);
    EXPECT_EQ(-1, state.FindTextureFormat(5ul, thirtyTwo));
    EXPECT_EQ(32u, thirtyTwo.rgbBitCount);
    GTextureStats stats;
    EXPECT_EQ(0, state.GetTextureStats(stats));
}

TEST(GglTextureParameters, CurrentMaximumIsAPowerOfTwoBelowTheDevice)
{
    glTextureParameters p;
    p.SetMaxSize(2048, 2048);
    p.SetCurrentMaxSize(1000, 5000);
    EXPECT_EQ(512, p.maxWidth);
    EXPECT_EQ(2048, p.maxHeight);
    EXPECT_EQ(0x10002504, p.flags);
}

TEST_F(GglTextureTest, UploadSizesFollowThePowerOfTwoRules)
{
    const struct {
        int w, h;
        bool square;
        int gpuW, gpuH;
    } cases[] = {
        {300, 200, false, 256, 256}, {90, 180, false, 128, 128}, {100, 60, false, 128, 64},
        {512, 128, true, 512, 512},  {1, 1, false, 1, 1},
    };
    for (const auto& c : cases) {
        gl().textureParameters.square = c.square;
        std::vector<unsigned char> pixels(size_t(c.w * c.h * 3), 200);
        GTextureHandle h;
        ASSERT_EQ(1, gl().SetTexture(h, kRGB, c.w, c.h, 3, pixels.data(), GTexture::loadNoMipmap));
        EXPECT_EQ(c.gpuW, h->width) << c.w << "x" << c.h;
        EXPECT_EQ(c.gpuH, h->height) << c.w << "x" << c.h;
        GLint w = 0, ht = 0;
        gl().glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
        gl().glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &ht);
        EXPECT_EQ(c.gpuW, w);
        EXPECT_EQ(c.gpuH, ht);
    }
}

TEST_F(GglTextureTest, SamePathAndFlagsShareOneObjectOtherFlagsMakeAnother)
{
    const std::string file = PpmFile(4, 4, 255, 0, 0);
    GTextureHandle a, b, c;
    ASSERT_EQ(1, gl().SetTexture(a, file.c_str(), "red.ppm", kPpmFormat, false, nullptr, 0));
    ASSERT_EQ(1, gl().SetTexture(b, file.c_str(), "red.ppm", kPpmFormat, false, nullptr, 0));
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(2, a->refCount);
    ASSERT_EQ(1,
              gl().SetTexture(c, file.c_str(), "red.ppm", kPpmFormat, false, nullptr,
                              GTexture::loadNoMipmap));
    EXPECT_NE(a.get(), c.get());
    EXPECT_EQ(2, ListLength(gl()));

    // By URL: the same flags share, a null URL finds nothing and leaves the handle alone.
    GTextureHandle d;
    EXPECT_EQ(1, gl().FindTextureByUrl(d, "red.ppm", GTexture::loadNoMipmap));
    EXPECT_EQ(c.get(), d.get());
    EXPECT_EQ(0, gl().FindTextureByUrl(d, nullptr, 0));
    EXPECT_EQ(c.get(), d.get());
    EXPECT_EQ(0, gl().FindTextureByUrl(d, "other.ppm", 0));
}

TEST_F(GglTextureTest, AnEmptyPathNeverSharesButRecyclesAFreeObject)
{
    const std::string file = PpmFile(2, 2, 0, 255, 0);
    GTextureHandle a;
    ASSERT_EQ(1, gl().SetTexture(a, file.c_str(), "", kPpmFormat, false, nullptr, 0));
    GTexture* first = a.get();
    a.Release();
    EXPECT_EQ(1, ListLength(gl()));
    EXPECT_FALSE(first->Ok());  // released storage when the last handle went
    GTextureHandle b;
    gl().SetTexture(b, "", "", kPpmFormat, false, nullptr, 0);
    EXPECT_EQ(first, b.get());  // recycled, not shared: the definition of nothing fails
    EXPECT_TRUE(b->has(GTexture::failed));
    EXPECT_EQ(1, ListLength(gl()));
}

TEST_F(GglTextureTest, MemoryPolicy)
{
    std::vector<unsigned char> pixels(4 * 4 * 3, 128);
    GTextureHandle a, b, c;
    for (GTextureHandle* h : {&a, &b, &c})
        ASSERT_EQ(1, gl().SetTexture(*h, kRGB, 4, 4, 3, pixels.data(), 0));

    // An object nobody holds stays listed without storage until deleted; its storage went with
    // the last handle, so deleting it frees none.
    gl().ReleaseTexture(c);
    EXPECT_EQ(3, ListLength(gl()));
    EXPECT_FALSE(gl().DeleteUnusedTextures());
    EXPECT_EQ(2, ListLength(gl()));

    // A sweep clears the marks of bound textures; the next releases exactly one unmarked one.
    gl().ReleaseUnrenderedTextures(0);
    ASSERT_TRUE(a->Ok() && b->Ok());
    EXPECT_TRUE(gl().ReleaseUnrenderedTextures(0));
    EXPECT_EQ(1, int(a->Ok()) + int(b->Ok()));

    // Released for a device change: handles of good textures are emptied for a new definition.
    GTextureHandle d, e;
    ASSERT_EQ(1, gl().SetTexture(d, kRGB, 4, 4, 3, pixels.data(), 0));
    gl().ReleaseTextures(false);
    gl().ReloadTexture(d);
    EXPECT_TRUE(d);
    ASSERT_EQ(1, gl().SetTexture(e, kRGB, 4, 4, 3, pixels.data(), 0));
    gl().ReleaseTextures(true);
    gl().ReloadTexture(e);
    EXPECT_FALSE(e);
}

TEST_F(GglTextureTest, LargeTexturesAreReleasedWhenTheMaximumShrinks)
{
    std::vector<unsigned char> pixels(64 * 64 * 3, 128);
    GTextureHandle big, small;
    ASSERT_EQ(1, gl().SetTexture(big, kRGB, 64, 64, 3, pixels.data(), 0));
    ASSERT_EQ(1, gl().SetTexture(small, kRGB, 8, 8, 3, pixels.data(), 0));
    int w = 0, h = 0, unused = 0;
    EXPECT_TRUE(gl().GetMaxUsedTextureSize(w, h, unused));
    EXPECT_EQ(64, w);
    gl().SetTextureCurrentMaxSize(32, 32);
    EXPECT_TRUE(gl().ReleaseLargeTextures(999));
    EXPECT_FALSE(big->Ok());
    EXPECT_TRUE(small->Ok());
}

TEST_F(GglTextureTest, TextureOutlivesItsRenderState)
{
    auto* rs = new GglRenderState;
    GTextureHandle h;
    GTexture* t = rs->CreateTexture();
    h.Take(t);
    --t->refCount;
    delete rs;  // the handle still counts the object: it is left to the handle
    EXPECT_TRUE(t->orphaned);
    h.Release();  // deletes it; ASan would report a leak or a use after free
}

TEST_F(GglTextureTest, StageStates)
{
    ASSERT_TRUE(gl().hasTexEnvCombine);
    GLint value = 0;
    EXPECT_TRUE(gl().SetTextureStageState(0, D3DTSS_COLORARG1, 0x22));
    gl().glGetTexEnviv(GL_TEXTURE_ENV, GL_OPERAND0_RGB, &value);
    EXPECT_EQ(GL_SRC_ALPHA, value);
    gl().glGetTexEnviv(GL_TEXTURE_ENV, GL_SOURCE0_RGB, &value);
    EXPECT_EQ(GL_TEXTURE, value);
    EXPECT_TRUE(gl().SetTextureStageState(0, D3DTSS_COLORARG1, 0x32));
    gl().glGetTexEnviv(GL_TEXTURE_ENV, GL_OPERAND0_RGB, &value);
    EXPECT_EQ(GL_ONE_MINUS_SRC_ALPHA, value);
    EXPECT_TRUE(gl().SetTextureStageState(0, D3DTSS_ALPHAARG1, 1));
    gl().glGetTexEnviv(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, &value);
    EXPECT_EQ(GL_PREVIOUS, value);
    EXPECT_TRUE(gl().SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE2X));
    GLfloat scale = 0;
    gl().glGetTexEnvfv(GL_TEXTURE_ENV, GL_RGB_SCALE, &scale);
    EXPECT_EQ(2.0f, scale);
    EXPECT_FALSE(gl().SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADDSMOOTH));

    gl().hasTexEnvCombine = false;
    EXPECT_FALSE(gl().SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE));
    gl().texturing[0] = true;
    gl().SetTexturing();
    EXPECT_TRUE(gl().SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE));
    EXPECT_FALSE(gl().texturing[0]);
    EXPECT_FALSE(gl().glIsEnabled(GL_TEXTURE_2D));
}

TEST_F(GglTextureTest, SetMaxTexUnitDisablesTheUnitsAbove)
{
    ASSERT_GE(gl().maxTexUnits, 3);
    for (unsigned unit = 0; unit < 3; ++unit) {
        gl().SetTexUnit(unit);
        gl().texturing[unit] = true;
        gl().SetTexturing();
    }
    gl().SetTexUnit(0);
    ASSERT_EQ(3u, gl().texUnitsInUse);
    gl().SetMaxTexUnit(1);
    EXPECT_TRUE(gl().texturing[0]);
    EXPECT_FALSE(gl().texturing[1]);
    EXPECT_FALSE(gl().texturing[2]);
    GLint active = 0;
    gl().glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(GL_TEXTURE0, active);
    EXPECT_EQ(1u, gl().texUnitsInUse);
}

TEST_F(GglTextureTest, FilteringIsClampedAndMipmappedTexturesKeepTheirFilters)
{
    std::vector<unsigned char> pixels(8 * 8 * 3, 128);
    GTextureHandle plain, mipmapped;
    ASSERT_EQ(1, gl().SetTexture(plain, kRGB, 8, 8, 3, pixels.data(), GTexture::loadNoMipmap));
    gl().SetTextureFiltering(false, true, 1);
    ASSERT_EQ(1, gl().SetTexture(mipmapped, kRGB, 8, 8, 3, pixels.data(), 0));
    ASSERT_TRUE(mipmapped->has(GTexture::mipmapped));
    gl().maxAnisotropy = 8;
    gl().SetTextureFiltering(true, true, 16);
    EXPECT_EQ(8.0f, gl().textureParameters.anisotropy);
    GLint minFilter = 0;
    gl().glBindTexture(GL_TEXTURE_2D,
                       static_cast<GglRenderState::GglTexture*>(mipmapped.get())->name);
    gl().glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    EXPECT_EQ(GL_LINEAR_MIPMAP_LINEAR, minFilter);
    gl().glBindTexture(GL_TEXTURE_2D, static_cast<GglRenderState::GglTexture*>(plain.get())->name);
    gl().glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    EXPECT_EQ(GL_LINEAR, minFilter);
    bool linear = false, mipmap = false;
    float anisotropy = 0;
    gl().GetTextureFiltering(linear, mipmap, anisotropy);
    EXPECT_TRUE(linear && mipmap);
}

TEST(GglTextureMatrix, FlippedTextureMirrorsT)
{
    GglRenderState::GglTexture t;
    t.width = t.height = t.imageWidth = t.imageHeight = 64;
    t.set(GTexture::flipped, true);
    Matrix m;
    ASSERT_TRUE(t.GetTextureMatrix(m));
    EXPECT_EQ(-1.0f, m.m[1][1]);
    EXPECT_EQ(1.0f, m.m[3][1]);
    t.set(GTexture::flipped, false);
    t.set(GTexture::subTexture, true);
    t.imageWidth = 32;
    Matrix s;
    t.GetTextureMatrix(s);
    EXPECT_EQ(0.5f, s.m[0][0]);
    EXPECT_EQ(1.0f, s.m[1][1]);
}

namespace {

// A DDS file of uncompressed levels: magic, header, then the levels as stored.
std::string DdsFile(int width, int height, int mipmaps, uint32_t pfFlags, uint32_t bits,
                    const std::string& data)
{
    std::string header(124, '\0');
    auto set32 = [&](size_t offset, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            header[offset + size_t(i)] = char((v >> (8 * i)) & 0xFF);
    };
    set32(0, 124);
    set32(8, uint32_t(height));
    set32(12, uint32_t(width));
    set32(24, uint32_t(mipmaps));
    set32(72, 32);
    set32(76, pfFlags);
    set32(84, bits);
    return "DDS " + header + data;
}

// Bytes seed, seed + 1 ... of the given length.
std::string Counting(size_t n, int seed)
{
    std::string b(n, '\0');
    for (size_t i = 0; i < n; ++i)
        b[i] = char((seed + int(i)) & 0xFF);
    return b;
}

// The rows of a w x h level of bpp bytes per pixel, last row first: what the texture holds
// after the loader's flip.
std::string Flipped(const std::string& level, int w, int h, int bpp)
{
    std::string out;
    for (int y = h - 1; y >= 0; --y)
        out += level.substr(size_t(y * w * bpp), size_t(w * bpp));
    return out;
}

}  // namespace

TEST_F(GglTextureTest, UncompressedDdsLevelsUploadAsStoredWhateverCameBefore)
{
    constexpr int kDdsFormat = 38;
    const auto saved = [&](const std::string& bytes) {
        char name[] = "/tmp/orvane-texture-XXXXXX";
        const int fd = mkstemp(name);
        EXPECT_EQ(ssize_t(bytes.size()), write(fd, bytes.data(), bytes.size()));
        close(fd);
        files.push_back(name);
        return std::string(name);
    };
    const auto level = [&](GTextureHandle& h, int index, GLenum format, size_t bytes) {
        gl().glBindTexture(GL_TEXTURE_2D, static_cast<GglRenderState::GglTexture*>(h.get())->name);
        std::string out(bytes, '\0');
        gl().glPixelStorei(GL_PACK_ALIGNMENT, 1);
        gl().glGetTexImage(GL_TEXTURE_2D, index, format, GL_UNSIGNED_BYTE, &out[0]);
        return out;
    };

    // 258 bytes: a 10 x 10 gray picture with three mipmaps, none of whose rows fill whole
    // 4-byte words; the driver must read each level packed, and no further than its bytes.
    const std::string levels[] = {Counting(100, 0), Counting(25, 100), Counting(4, 125),
                                  Counting(1, 129)};
    const std::string gray =
        DdsFile(10, 10, 4, 0x20000, 8, levels[0] + levels[1] + levels[2] + levels[3]);
    ASSERT_EQ(258u, gray.size());
    GTextureHandle a;
    ASSERT_EQ(1, gl().SetTexture(a, saved(gray).c_str(), "", kDdsFormat, false, nullptr, 0));
    const int sides[] = {10, 5, 2, 1};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Flipped(levels[i], sides[i], sides[i], 1),
                  level(a, i, GL_LUMINANCE, size_t(sides[i] * sides[i])))
            << "level " << i;

    // A picture uploaded from pixels first, then a 5-wide BGR picture, whose base level the
    // loader pads to 16-byte rows: it is read padded, not as packed rows.
    std::vector<unsigned char> pixels(27, 90);
    GTextureHandle b;
    ASSERT_EQ(1, gl().SetTexture(b, kRGB, 3, 3, 3, pixels.data(), GTexture::loadNoMipmap));
    const std::string bgr = Counting(5 * 2 * 3, 7);
    GTextureHandle c;
    ASSERT_EQ(1,
              gl().SetTexture(c, saved(DdsFile(5, 2, 0, 0x40, 24, bgr)).c_str(), "", kDdsFormat,
                              false, nullptr, GTexture::loadNoMipmap));
    EXPECT_EQ(Flipped(bgr, 5, 2, 3), level(c, 0, GL_BGR, bgr.size()));

    // Neither kind of upload leaves its row alignment behind.
    GLint unpack = 0;
    gl().glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
    EXPECT_EQ(4, unpack);
}

// A cube map and a volume each get their own target; a plane picture given to the same handle
// afterwards gets a fresh name on GL_TEXTURE_2D. The cube map turns on reflection coordinates
// while it is bound, and a plane texture turns them off again.
TEST_F(GglTextureTest, CubeMapsAndVolumesBindOnTheirOwnTargets)
{
    const std::vector<unsigned char> face(4 * 4 * 4, 128);
    const unsigned char* faces[6] = {face.data(), face.data(), face.data(),
                                     face.data(), face.data(), face.data()};
    GTextureHandle h;
    ASSERT_EQ(1, gl().SetCubeMapTexture(h, faces, 4, 0));
    EXPECT_EQ(GTexture::kindCubeMap, h->kind);
    EXPECT_EQ(GLenum(GL_TEXTURE_CUBE_MAP),
              static_cast<GglRenderState::GglTexture*>(h.get())->target);
    EXPECT_TRUE(gl().glIsEnabled(GL_TEXTURE_GEN_R));
    std::vector<unsigned char> plane(4 * 4 * 3, 90);
    ASSERT_EQ(1, gl().SetTexture(h, kRGB, 4, 4, 3, plane.data(), GTexture::loadNoMipmap));
    EXPECT_EQ(GLenum(GL_TEXTURE_2D), static_cast<GglRenderState::GglTexture*>(h.get())->target);
    EXPECT_FALSE(gl().glIsEnabled(GL_TEXTURE_GEN_R));

    const std::vector<unsigned char> volume(2 * 2 * 3 * 4, 60);
    GTextureHandle v;
    ASSERT_EQ(1, gl().SetVolumeTexture(v, 2, 2, 3, volume.data(), 0));
    EXPECT_EQ(GTexture::kindVolume, v->kind);
    GLint depth = 0;
    gl().glGetTexLevelParameteriv(GL_TEXTURE_3D, 0, GL_TEXTURE_DEPTH, &depth);
    EXPECT_EQ(3, depth);
    EXPECT_EQ(GL_NO_ERROR, gl().glGetError());
}

// Sizes the device cannot hold, and missing faces, fail without touching the pixels.
TEST_F(GglTextureTest, CubeMapsAndVolumesRefuseWhatTheyCannotHold)
{
    const std::vector<unsigned char> face(4, 255);
    const unsigned char* faces[6] = {face.data(), face.data(), face.data(),
                                     face.data(), face.data(), nullptr};
    GTextureHandle h;
    EXPECT_EQ(0, gl().SetCubeMapTexture(h, faces, 1, 0));
    faces[5] = face.data();
    EXPECT_EQ(0, gl().SetCubeMapTexture(h, faces, 1 << 20, 0));
    EXPECT_EQ(0, gl().SetCubeMapTexture(h, faces, 0, 0));
    GTextureHandle v;
    EXPECT_EQ(0, gl().SetVolumeTexture(v, 1 << 20, 1, 1, face.data(), 0));
    EXPECT_EQ(0, gl().SetVolumeTexture(v, 1, 1, 1, nullptr, 0));
    EXPECT_EQ(GL_NO_ERROR, gl().glGetError());
}
