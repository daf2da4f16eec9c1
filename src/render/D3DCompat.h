#pragma once
// The Direct3D-shaped vocabulary of the render state. The numbers are fixed: scene content,
// render methods and other subsystems pass them as plain integers, so every value that can
// come from outside is checked with the In*Range helpers before it indexes a table.

#include <cstdint>

enum GRenderMode : int32_t {
    GRM_INVALID = -1,
    GRM_VERTICES = 0,
    GRM_BOUNDINGBOXES = 1,
    GRM_WIREFRAME = 2,
    GRM_SOLID = 3,
    GRM_NONLIGHTED = 4,
    GRM_FLAT = 5,
    GRM_GOURAUD = 6,
    GRM_TRANSPARENT = 8,
    GRM_HIDDENLINE = 9,
    GRM_SILHOUETTE = 10,
};

// Compare function of depth, alpha and stencil tests; 0 is taken as less-or-equal.
enum GCMPFUNC : int32_t {
    GCMP_NEVER = 1,
    GCMP_LESS = 2,
    GCMP_EQUAL = 3,
    GCMP_LESSEQUAL = 4,
    GCMP_GREATER = 5,
    GCMP_NOTEQUAL = 6,
    GCMP_GREATEREQUAL = 7,
    GCMP_ALWAYS = 8,
};

// Stencil operation; 0 is taken as keep and 9 as zero.
enum GSTENCILOP : int32_t {
    GSTENCILOP_KEEP = 1,
    GSTENCILOP_ZERO = 2,
    GSTENCILOP_INCRSAT = 3,
    GSTENCILOP_DECRSAT = 4,
    GSTENCILOP_INVERT = 5,
    GSTENCILOP_INCR = 6,
    GSTENCILOP_DECR = 7,
    GSTENCILOP_REPLACE = 8,
};

// Blend factor; 0 is taken as source colour. Render operations accept 1 to 17.
enum GBLEND : int32_t {
    GBLEND_ZERO = 1,
    GBLEND_ONE = 2,
    GBLEND_SRCCOLOR = 3,
    GBLEND_INVSRCCOLOR = 4,
    GBLEND_SRCALPHA = 5,
    GBLEND_INVSRCALPHA = 6,
    GBLEND_DESTALPHA = 7,
    GBLEND_INVDESTALPHA = 8,
    GBLEND_DESTCOLOR = 9,
    GBLEND_INVDESTCOLOR = 10,
    GBLEND_SRCALPHASAT = 11,
    GBLEND_BOTHSRCALPHA = 12,     // source colour
    GBLEND_BOTHINVSRCALPHA = 13,  // one minus source colour
    GBLEND_CONSTANTALPHA = 14,
    GBLEND_INVCONSTANTALPHA = 15,
    GBLEND_CONSTANTCOLOR = 16,
    GBLEND_INVCONSTANTCOLOR = 17,
    GBLEND_CONSTANTALPHA2 = 18,
    GBLEND_INVCONSTANTALPHA2 = 19,
};

// Blend operation; 0 is taken as add.
enum GBLENDOP : int32_t {
    GBLENDOP_ADD = 1,
    GBLENDOP_SUBTRACT = 2,
    GBLENDOP_REVSUBTRACT = 3,
    GBLENDOP_MIN = 4,
    GBLENDOP_MAX = 5,
};

// The buffer (and eye) a pass draws into.
enum GDrawBuffer : int32_t {
    GDB_BACK = 0,
    GDB_BACK_LEFT = 1,
    GDB_BACK_RIGHT = 2,
    GDB_FRONT = 3,
    GDB_LEFT = 4,
    GDB_RIGHT = 5,
};

enum D3DPRIMITIVETYPE : int32_t {
    D3DPT_POINTLIST = 1,
    D3DPT_LINELIST = 2,
    D3DPT_LINESTRIP = 3,
    D3DPT_TRIANGLELIST = 4,
    D3DPT_TRIANGLESTRIP = 5,
    D3DPT_TRIANGLEFAN = 6,
};

// Fill mode 0 and shade mode 0 are taken as solid and Gouraud.
enum GFillMode : int32_t { GFILL_POINT = 1, GFILL_WIREFRAME = 2, GFILL_SOLID = 3 };
enum GShadeMode : int32_t { GSHADE_FLAT = 1, GSHADE_GOURAUD = 2, GSHADE_PHONG = 3 };

constexpr uint32_t MakeFourCC(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | (uint32_t(uint8_t(b)) << 8) | (uint32_t(uint8_t(c)) << 16) |
        (uint32_t(uint8_t(d)) << 24);
}

// Surface and texture formats with the Direct3D 9 numbers.
enum D3DFORMAT : uint32_t {
    D3DFMT_UNKNOWN = 0,
    D3DFMT_R8G8B8 = 20,
    D3DFMT_A8R8G8B8 = 21,
    D3DFMT_X8R8G8B8 = 22,
    D3DFMT_R5G6B5 = 23,
    D3DFMT_A1R5G5B5 = 25,
    D3DFMT_A4R4G4B4 = 26,
    D3DFMT_A8 = 28,
    D3DFMT_A8B8G8R8 = 32,
    D3DFMT_P8 = 41,
    D3DFMT_L8 = 50,
    D3DFMT_A8L8 = 51,
    D3DFMT_V8U8 = 60,
    D3DFMT_X8L8V8U8 = 63,
    D3DFMT_Q8W8V8U8 = 64,
    D3DFMT_D24S8 = 75,
    D3DFMT_D24X8 = 77,
    D3DFMT_R16F = 111,
    D3DFMT_R32F = 114,
    D3DFMT_DXT1 = MakeFourCC('D', 'X', 'T', '1'),
    D3DFMT_DXT2 = MakeFourCC('D', 'X', 'T', '2'),
    D3DFMT_DXT3 = MakeFourCC('D', 'X', 'T', '3'),
    D3DFMT_DXT4 = MakeFourCC('D', 'X', 'T', '4'),
    D3DFMT_DXT5 = MakeFourCC('D', 'X', 'T', '5'),
    D3DFMT_ATI1 = MakeFourCC('A', 'T', 'I', '1'),
    D3DFMT_ATI2 = MakeFourCC('A', 'T', 'I', '2'),
};

// The numbered render operations. Numbers not listed are accepted and ignored.
enum GRenderOp : int32_t {
    GROP_ZENABLE = 0,
    GROP_ZWRITE = 1,
    GROP_ZFUNC = 2,
    GROP_ALPHATEST = 3,
    GROP_ALPHAFUNC = 4,
    GROP_ALPHAREF = 5,
    GROP_BLEND = 6,
    GROP_SRCBLEND = 7,
    GROP_DESTBLEND = 8,
    GROP_ZBIAS = 10,
    GROP_MIPMAPLODBIAS = 11,
    GROP_FILLFACES = 12,  // held by the render traversal
    GROP_TEXTURES = 13,   // held by the render traversal
    GROP_LIGHTING = 14,
    GROP_CULLING = 15,
    GROP_FRONTCW = 16,
    GROP_RENDERMODE = 17,
    GROP_MIPMAPFILTER = 18,
    GROP_ANISOTROPY = 19,
    GROP_SWITCH20 = 20,
    GROP_SWITCH21 = 21,
    GROP_SWITCH22 = 22,
    GROP_LOCALVIEWER = 23,
    GROP_TWOSIDED = 24,
    GROP_NORMALIZE = 25,
    GROP_DITHER = 26,
    GROP_FILLMODE = 27,
    GROP_SHADEMODE = 28,
    GROP_FOG = 29,
    GROP_GLOBALALPHA = 30,
    GROP_VIEWCULLING = 34,       // held by the render traversal
    GROP_OCCLUSIONTEST = 35,     // held by the render traversal
    GROP_GEOMETRYFLAG = 36,      // held by the render traversal
    GROP_OCCLUSIONSAMPLES = 37,  // held by the render traversal
    GROP_OP38 = 38,              // held by the render traversal
    GROP_LODSCALE = 39,          // held by the render traversal
    GROP_PARTITION = 40,         // held by the render traversal
    GROP_CLIPPLANES = 42,
    GROP_PNTRI_FIRST = 43,             // curved triangles enabled
    GROP_PNTRI_CUBICPOINTS = 44,       // cubic point mode
    GROP_PNTRI_QUADRATICNORMALS = 45,  // quadratic normal mode
    GROP_PNTRI_TESSELLATION = 46,      // tessellation level
    GROP_PNTRI_FLAG = 47,              // one curved-triangle flag
    GROP_PNTRI_LAST = 48,              // level limit
    GROP_CLEAR = 49,
    GROP_COLORWRITEMASK = 50,
    GROP_STENCIL = 51,
    GROP_STENCILFUNC = 52,
    GROP_STENCILREF = 53,
    GROP_STENCILMASK = 54,
    GROP_STENCILFAIL = 55,
    GROP_STENCILZFAIL = 56,
    GROP_STENCILPASS = 57,
    GROP_STENCILWRITEMASK = 58,
    GROP_STENCILCLEAR = 59,
    GROP_SRCBLENDALPHA = 60,
    GROP_DESTBLENDALPHA = 61,
    GROP_BLENDOP = 62,
    GROP_BLENDCOLOR = 64,
    GROP_POLYGONOFFSET = 65,
    GROP_POLYGONOFFSETFILL = 66,
    GROP_POLYGONOFFSETLINE = 67,
    GROP_POLYGONOFFSETPOINT = 68,
    GROP_VERTEXCOLOR = 69,
    GROP_NORMALCOLOR = 70,
    GROP_EDGECOLOR = 71,
    GROP_SILHOUETTECOLOR = 72,
    GROP_FACECOLOR = 73,
    GROP_BBOXCOLOR = 74,
    GROP_SILHOUETTES = 78,
    GROP_RENDERMODESWITCH = 79,
    GROP_FLAG80 = 80,  // held by the render traversal
    GROP_TEXTURECOLOR = 88,
    GROP_VISIBILITYLIMIT = 89,   // held by the render traversal
    GROP_VISIBILITYLIMIT2 = 90,  // pushed and popped as 89
    GROP_FOGSTART = 91,
    GROP_FOGEND = 92,
    GROP_FOGDENSITY = 93,
    GROP_FOGCOLOR = 94,
    GROP_FOGMODE = 95,
    GROP_BACKGROUNDCOLOR = 96,
    GROP_AMBIENTCOLOR = 97,
    GROP_BASE = 100,  // query only; marks the base render-op element
};

// Range checks for values that may come from scene content.
inline bool InCmpFuncRange(int v)
{
    return v >= 0 && v <= GCMP_ALWAYS;
}
inline bool InStencilOpRange(int v)
{
    return v >= 0 && v <= 9;
}
inline bool InBlendRange(int v)
{
    return v >= 0 && v <= GBLEND_INVCONSTANTALPHA2;
}
inline bool InBlendOpRange(int v)
{
    return v >= 0 && v <= GBLENDOP_MAX;
}
inline bool InDrawBufferRange(int v)
{
    return v >= GDB_BACK && v <= GDB_RIGHT;
}
inline bool InFillModeRange(int v)
{
    return v >= 0 && v <= GFILL_SOLID;
}
inline bool InShadeModeRange(int v)
{
    return v >= 0 && v <= GSHADE_PHONG;
}
inline bool InPrimitiveTypeRange(int v)
{
    return v >= D3DPT_POINTLIST && v <= D3DPT_TRIANGLEFAN;
}

// Texture-stage states handled by the render state, with the Direct3D 9 numbers.
enum D3DTEXTURESTAGESTATETYPE : uint32_t {
    D3DTSS_COLOROP = 1,
    D3DTSS_COLORARG1 = 2,
    D3DTSS_COLORARG2 = 3,
    D3DTSS_ALPHAOP = 4,
    D3DTSS_ALPHAARG1 = 5,
    D3DTSS_ALPHAARG2 = 6,
    D3DTSS_COLORARG0 = 26,
    D3DTSS_ALPHAARG0 = 27,
};

// Texture-stage arguments: the low four bits select the source, then two modifiers.
enum : uint32_t {
    D3DTA_SELECTMASK = 0x0f,
    D3DTA_DIFFUSE = 0,
    D3DTA_CURRENT = 1,
    D3DTA_TEXTURE = 2,
    D3DTA_TFACTOR = 3,
    D3DTA_COMPLEMENT = 0x10,
    D3DTA_ALPHAREPLICATE = 0x20,
};

// Texture-stage operations, with the Direct3D 9 numbers.
enum D3DTEXTUREOP : uint32_t {
    D3DTOP_DISABLE = 1,
    D3DTOP_SELECTARG1 = 2,
    D3DTOP_SELECTARG2 = 3,
    D3DTOP_MODULATE = 4,
    D3DTOP_MODULATE2X = 5,
    D3DTOP_MODULATE4X = 6,
    D3DTOP_ADD = 7,
    D3DTOP_ADDSIGNED = 8,
    D3DTOP_ADDSIGNED2X = 9,
    D3DTOP_SUBTRACT = 10,
    D3DTOP_ADDSMOOTH = 11,
    D3DTOP_BLENDDIFFUSEALPHA = 12,
    D3DTOP_BLENDTEXTUREALPHA = 13,
    D3DTOP_BLENDFACTORALPHA = 14,
    D3DTOP_BLENDTEXTUREALPHAPM = 15,
    D3DTOP_BLENDCURRENTALPHA = 16,
    D3DTOP_PREMODULATE = 17,
    D3DTOP_BUMPENVMAP = 22,
    D3DTOP_BUMPENVMAPLUMINANCE = 23,
    D3DTOP_DOTPRODUCT3 = 24,
    D3DTOP_MULTIPLYADD = 25,
    D3DTOP_LERP = 26,
};
