#pragma once
// SnProceduralTexture: the ProceduralTexture node, a texture computed instead of loaded: a grey,
// alpha or palette picture of pixelWidth x pixelHeight whose values come from one of nine
// procedures (lattice noise and its variants, turbulence, distance rings, coordinate ramps, a
// tile pattern), optionally mapped through a colour ramp and an alpha ramp. It is computed when
// the node is defined, again after every change of a field. FilteredNoise is the lattice of
// random values that the noise procedures filter bicubically.

#include <vector>

#include "nodes/texture/SnTexture.h"
#include "scenegraph/SnMFColor.h"
#include "scenegraph/SnMFNumber.h"
#include "scenegraph/SnSFString.h"
#include "scenegraph/SnSFVec.h"

class GImage;

struct FilteredNoise {
    FilteredNoise(int width, int height, int depth);
    // The lattice value at a point, filtered bicubically, in -1 to 1.
    float bicubicNoise3D(float x, float y, float z) const;
    float at(int x, int y, int z) const { return values[(size_t(z) * height + y) * width + x]; }

    int width, height, depth;
    std::vector<float> values;
};

class SnProceduralTexture : public SnTexture {
    SN_NODE_DECLARE(SnProceduralTexture);

public:
    enum Mode {
        modeNoise = 0,
        modeAbsNoise = 1,
        modeVeins = 2,
        modeRaw = 3,
        modeDistance = 4,
        modeX = 5,
        modeY = 6,
        modeTurbulence = 7,
        modeTile = 9
    };
    // Pictures larger than this on a side are computed at this size (and said so).
    static constexpr int maxSide = 2048;
    // The lattice never holds more values than this: a larger depth is reduced.
    static constexpr int64_t maxLatticeValues = int64_t(1) << 24;

    SnProceduralTexture();

    using SnTexture::Apply;
    using SnTexture::Define;
    using SnTexture::Do;
    // Computes the picture and defines the texture from it.
    int Define(GglRenderTraversal& t) override;
    int Apply(GglRenderTraversal& t) override;
    int Do(GglRenderTraversal& t) override;
    // Every change computes the picture again at the next drawing.
    int OnFieldChanged(SnField* field) override;
    // Fills the image; 0 or a negative image status.
    int Compute(GImage& image);

    static Mode ModeOf(const char* name);

    SnSFString format;
    SnSFInt32 pixelWidth;
    SnSFInt32 pixelHeight;
    SnSFInt32 pixelDepth;
    SnSFString mode;
    SnMFFloat parameters;  // the "parameter" field: amplitude, octaves, H, lacunarity
    SnSFVec3f scale;
    SnMFColor color;
    SnMFFloat alpha;
};
