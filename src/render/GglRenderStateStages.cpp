// Fixed-function texture stages of the OpenGL render state: Direct3D stage states and operations
// carried onto texture units through the texture-combine environment, units in use, filtering,
// wrapping and the per-texture parameters.

#include <algorithm>

#include "render/GglTexture.h"

namespace {

GLint SourceOf(unsigned long argument)
{
    // The mask drops the modifier bits, so D3DTA_TEXTURE with D3DTA_COMPLEMENT still gives
    // GL_TEXTURE. For colour arguments the caller turns those bits into an operand. Any source not
    // listed here reads the previous stage.
    switch (argument & D3DTA_SELECTMASK) {
    case D3DTA_TEXTURE:
        return GL_TEXTURE;
    case D3DTA_TFACTOR:
        return GL_CONSTANT;
    case D3DTA_DIFFUSE:
        return GL_PRIMARY_COLOR;
    default:
        return GL_PREVIOUS;
    }
}

}  // namespace

int GglRenderState::SetMaxTexUnit(unsigned n)
{
    // texUnitsInUse holds whatever n was last passed in, so it is limited here before it bounds an
    // index into the per-unit arrays.
    const unsigned inUse = std::min<unsigned>(texUnitsInUse, kMaxTextureUnits);
    if (n < inUse) {
        // Going from 3 units to 1 switches off units 1 and 2.
        for (unsigned unit = n; unit < inUse; ++unit) {
            glActiveTextureARB(GL_TEXTURE0 + unit);
            Enable(textureTarget[unit], false);
            texturing[unit] = false;
        }
        // The loop changed GL's active unit without going through SetTexUnit, so GL is brought
        // back to the unit this class believes is current.
        glActiveTextureARB(GL_TEXTURE0 + CurrentUnit());
    }
    texUnitsInUse = n;
    return 1;
}

bool GglRenderState::SetTextureStageState(unsigned long unit, D3DTEXTURESTAGESTATETYPE kind,
                                          unsigned long value)
{
    // The limit is applied before narrowing to unsigned, so a huge unit number cannot wrap round
    // to a small one. The former unit is not selected again afterwards.
    SetTexUnit(unsigned(std::min<unsigned long>(unit, kMaxTextureUnits)));
    return SetTextureStageState(kind, value);
}

bool GglRenderState::SetTextureStageState(D3DTEXTURESTAGESTATETYPE kind, unsigned long value)
{
    const unsigned unit = CurrentUnit();
    // Switching a stage off needs no combine support, so it is handled before that check.
    if (kind == D3DTSS_COLOROP && value == D3DTOP_DISABLE) {
        if (texturing[unit])
            Enable(textureTarget[unit], false);
        texturing[unit] = false;
        return true;
    }
    // Everything below writes combine state, which GL would reject without the extension; false
    // tells the caller that the state was not applied.
    if (!hasTexEnvCombine)
        return false;
    switch (kind) {
    case D3DTSS_COLOROP:
        return setTextureOp(D3DTEXTUREOP(value), false);
    case D3DTSS_ALPHAOP:
        return setTextureOp(D3DTEXTUREOP(value), true);
    case D3DTSS_COLORARG1:
    case D3DTSS_COLORARG2: {
        const bool first = kind == D3DTSS_COLORARG1;
        GLint operand;
        // Direct3D packs modifiers into the argument, while GL keeps them in a separate operand. A
        // complemented texture colour becomes GL_TEXTURE read through GL_ONE_MINUS_SRC_COLOR, so
        // 0.25 is read as 0.75.
        if (value & D3DTA_ALPHAREPLICATE)
            operand = (value & D3DTA_COMPLEMENT) ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
        else
            operand = (value & D3DTA_COMPLEMENT) ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR;
        glTexEnvi(GL_TEXTURE_ENV, first ? GL_OPERAND0_RGB : GL_OPERAND1_RGB, operand);
        glTexEnvi(GL_TEXTURE_ENV, first ? GL_SOURCE0_RGB : GL_SOURCE1_RGB, SourceOf(value));
        return true;
    }
    case D3DTSS_ALPHAARG1:
    case D3DTSS_ALPHAARG2:
        glTexEnvi(GL_TEXTURE_ENV, kind == D3DTSS_ALPHAARG1 ? GL_SOURCE0_ALPHA : GL_SOURCE1_ALPHA,
                  SourceOf(value));
        return true;
    case D3DTSS_COLORARG0:
        // Argument 0 goes to GL's third source, which GL_INTERPOLATE uses as the blend weight.
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_RGB, SourceOf(value));
        return true;
    case D3DTSS_ALPHAARG0:
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_ALPHA, SourceOf(value));
        return true;
    default:
        return false;
    }
}

bool GglRenderState::setTextureOp(D3DTEXTUREOP op, bool alpha)
{
    // The colour and alpha halves of the environment have parallel names, so choosing them once
    // lets one switch serve both.
    const GLenum combine = alpha ? GL_COMBINE_ALPHA : GL_COMBINE_RGB;
    const GLenum scale = alpha ? GL_ALPHA_SCALE : GL_RGB_SCALE;
    const GLenum source0 = alpha ? GL_SOURCE0_ALPHA : GL_SOURCE0_RGB;
    const GLenum source2 = alpha ? GL_SOURCE2_ALPHA : GL_SOURCE2_RGB;
    const GLenum operand2 = alpha ? GL_OPERAND2_ALPHA : GL_OPERAND2_RGB;
    // The scale is written with every function, as it would otherwise outlive the operation that
    // set it: GL_MODULATE after a MODULATE2X must bring the scale back from 2 to 1.
    auto set = [&](GLint function, float factor) {
        glTexEnvi(GL_TEXTURE_ENV, combine, function);
        if (factor == 1.0f)
            glTexEnvi(GL_TEXTURE_ENV, scale, 1);
        else
            glTexEnvf(GL_TEXTURE_ENV, scale, factor);
    };
    // GL computes first * weight + second * (1 - weight), with the weight read from source 2. A
    // weight of 0.25 gives a quarter of the first argument and three quarters of the second. A
    // source of 0 leaves source 2 untouched, for operations whose weight is set elsewhere.
    auto interpolate = [&](GLint source, bool withOperand) {
        glTexEnvi(GL_TEXTURE_ENV, combine, GL_INTERPOLATE);
        glTexEnvf(GL_TEXTURE_ENV, scale, 1.0f);
        if (source) {
            glTexEnvi(GL_TEXTURE_ENV, source2, source);
            if (withOperand)
                glTexEnvi(GL_TEXTURE_ENV, operand2, GL_SRC_ALPHA);
        }
    };
    switch (op) {
    case D3DTOP_DISABLE:
        // Only the colour operation switches the unit off; disabling alpha alone is accepted and
        // changes nothing.
        if (!alpha) {
            const unsigned unit = CurrentUnit();
            if (texturing[unit])
                Enable(textureTarget[unit], false);
            texturing[unit] = false;
        }
        return true;
    case D3DTOP_SELECTARG1:
        set(GL_REPLACE, 1.0f);
        return true;
    case D3DTOP_SELECTARG2:
        set(GL_REPLACE, 1.0f);
        // GL_REPLACE reads source 0 only, so the previous stage's result is put there. This
        // overwrites the source set for argument 1, which must be set again before an operation
        // that reads it.
        glTexEnvi(GL_TEXTURE_ENV, source0, GL_PREVIOUS);
        return true;
    case D3DTOP_MODULATE:
        set(GL_MODULATE, 1.0f);
        return true;
    case D3DTOP_MODULATE2X:
        set(GL_MODULATE, 2.0f);
        return true;
    case D3DTOP_MODULATE4X:
        set(GL_MODULATE, 4.0f);
        return true;
    case D3DTOP_ADD:
        set(GL_ADD, 1.0f);
        return true;
    case D3DTOP_ADDSIGNED:
        set(GL_ADD_SIGNED, 1.0f);
        return true;
    case D3DTOP_ADDSIGNED2X:
        set(GL_ADD_SIGNED, 2.0f);
        return true;
    case D3DTOP_SUBTRACT:
        set(GL_SUBTRACT, 1.0f);
        return true;
    case D3DTOP_BLENDDIFFUSEALPHA:
        interpolate(GL_PRIMARY_COLOR, true);
        return true;
    case D3DTOP_BLENDTEXTUREALPHA:
    case D3DTOP_BLENDTEXTUREALPHAPM:
        interpolate(GL_TEXTURE, true);
        return true;
    case D3DTOP_BLENDFACTORALPHA:
        // The weight is the constant colour's alpha, the one given to SetTextureFactor, so source
        // 2 is set by hand below.
        interpolate(0, false);
        if (alpha) {
            glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_ALPHA, GL_CONSTANT);
            glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_ALPHA, GL_SRC_ALPHA);
        } else {
            glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_RGB, GL_CONSTANT);
            glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_ALPHA, GL_CONSTANT);
        }
        return true;
    case D3DTOP_BLENDCURRENTALPHA:
        interpolate(GL_PREVIOUS, true);
        return true;
    case D3DTOP_BUMPENVMAP:
    case D3DTOP_BUMPENVMAPLUMINANCE:
        // The operation is reported as handled, while the environment stays as the earlier calls
        // left it.
        return true;
    case D3DTOP_DOTPRODUCT3:
        // Without the extension the combine function keeps its earlier value and only the scale is
        // reset.
        if (hasTexEnvDot3)
            glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_DOT3_RGBA_EXT);
        glTexEnvf(GL_TEXTURE_ENV, scale, 1.0f);
        return true;
    case D3DTOP_MULTIPLYADD:
    case D3DTOP_LERP:
        // Source 2 is left alone here because the argument 0 states fill it.
        interpolate(0, false);
        return true;
    default:
        return false;
    }
}

int GglRenderState::SetTextureEnvMode(GLint mode)
{
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, mode);
    return 1;
}

int GglRenderState::ResetTextureStage()
{
    SetTexUnit(0);
    // A texEnvMode of 0 counts as not set and falls back to GL_MODULATE. Unit 0 remains selected.
    return SetTextureEnvMode(texEnvMode != 0 ? texEnvMode : GL_MODULATE);
}

int GglRenderState::SetTextureFactor(const float* rgb, float alpha)
{
    // A null rgb gives black with the given alpha. GL keeps this colour for each texture unit, so
    // only the active unit's GL_CONSTANT changes.
    const float color[4] = {rgb ? rgb[0] : 0, rgb ? rgb[1] : 0, rgb ? rgb[2] : 0, alpha};
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, color);
    return 1;
}

int GglRenderState::SetTextureFactor(const RGBAColor& color)
{
    return SetTextureFactor(color.data(), color.a);
}

// Writes to whichever texture is bound to target on the active unit, so the caller has to bind
// first. The repeat flags are taken from the current unit, the rest is common to all textures.
void GglRenderState::ApplyTextureParameters(GLenum target)
{
    const glTextureParameters& p = textureParameters;
    const unsigned unit = CurrentUnit();
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GLint(p.minFilter));
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GLint(p.magFilter));
    glTexParameteri(target, GL_TEXTURE_WRAP_S, GLint(p.repeatS[unit] ? GL_REPEAT : p.clampMode));
    glTexParameteri(target, GL_TEXTURE_WRAP_T, GLint(p.repeatT[unit] ? GL_REPEAT : p.clampMode));
    glTexParameterfv(target, GL_TEXTURE_BORDER_COLOR, p.borderColor);
    if (hasAnisotropicFilter)
        glTexParameterf(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, p.anisotropy);
}

int GglRenderState::SetTextureParameters()
{
    ApplyTextureParameters(GL_TEXTURE_2D);
    SetMipMapLodBias();
    return 1;
}

int GglRenderState::SetMipMapLodBias()
{
    // The bias belongs to the texture unit's environment and not to the texture, so it is kept out
    // of ApplyTextureParameters.
    if (hasLodBias)
        glTexEnvf(GL_TEXTURE_FILTER_CONTROL_EXT, GL_TEXTURE_LOD_BIAS_EXT, mipMapLodBias);
    return 1;
}

int GglRenderState::SetTextureWrap(bool s, bool t)
{
    const unsigned unit = CurrentUnit();
    const GLint clamp = GLint(textureParameters.clampMode);
    // The change goes to the bound texture only; textureParameters is not updated, so a later
    // ApplyTextureParameters on that texture writes the stored wrapping again.
    glTexParameteri(textureTarget[unit], GL_TEXTURE_WRAP_S, s ? GL_REPEAT : clamp);
    glTexParameteri(textureTarget[unit], GL_TEXTURE_WRAP_T, t ? GL_REPEAT : clamp);
    return 1;
}

int GglRenderState::SetTextureWrapR(bool r)
{
    const unsigned unit = CurrentUnit();
    const GLint clamp = GLint(textureParameters.clampMode);
    glTexParameteri(textureTarget[unit], GL_TEXTURE_WRAP_R, r ? GL_REPEAT : clamp);
    return 1;
}

int GglRenderState::SetTextureFiltering(bool linear, bool mipmap, float anisotropyWish)
{
    glTextureParameters& p = textureParameters;
    // The stored value is the limited one, so GetTextureFiltering reports what is in force and not
    // what was wished for.
    p.anisotropy = std::min(anisotropyWish, maxAnisotropy);
    if (mipmap && linear) {
        p.minFilter = defaultMipMinFilter;
        p.magFilter = GL_LINEAR;
    } else if (mipmap) {
        // Mipmaps without linear filtering still magnify with GL_LINEAR; only minification uses
        // the nearest texel.
        p.minFilter = GL_NEAREST_MIPMAP_NEAREST;
        p.magFilter = GL_LINEAR;
    } else {
        p.minFilter = p.magFilter = linear ? GL_LINEAR : GL_NEAREST;
    }
    SetTextureParameters();
    FlushState();
    // A texture without mipmap levels is incomplete under a mipmap filter and GL would not sample
    // it. The mipmap part is therefore dropped: GL_LINEAR_MIPMAP_LINEAR becomes GL_LINEAR,
    // GL_NEAREST_MIPMAP_LINEAR becomes GL_NEAREST.
    const auto nonMipmap = [](GLenum filter) {
        return filter == GL_LINEAR || filter == GL_LINEAR_MIPMAP_NEAREST ||
                filter == GL_LINEAR_MIPMAP_LINEAR
            ? GL_LINEAR
            : GL_NEAREST;
    };
    for (GTexture* o = textures; o; o = o->next) {
        auto* t = static_cast<GglTexture*>(o);
        // Binding name 0 would change GL's default texture instead.
        if (!t->name)
            continue;
        glBindTexture(t->target, t->name);
        ApplyTextureParameters(t->target);
        const bool own = t->has(GTexture::mipmapped);
        // Replaces the filters ApplyTextureParameters has just written, which do not take into
        // account whether this texture has mipmaps.
        glTexParameteri(t->target, GL_TEXTURE_MIN_FILTER,
                        GLint(own ? p.minFilter : nonMipmap(p.minFilter)));
        glTexParameteri(t->target, GL_TEXTURE_MAG_FILTER,
                        GLint(own ? p.magFilter : nonMipmap(p.magFilter)));
    }
    // The loop bound textures behind the cache's back. Forgetting the entry makes the next
    // BindTexture reach GL.
    boundTexture[CurrentUnit()] = nullptr;
    return 1;
}

int GglRenderState::GetTextureFiltering(bool& linear, bool& mipmap, float& anisotropyOut)
{
    // These tests rely on the order of the GL constants: GL_NEAREST is below GL_LINEAR, and the
    // mipmap filters lie above both.
    linear = textureParameters.magFilter > GL_NEAREST;
    mipmap = textureParameters.minFilter >= GL_NEAREST_MIPMAP_NEAREST;
    anisotropyOut = textureParameters.anisotropy;
    return 1;
}
