#pragma once
// GShaderParameters: the parameter interface of a shader program. Values are handed over by the
// handle of the parameter; each setter answers what the program answers.

#include "base/math/Matrix.h"
#include "base/math/Point2d.h"
#include "base/math/Point3.h"

class GShaderParameters {
public:
    virtual ~GShaderParameters() = default;
    virtual int SetParameter(unsigned long handle, bool value) = 0;
    virtual int SetParameter(unsigned long handle, float value) = 0;
    virtual int SetParameter(unsigned long handle, const Point2d<float>& value) = 0;
    virtual int SetParameter(unsigned long handle, const Point3<float>& value) = 0;
    virtual int SetParameter(unsigned long handle, const Matrix& value) = 0;
    virtual int SetParameter(unsigned long handle, int value) = 0;
};
