// The 2D renderer face of the OpenGL render state: curves and contours of the 2D nodes, and the
// GLU tessellator their contours are fed to. The tessellator's callbacks draw nothing, so
// contours only pass through it.

#include <cstdint>

#include "render/GglRenderState.h"

namespace {

// These stubs keep the APIENTRY calling convention GLU calls them with; the signatures must keep
// matching the callback types they are registered under.
void APIENTRY TessBegin(GLenum) { }
void APIENTRY TessVertex(GLdouble*) { }
void APIENTRY TessEnd() { }
void APIENTRY TessEdgeFlag(GLboolean) { }
void APIENTRY TessError(GLenum) { }
// GLU asks for this where edges of a contour cross and a new vertex is needed. Null is enough as
// its data because TessVertex never looks at its argument.
void APIENTRY TessCombine(GLdouble*, void**, GLfloat*, void** out)
{
    *out = nullptr;
}

using TessCallback = void(APIENTRY*)();

// A grid of more points than this is refused rather than drawn point by point for minutes.
constexpr int64_t kMaxGridPoints = int64_t(1) << 24;

}  // namespace

void GglRenderState::CreateTessellator()
{
    // On failure the pointer stays null, and each contour and polygon method that needs the
    // tessellator tests it and returns 0.
    tessellator = gluNewTess();
    if (!tessellator)
        return;
    gluTessCallback(tessellator, GLU_TESS_BEGIN, reinterpret_cast<TessCallback>(&TessBegin));
    gluTessCallback(tessellator, GLU_TESS_VERTEX, reinterpret_cast<TessCallback>(&TessVertex));
    gluTessCallback(tessellator, GLU_TESS_END, reinterpret_cast<TessCallback>(&TessEnd));
    gluTessCallback(tessellator, GLU_TESS_EDGE_FLAG, reinterpret_cast<TessCallback>(&TessEdgeFlag));
    gluTessCallback(tessellator, GLU_TESS_ERROR, reinterpret_cast<TessCallback>(&TessError));
    gluTessCallback(tessellator, GLU_TESS_COMBINE, reinterpret_cast<TessCallback>(&TessCombine));
}

int GglRenderState::DrawPolyline(int count, const Point3<float>* points)
{
    if (!points || count <= 0)
        return 0;
    // Between BeginContour and EndContour the points become outline vertices for GLU instead of a
    // visible line strip. The last argument is what the vertex callback would receive, so null
    // suits the empty callback.
    if (insideContour) {
        if (!tessellator)
            return 0;
        for (int i = 0; i < count; ++i) {
            GLdouble v[3] = {points[i].x, points[i].y, points[i].z};
            gluTessVertex(tessellator, v, nullptr);
        }
        return 1;
    }
    glBegin(GL_LINE_STRIP);
    for (int i = 0; i < count; ++i)
        glVertex3f(points[i].x, points[i].y, points[i].z);
    glEnd();
    return 1;
}

int GglRenderState::DrawPolygon(int count, const Point3<float>* points)
{
    // Unlike DrawPolyline, this has no contour form, so a call inside an open contour does nothing
    // and returns 0.
    if (insideContour || !points || count <= 0)
        return 0;
    glBegin(GL_POLYGON);
    // Only x and y are sent, so the polygon lies at z = 0 whatever the points hold.
    for (int i = 0; i < count; ++i)
        glVertex2f(points[i].x, points[i].y);
    glEnd();
    return 1;
}

int GglRenderState::DrawPoint(int count, const Point3<float>* points)
{
    if (insideContour || !points || count <= 0)
        return 0;
    glBegin(GL_POINTS);
    for (int i = 0; i < count; ++i)
        glVertex3f(points[i].x, points[i].y, points[i].z);
    glEnd();
    return 1;
}

int GglRenderState::DrawGrid(const Point3<float>& min, const Point3<float>& max, int columns,
                             int rows, bool lines)
{
    // Widening before the addition and product keeps large counts from overflowing int. A grid of
    // 4095 by 4095 cells has 4096 * 4096 = 16777216 points and just passes.
    if ((int64_t(columns) + 1) * (int64_t(rows) + 1) > kMaxGridPoints)
        return RejectValue("grid size", long(columns) * long(rows));
    float dx = (max.x - min.x) / float(columns), dy = (max.y - min.y) / float(rows);
    float y = min.y;
    // Each row is its own strip at min.z; max.z is not used. With 2 columns and 1 row from (0, 0)
    // to (4, 3), dx is 2 and dy is 3, giving two strips of three points here and three strips of
    // two points in the column pass.
    for (int r = 0; r <= rows; ++r, y += dy) {
        glBegin(lines ? GL_LINE_STRIP : GL_POINTS);
        float x = min.x;
        for (int c = 0; c <= columns; ++c, x += dx)
            glVertex3f(x, y, min.z);
        glEnd();
    }
    // The row pass has already put out every grid point, so a second pass would only repeat them.
    if (!lines)
        return 1;
    float x = min.x;
    for (int c = 0; c <= columns; ++c, x += dx) {
        glBegin(GL_LINE_STRIP);
        float yy = min.y;
        for (int r = 0; r <= rows; ++r, yy += dy)
            glVertex3f(x, yy, min.z);
        glEnd();
    }
    return 1;
}

int GglRenderState::BeginPolygon()
{
    if (!tessellator)
        return 0;
    insidePolygon = true;
    gluBeginPolygon(tessellator);
    return 0;
}

int GglRenderState::EndPolygon()
{
    if (!tessellator)
        return 0;
    insidePolygon = false;
    gluEndPolygon(tessellator);
    return 0;
}

int GglRenderState::BeginContour()
{
    if (!tessellator)
        return 0;
    // Set so that DrawPolyline feeds the tessellator while DrawPolygon and DrawPoint refuse to
    // draw.
    insideContour = true;
    gluTessBeginContour(tessellator);
    return 0;
}

int GglRenderState::EndContour()
{
    if (!tessellator)
        return 0;
    insideContour = false;
    // Contours are flat and unlit; the stored lighting flag is left as the scene set it.
    Enable(GL_LIGHTING, false);
    glColor4f(1, 1, 1, 1);
    glNormal3f(0, 0, 1);
    gluTessEndContour(tessellator);
    return 0;
}

int GglRenderState::SetEdgeColor(const RGBAColor& color)
{
    edgeColor = color;
    return 1;
}
