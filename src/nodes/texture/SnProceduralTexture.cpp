/*
 * Computes a picture from a procedure and hands it to the texture base as if it had been loaded.
 * Do and Apply call Define, which has Compute fill a temporary image, passes that image to the
 * base and frees it. Compute evaluates one value per pixel and stores it as a byte, which is a
 * grey or alpha level or, with a colour or alpha ramp, an index into a 256-entry palette. The
 * noise modes read a lattice of random values that is shared by all nodes of this class.
 */
#include "nodes/texture/SnProceduralTexture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "base/GReporter.h"
#include "base/math/Noise.h"
#include "base/math/RangeCast.h"
#include "media/image/GImage.h"
#include "media/image/ImageRecord.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldRegistration.h"
#include "scenegraph/SnSFColor.h"

SN_NODE_IMPLEMENT(SnProceduralTexture, SnTexture)

namespace {

// Cubic convolution kernel with parameter -1.
float K1(float t)
{
    return t * t * t - 2 * t * t + 1;
}
float K2(float t)
{
    return -t * t * t + 5 * t * t - 8 * t + 4;
}

// A ramp of c values read at entry i of 256.
template <class Blend> void Ramp(int i, int c, const Blend& blend)
{
    const float x = float(i) / 255.0f * float(c - 1);
    const int j = int(x);
    const float f = x - float(j);
    if (j >= c - 1)
        blend(c - 1, 1.0f, c - 1, 0.0f);
    else
        blend(j, 1 - f, j + 1, f);
}

// The lattice cell of a coordinate. Far coordinates (huge scales) are folded first, keeping the
// low bits the lattice masks use, so the conversion and the neighbour offsets stay defined.
int Cell(float f)
{
    // The comparison is negated so that NaN fails it too; NaN and the infinities become cell 0.
    // Folding at 2^24 keeps 24 low bits, enough for the masks, as Compute limits each side to 2048
    // and the depth to 2^24.
    if (!(std::fabs(f) < float(1 << 30)))
        f = std::isfinite(f) ? std::fmod(f, float(1 << 24)) : 0.0f;
    return int(f);
}

float Fraction(float v)
{
    const float f = std::fmod(v, 1.0f);
    return f < 0 ? f + 1 : f;
}

}  // namespace

FilteredNoise::FilteredNoise(int w, int h, int d)
    : width(w), height(h), depth(d), values(size_t(w) * size_t(h) * size_t(d))
{
    // With a RAND_MAX of 2^31 - 1 the values span -1 to 1. They come from the program-wide rand
    // sequence, so a rebuilt lattice holds other values.
    for (float& v : values)
        v = float(std::rand()) * 2.0f * float(1.0 / 2147483648.0) - 1.0f;
}

// Sums the 4 x 4 x 4 lattice values around the point, weighted per axis. On a lattice point the
// weights are 0, 1, 0, 0, so the stored value comes back unchanged.
float FilteredNoise::bicubicNoise3D(float x, float y, float z) const
{
    const float fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
    const int ix = Cell(fx), iy = Cell(fy), iz = Cell(fz);
    const float tx = x - fx, ty = y - fy, tz = z - fz;
    const float wx[4] = {K2(1 + tx), K1(tx), K1(1 - tx), K2(2 - tx)};
    const float wy[4] = {K2(1 + ty), K1(ty), K1(1 - ty), K2(2 - ty)};
    const float wz[4] = {K2(1 + tz), K1(tz), K1(1 - tz), K2(2 - tz)};
    float sumZ = 0;
    for (int k = 0; k < 4; ++k) {
        // The mask wraps the lattice at its borders, below zero as well: -1 & 63 is 63. It equals
        // a modulo only for sizes that are powers of two. With a depth of 1 all four layers are
        // layer 0, so z has no influence.
        const int zi = (iz + k - 1) & (depth - 1);
        float sumY = 0;
        for (int j = 0; j < 4; ++j) {
            const int yi = (iy + j - 1) & (height - 1);
            float sumX = 0;
            for (int i = 0; i < 4; ++i)
                sumX += wx[i] * at((ix + i - 1) & (width - 1), yi, zi);
            sumY += wy[j] * sumX;
        }
        sumZ += wz[k] * sumY;
    }
    // The outer weights are negative, so the sum can overshoot the range of the stored values.
    return std::clamp(sumZ, -1.0f, 1.0f);
}

SnProceduralTexture::SnProceduralTexture()
    : pixelWidth(64), pixelHeight(64), pixelDepth(1), scale(1, 1, 1)
{
    SnFieldRegistration registration(this, fieldData, &termClass, firstInstance);
    registration.field("format", format, SnFieldKindExposedField);
    registration.field("pixelWidth", pixelWidth, SnFieldKindExposedField);
    registration.field("pixelHeight", pixelHeight, SnFieldKindExposedField);
    registration.field("pixelDepth", pixelDepth, SnFieldKindExposedField);
    registration.field("mode", mode, SnFieldKindExposedField);
    registration.field("parameter", parameters, SnFieldKindExposedField);
    registration.field("scale", scale, SnFieldKindExposedField);
    registration.field("color", color, SnFieldKindExposedField);
    registration.field("alpha", alpha, SnFieldKindExposedField);
    addMetadataField(registration);
    clearFlags(interfaceFixed);
}

// The match is exact and case-sensitive; null or an unknown name gives modeNoise.
SnProceduralTexture::Mode SnProceduralTexture::ModeOf(const char* name)
{
    static const struct {
        const char* name;
        Mode mode;
    } modes[] = {{"NOISE", modeNoise}, {"ABSNOISE", modeAbsNoise},     {"VEINS", modeVeins},
                 {"RAW", modeRaw},     {"DISTANCE", modeDistance},     {"X", modeX},
                 {"Y", modeY},         {"TURBULENCE", modeTurbulence}, {"TILE", modeTile}};
    for (const auto& m : modes)
        if (name && std::strcmp(name, m.name) == 0)
            return m.mode;
    return modeNoise;
}

int SnProceduralTexture::OnFieldChanged(SnField* field)
{
    setRedraw();
    statusFlags &= ~definedFlag;
    return SnTexture::OnFieldChanged(field);
}

int SnProceduralTexture::Do(GglRenderTraversal& t)
{
    if (t.texturesOn)
        return 0;
    // Clearing definedFlag in OnFieldChanged makes this test fail, so the picture is computed
    // again even though the texture object still exists.
    if (isDefined() && textureHandle && textureHandle->Ok())
        return 0;
    return Define(t);
}

int SnProceduralTexture::Apply(GglRenderTraversal& t)
{
    if (textureHandle && textureHandle->Ok())
        return SnTexture::Apply(t, repeatS.getValue(), repeatT.getValue(),
                                (statusFlags & alphaFlag) != 0, t.blending);
    // Compute, reached through Define, decides alphaFlag, so the flag may be read for the bind
    // only afterwards.
    Define(t);
    return SnTexture::Apply(t, repeatS.getValue(), repeatT.getValue(),
                            (statusFlags & alphaFlag) != 0, t.blending) |
        applyDefinedNow;
}

int SnProceduralTexture::Define(GglRenderTraversal& t)
{
    auto picture = std::make_unique<GImage>();
    // Declared after the picture, so the lock is released before the mutex it holds is destroyed
    // with the picture.
    std::lock_guard<std::recursive_mutex> lock(picture->mutex);
    const int w = pixelWidth.getValue(), h = pixelHeight.getValue();
    if (w > maxSide || h > maxSide)
        if (GReporter* reporter = t.getReporter())
            reporter->Warning("ProceduralTexture: %d x %d pixels is too large; computed at %d x %d",
                              w, h, std::min(w, int(maxSide)), std::min(h, int(maxSide)));
    Compute(*picture);
    const int answer = SnTexture::Define(t, nullptr, nullptr, GFileFormat(0), true, picture.get());
    picture->Free();
    return answer;
}

int SnProceduralTexture::Compute(GImage& picture)
{
    static std::unique_ptr<FilteredNoise> lattice;
    image_* record = &picture.image;
    const int W = std::clamp(pixelWidth.getValue(), 1, int(maxSide));
    const int H = std::clamp(pixelHeight.getValue(), 1, int(maxSide));
    int D = std::max(pixelDepth.getValue(), 1);
    // Depth gives way to the lattice limit: 2048 x 2048 pixels leave at most 4 layers, 64 x 64
    // leave 4096. The product is taken in 64 bits.
    D = int(std::min<int64_t>(D, std::max<int64_t>(1, maxLatticeValues / (int64_t(W) * H))));
    const Mode m = ModeOf(mode.getValue().c_str());
    const int n = parameters.getNum();
    const float amplitude = n > 0 ? parameters[0] : 1.0f;
    const float octaves = n > 1 ? float(ClampToInt<int>(parameters[1])) : 1.0f;
    const float fractalH = n > 2 ? parameters[2] : 0.9f;
    const float lacunarity = n > 3 ? parameters[3] : 0.5f;
    const int colors = color.getNum(), alphas = alpha.getNum();
    const bool mapped = colors > 0 || alphas > 0;
    // Any colour or alpha value selects the palette format, and "format" is then ignored.
    const int pixelFormat = mapped                             ? kFmtMapped
        : std::strcmp(format.getValue().c_str(), "ALPHA") == 0 ? kFmtA8
                                                               : kFmtGray;
    int status = image_alloc(record, ImageFormat(pixelFormat), W, H);
    if (status < 0)
        return status;
    statusFlags &= ~alphaFlag;
    if (mapped) {
        status = image_alloc_fcmap(record, 256);
        if (status < 0)
            return status;
        for (int i = 0; i < 256; ++i) {
            // Entries start as an opaque grey ramp, so a missing colour list leaves grey and a
            // missing alpha list leaves alpha at 1.
            float rgb[3] = {float(i) / 255, float(i) / 255, float(i) / 255};
            float a = 1;
            if (colors > 0)
                Ramp(i, colors, [&](int j0, float w0, int j1, float w1) {
                    const Point3<float> c0 = color[j0], c1 = color[j1];
                    const float a3[3] = {c0.x, c0.y, c0.z}, b3[3] = {c1.x, c1.y, c1.z};
                    SnInterpolateHsv(rgb, a3, w0, b3, w1);
                });
            if (alphas > 0)
                Ramp(i, alphas, [&](int j0, float w0, int j1, float w1) {
                    a = alpha[j0] * w0 + alpha[j1] * w1;
                });
            image_set_fcmap(record, i, rgb[0], rgb[1], rgb[2], a);
        }
        status = image_ftoi_cmap(record);
        record->colorKeyIndex = -1;
        if (alphas > 0)
            statusFlags |= alphaFlag;
        if (colors == 0)
            record->isGray = 1;
    }
    // Modes up to modeRaw are the ones that read the lattice. It is kept while its size fits, so a
    // new colour or parameter does not change the pattern.
    if (m <= modeRaw &&
        (!lattice || lattice->width != W || lattice->height != H || lattice->depth != D))
        lattice = std::make_unique<FilteredNoise>(W, H, D);
    // The picture spans scale units from its first to its last pixel: with 64 pixels and scale 1,
    // x runs from -0.516 to 0.484. A side of one pixel would divide by zero and gets step 0.
    const float sx = W > 1 ? scale.getValue().x / float(W - 1) : 0;
    const float sy = H > 1 ? scale.getValue().y / float(H - 1) : 0;
    const float sz = scale.getValue().z / float(D);
    const float x0 = -(float(W / 2) + 0.5f), y0 = -(float(H / 2) + 0.5f),
                z0 = -(float(D / 2) + 0.5f);
    // One layer fits the picture: further layers of the lattice only shape the noise.
    const int k = 0;
    const float z = sz * (z0 + float(k));
    for (int j = 0; j < H; ++j) {
        const float y = sy * (y0 + float(j));
        // Rows lie pitch bytes apart, which need not equal W. Each pixel is one byte in all three
        // formats.
        unsigned char* row = record->pixels + int64_t(j) * record->pitch;
        for (int i = 0; i < W; ++i) {
            const float x = sx * (x0 + float(i));
            float v = 0;
            switch (m) {
            case modeNoise:
                v = (lattice->bicubicNoise3D(x, y, z) + 1) / 2;
                break;
            case modeAbsNoise:
                v = std::fabs(lattice->bicubicNoise3D(x, y, z));
                break;
            case modeVeins:
                // Brightest where the noise crosses zero; the clamp below turns everything beyond
                // 0.5 in magnitude black.
                v = 1 - 2 * std::fabs(lattice->bicubicNoise3D(x, y, z));
                break;
            case modeRaw:
                v = (1 + lattice->at(Cell(x) & (W - 1), Cell(y) & (H - 1), Cell(z) & (D - 1))) / 2;
                break;
            case modeDistance:
                v = Fraction(std::sqrt(x * x + y * y + z * z));
                break;
            case modeX:
                v = Fraction(x + float(W / 2) + 0.5f);
                break;
            case modeY:
                v = Fraction(y + float(H / 2) + 0.5f);
                break;
            case modeTurbulence:
                v = turbulence(Point3<float>(x, y, z), fractalH, lacunarity, octaves);
                break;
            case modeTile:
                // Gives four levels that repeat along the diagonals: tile (1, 2) gets 0.75 and
                // tile (-1, -1) gets 0.5.
                v = Fraction((std::floor(x) + std::floor(y)) * 0.25f);
                break;
            }
            v = std::clamp(v, 0.0f, 1.0f);
            // The clamp comes before the amplitude, so larger products do reach WrapToByte: 0.8 at
            // amplitude 2 gives 408.
            row[i] = WrapToByte(double(v) * amplitude * 255);
        }
    }
    // Until here the pixels are palette indices, so the conversion has to follow the pixel loop.
    if (statusFlags & alphaFlag)
        return image_convert_to_rgba(record);
    return status;
}
