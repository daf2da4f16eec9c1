#pragma once
// OpenGL values of the render state's Direct3D-shaped enumerations. Every lookup takes a plain
// integer and answers the documented substitute for a value outside the table, so a value from
// scene content never reads past a table.

#include <GL/gl.h>

GLenum GLCompareFunc(int func);      // 0 and out of range: GL_LEQUAL
GLenum GLStencilOp(int op);          // 0 and out of range: GL_KEEP; 9: GL_ZERO
GLenum GLBlendFactor(int factor);    // 0 and out of range: GL_SRC_COLOR
GLenum GLBlendOp(int op);            // 0 and out of range: GL_FUNC_ADD
GLenum GLDrawBuffer(int buffer);     // out of range: GL_BACK
GLenum GLFillMode(int mode);         // 0 and out of range: GL_FILL
GLenum GLShadeModel(int mode);       // 1: GL_FLAT; anything else GL_SMOOTH
GLenum GLPrimitiveType(int type);    // out of range: GL_POINTS
