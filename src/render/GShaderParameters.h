#pragma once
// GShaderParameters: the parameter interface of a shader program. Values are handed over by the
// handle of the parameter; each setter answers what the program answers. The array, texture and
// lookup operations have answers of "not done" here, so that a recorder of plain values need
// not provide them.

#include "base/math/Matrix.h"
#include "base/math/Point2d.h"
#include "base/math/Point3.h"

class GRenderState;
class GTextureHandle;

class GShaderParameters {
public:
    // The handle of no parameter: setters ignore it.
    static constexpr unsigned long kNoParameter = 0xFFFFFFFFul;

    virtual ~GShaderParameters() = default;
    virtual int SetParameter(unsigned long handle, bool value) = 0;
    virtual int SetParameter(unsigned long handle, float value) = 0;
    virtual int SetParameter(unsigned long handle, const Point2d<float>& value) = 0;
    virtual int SetParameter(unsigned long handle, const Point3<float>& value) = 0;
    virtual int SetParameter(unsigned long handle, const Matrix& value) = 0;
    virtual int SetParameter(unsigned long handle, int value) = 0;
    // count floats, grouped as the parameter's own vector size asks.
    virtual int SetParameterFArray(unsigned long handle, const float* values, unsigned long count)
    {
        return 0;
    }
    // count four-component vectors.
    virtual int SetParameter4FArray(unsigned long handle, const float* values, unsigned long count)
    {
        return 0;
    }
    // Binds the texture on texture unit `unit` for the program's samplers.
    virtual int SetTexture(GRenderState& rs, unsigned long unit, GTextureHandle& texture)
    {
        return 0;
    }
    // The wrap modes of the texture bound on texture unit `unit`.
    virtual int SetTextureOptions(GRenderState& rs, unsigned long unit, bool repeatS, bool repeatT)
    {
        return 0;
    }
    // The handle of the named parameter; false (handle kNoParameter) when there is none.
    virtual bool GetParameter(const char* name, unsigned long& handle)
    {
        handle = kNoParameter;
        return false;
    }
};
