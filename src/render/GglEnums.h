#pragma once
// OpenGL values of the render state's Direct3D-shaped enumerations. Every lookup takes a plain
// integer and answers the documented substitute for a value outside the table, so a value from
// scene content never reads past a table.

#include <GL/gl.h>

#include <cstdint>

GLenum GLCompareFunc(int func);    // 0 and out of range: GL_LEQUAL
GLenum GLStencilOp(int op);        // 0 and out of range: GL_KEEP; 9: GL_ZERO
GLenum GLBlendFactor(int factor);  // 0 and out of range: GL_SRC_COLOR
GLenum GLBlendOp(int op);          // 0 and out of range: GL_FUNC_ADD
GLenum GLDrawBuffer(int buffer);   // out of range: GL_BACK
GLenum GLFillMode(int mode);       // 0 and out of range: GL_FILL
GLenum GLShadeModel(int mode);     // 1: GL_FLAT; anything else GL_SMOOTH
GLenum GLPrimitiveType(int type);  // out of range: GL_POINTS
GLenum GLFogMode(int mode);        // 0 and 3: GL_LINEAR, 1: GL_EXP, 2: GL_EXP2; out of range: 0
inline bool InFogModeRange(int v)
{
    return v >= 0 && v <= 3;
}
// The fog mode of a name: "linear", "exp", "exp2", "LINEAR", "EXPONENTIAL", "EXPONENTIAL2",
// matched exactly; 0 for any other name.
GLenum GLFogModeByName(const char* name);
// The 16-bit stipple pattern of a line style and whether it stipples at all (styles 0 and 1 do
// not).
uint16_t LineStipplePattern(int style, bool& stipple);
