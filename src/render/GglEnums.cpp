/*
 * Translates integer render-state codes, and fog names, into OpenGL values. The table lookups go
 * through Pick, which gives a fallback for a code outside the table; slot 0 repeats that fallback
 * except in GLFogMode. LineStipplePattern instead answers a bit pattern and sets a flag telling
 * whether stippling is needed.
 */
#include "render/GglEnums.h"

#include <GL/glext.h>

#include <cstddef>
#include <cstring>

namespace {

// N comes from the table itself, so adding an entry widens the accepted range. Negative codes are
// rejected before the cast, which would make them huge. GLFillMode has 4 entries, so 4 and -1 both
// give GL_FILL.
template <std::size_t N> GLenum Pick(const GLenum (&table)[N], int index, GLenum fallback)
{
    return index >= 0 && std::size_t(index) < N ? table[index] : fallback;
}

}  // namespace

GLenum GLCompareFunc(int func)
{
    static const GLenum table[] = {GL_LEQUAL,  GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                   GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return Pick(table, func, GL_LEQUAL);
}

GLenum GLStencilOp(int op)
{
    // The position is the code, so entries must not be reordered. Codes 3 and 4 stop at the ends
    // of the stencil range, while 6 and 7 wrap around.
    static const GLenum table[] = {GL_KEEP,   GL_KEEP,      GL_ZERO,      GL_INCR,    GL_DECR,
                                   GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP, GL_REPLACE, GL_ZERO};
    return Pick(table, op, GL_KEEP);
}

GLenum GLBlendFactor(int factor)
{
    // Codes 14 to 19 take their factor from the constant set with glBlendColor, so that colour
    // matters only for them.
    static const GLenum table[] = {GL_SRC_COLOR,
                                   GL_ZERO,
                                   GL_ONE,
                                   GL_SRC_COLOR,
                                   GL_ONE_MINUS_SRC_COLOR,
                                   GL_SRC_ALPHA,
                                   GL_ONE_MINUS_SRC_ALPHA,
                                   GL_DST_ALPHA,
                                   GL_ONE_MINUS_DST_ALPHA,
                                   GL_DST_COLOR,
                                   GL_ONE_MINUS_DST_COLOR,
                                   GL_SRC_ALPHA_SATURATE,
                                   GL_SRC_COLOR,
                                   GL_ONE_MINUS_SRC_COLOR,
                                   GL_CONSTANT_ALPHA,
                                   GL_ONE_MINUS_CONSTANT_ALPHA,
                                   GL_CONSTANT_COLOR,
                                   GL_ONE_MINUS_CONSTANT_COLOR,
                                   GL_CONSTANT_ALPHA,
                                   GL_ONE_MINUS_CONSTANT_ALPHA};
    return Pick(table, factor, GL_SRC_COLOR);
}

GLenum GLBlendOp(int op)
{
    // Codes 4 and 5, minimum and maximum, ignore the blend factors.
    static const GLenum table[] = {
        GL_FUNC_ADD, GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};
    return Pick(table, op, GL_FUNC_ADD);
}

GLenum GLDrawBuffer(int buffer)
{
    static const GLenum table[] = {GL_BACK,  GL_BACK_LEFT, GL_BACK_RIGHT,
                                   GL_FRONT, GL_LEFT,      GL_RIGHT};
    return Pick(table, buffer, GL_BACK);
}

GLenum GLFillMode(int mode)
{
    static const GLenum table[] = {GL_FILL, GL_POINT, GL_LINE, GL_FILL};
    return Pick(table, mode, GL_FILL);
}

GLenum GLShadeModel(int mode)
{
    return mode == 1 ? GL_FLAT : GL_SMOOTH;
}

GLenum GLPrimitiveType(int type)
{
    static const GLenum table[] = {GL_POINTS,    GL_POINTS,         GL_LINES,       GL_LINE_STRIP,
                                   GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN};
    return Pick(table, type, GL_POINTS);
}

GLenum GLFogMode(int mode)
{
    static const GLenum table[] = {GL_LINEAR, GL_EXP, GL_EXP2, GL_LINEAR};
    // Code 0 gives GL_LINEAR, but a code outside the table gives 0, which is no OpenGL fog mode,
    // so a caller can tell the two apart.
    return Pick(table, mode, 0);
}

GLenum GLFogModeByName(const char* name)
{
    static const struct {
        const char* name;
        GLenum mode;
    } modes[] = {{"linear", GL_LINEAR}, {"exp", GL_EXP},         {"exp2", GL_EXP2},
                 {"LINEAR", GL_LINEAR}, {"EXPONENTIAL", GL_EXP}, {"EXPONENTIAL2", GL_EXP2}};
    if (!name)
        return 0;
    // The match is exact, case included: "exp" and "EXPONENTIAL" both give GL_EXP, while "Exp"
    // gives 0.
    for (const auto& m : modes)
        if (std::strcmp(m.name, name) == 0)
            return m.mode;
    return 0;
}

uint16_t LineStipplePattern(int style, bool& stipple)
{
    // Type 0 is the initial and the reset type: plain like 1, never an empty pattern that would
    // hide every line.
    stipple = style != 0 && style != 1;
    // OpenGL reads a stipple pattern from its lowest bit, a set bit being drawn. 0x00FF therefore
    // draws 8 and skips 8, and 0x2727 repeats 3 drawn, 2 skipped, 1 drawn, 2 skipped.
    switch (style) {
    case 0:
    case 1:
        return 0xFFFF;
    case 2:
    case 6:
    case 7:
    case 8:
    case 9:
        return 0x00FF;
    case 3:
        return 0x0101;
    case 4:
        return 0x2727;
    case 5:
        return 0xF111;
    case 10:
        return 0xFF0F;
    case 11:
        return 0xFDBF;
    case 12:
        return 0xFFF0;
    case 13:
        return 0xF66F;
    case 14:
    case 15:
        return 0xFFFF;
    default:
        // Any other style serves as its own pattern, cut to 16 bits: 0x10F0F gives 0x0F0F.
        return uint16_t(style & 0xFFFF);
    }
}
