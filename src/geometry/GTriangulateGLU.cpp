#include "geometry/GTriangulateGLU.h"

#include "base/GReporter.h"
#include "geometry/GShell.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

int GShell_GLUTriangulationHoleCode = GLU_INTERIOR;

std::mutex GTriangulateGLU::lock;
GLUtesselator* GTriangulateGLU::tobj = nullptr;
decltype(&gluNewTess) GTriangulateGLU::_gluNewTess = nullptr;
decltype(&gluDeleteTess) GTriangulateGLU::_gluDeleteTess = nullptr;
decltype(&gluTessCallback) GTriangulateGLU::_gluTessCallback = nullptr;
decltype(&gluBeginPolygon) GTriangulateGLU::_gluBeginPolygon = nullptr;
decltype(&gluNextContour) GTriangulateGLU::_gluNextContour = nullptr;
decltype(&gluEndPolygon) GTriangulateGLU::_gluEndPolygon = nullptr;
decltype(&gluTessVertex) GTriangulateGLU::_gluTessVertex = nullptr;
decltype(&gluTessNormal) GTriangulateGLU::_gluTessNormal = nullptr;
GFaceList* GTriangulateGLU::tesselateF = nullptr;
PointArray* GTriangulateGLU::tesselateP = nullptr;
IntArray* GTriangulateGLU::tesselateMap = nullptr;
GShell* GTriangulateGLU::tesselateShell = nullptr;
IntArray* GTriangulateGLU::tesselateNew2Old = nullptr;
std::deque<std::array<GLdouble, 3>> GTriangulateGLU::coordinates;
GLenum GTriangulateGLU::tesselateMode = 0;
int GTriangulateGLU::tesselateV[3] = {0, 0, 0};
int GTriangulateGLU::tesselateVi = 0;
int GTriangulateGLU::tesselateFi = -1;

namespace {

void* ToValue(int i)
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(i));
}

int FromValue(void* p)
{
    return static_cast<int>(reinterpret_cast<intptr_t>(p));
}

}  // namespace

void GTriangulateGLU::Bind()
{
    if (!_gluNewTess) {
        _gluNewTess = &gluNewTess;
        _gluDeleteTess = &gluDeleteTess;
        _gluTessCallback = &gluTessCallback;
        _gluBeginPolygon = &gluBeginPolygon;
        _gluNextContour = &gluNextContour;
        _gluEndPolygon = &gluEndPolygon;
        _gluTessVertex = &gluTessVertex;
        _gluTessNormal = &gluTessNormal;
    }
    if (tobj)
        return;
    tobj = _gluNewTess();
    if (!tobj)
        throw std::bad_alloc();
    _gluTessCallback(tobj, GLU_TESS_BEGIN, reinterpret_cast<_GLUfuncptr>(&tesselateBegin));
    _gluTessCallback(tobj, GLU_TESS_VERTEX, reinterpret_cast<_GLUfuncptr>(&tesselateVertex3dv));
    _gluTessCallback(tobj, GLU_TESS_END, reinterpret_cast<_GLUfuncptr>(&tesselateEnd));
    _gluTessCallback(tobj, GLU_TESS_ERROR, reinterpret_cast<_GLUfuncptr>(&tesselateError));
    // With an edge-flag callback the tessellator delivers independent triangles only.
    _gluTessCallback(tobj, GLU_TESS_EDGE_FLAG, reinterpret_cast<_GLUfuncptr>(&tesselateEdgeFlag));
    _gluTessCallback(tobj, GLU_TESS_COMBINE, reinterpret_cast<_GLUfuncptr>(&tesselateCombine));
}

// A tessellator left inside a polygon by a failure is replaced.
void GTriangulateGLU::Reset()
{
    if (tobj)
        _gluDeleteTess(tobj);
    tobj = nullptr;
    coordinates.clear();
}

int GTriangulateGLU::tesselateFaceList(GFaceList const& in, PointArray& points, IntArray* map,
                                       GFaceList& out, IntArray* newToOld, GShell* shell)
{
    std::lock_guard<std::mutex> guard(lock);
    try {
        Bind();
        tesselateF = &out;
        tesselateP = &points;
        tesselateMap = map;
        tesselateShell = shell;
        tesselateNew2Old = newToOld;
        tesselateFi = -1;
        tesselateVi = 0;
        int triangles = in.GetTriangleCount(0);
        out.Resize(0);
        if (newToOld)
            newToOld->Resize(0);

        // Snapshot of the runs: the combine callback may grow the shell's arrays.
        GFaceList runs;
        runs.Append(in.getLength(), in.getData());
        out.Resize(5 * triangles, false, true);
        out.Resize(0);

        // Corners of each face with its hole contours, to know before a face starts whether the
        // tessellator may take it.
        std::vector<int64_t> faceCorners;
        runs.ForEachRun([&](FaceRun const& run) {
            if (!run.IsHole())
                faceCorners.push_back(0);
            if (!faceCorners.empty())
                faceCorners.back() += run.size;
        });
        int fanned = 0;
        int64_t largest = 0;
        bool holesLeftOut = false;

        bool open = false, fanning = false;
        std::vector<int> fan;
        runs.ForEachRun([&](FaceRun const& run) {
            if (!run.IsHole()) {
                if (open)
                    _gluEndPolygon(tobj);
                open = fanning = false;
                coordinates.clear();
                ++tesselateFi;
                if (run.size < 3)
                    return;
                const int64_t corners = faceCorners[size_t(tesselateFi)];
                if (corners > maxTessellatedCorners) {
                    ++fanned;
                    largest = std::max(largest, corners);
                    fanning = true;
                    fan.clear();
                } else {
                    _gluBeginPolygon(tobj);
                    open = true;
                }
            } else {
                // A hole of a skipped or fanned face has no polygon to belong to.
                holesLeftOut = holesLeftOut || fanning;
                if (!open)
                    return;
                _gluNextContour(tobj, GShell_GLUTriangulationHoleCode);
            }
            bool first = true;
            std::array<GLdouble, 3> last = {0, 0, 0};
            for (int k = 0; k < run.size; ++k) {
                int i = run.index[k];
                int p = i;
                if (map)
                    p = (i >= 0 && i < map->getLength()) ? (*map)[i] : -1;
                if (p < 0 || p >= points.getLength())
                    continue;
                Point3<float> const& q = points[p];
                if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z))
                    continue;
                std::array<GLdouble, 3> x = {q.x, q.y, q.z};
                if (!first && x == last)
                    continue;
                first = false;
                last = x;
                if (fanning) {
                    fan.push_back(i);
                    continue;
                }
                // deque elements stay where they are while it grows at the end
                coordinates.push_back(x);
                _gluTessVertex(tobj, coordinates.back().data(), ToValue(i));
            }
            if (fanning)
                for (size_t k = 1; k + 1 < fan.size(); ++k) {
                    int triangle[4] = {3, fan[0], fan[k], fan[k + 1]};
                    out.Append(4, triangle);
                    if (newToOld)
                        newToOld->Append(tesselateFi);
                }
        });
        if (open)
            _gluEndPolygon(tobj);
        coordinates.clear();
        if (fanned && GReporter::current) {
            char more[48] = "";
            if (fanned > 1)
                std::snprintf(more, sizeof more, " (and %d more such faces)", fanned - 1);
            GReporter::current->Warning(
                "Non-convex face of %lld corners drawn as a fan from its first corner%s%s: the "
                "tessellator takes at most %d corners a face",
                static_cast<long long>(largest), holesLeftOut ? ", without its holes" : "", more,
                maxTessellatedCorners);
        }
    } catch (...) {
        Reset();
        tesselateF = nullptr;
        tesselateP = nullptr;
        tesselateMap = nullptr;
        tesselateShell = nullptr;
        tesselateNew2Old = nullptr;
        throw;
    }
    tesselateF = nullptr;
    tesselateP = nullptr;
    tesselateMap = nullptr;
    tesselateShell = nullptr;
    tesselateNew2Old = nullptr;
    return 0;
}

void GLAPIENTRY GTriangulateGLU::tesselateBegin(GLenum mode)
{
    tesselateVi = 0;
    tesselateMode = mode;
}

void GLAPIENTRY GTriangulateGLU::tesselateVertex3dv(void* value)
{
    if (tesselateMode != GL_TRIANGLES || !tesselateF)
        return;
    tesselateV[tesselateVi++] = FromValue(value);
    if (tesselateVi < 3)
        return;
    tesselateVi = 0;
    int run[4] = {3, tesselateV[0], tesselateV[1], tesselateV[2]};
    tesselateF->Append(4, run);
    if (tesselateNew2Old)
        tesselateNew2Old->Append(tesselateFi);
}

void GLAPIENTRY GTriangulateGLU::tesselateEnd() { }

void GLAPIENTRY GTriangulateGLU::tesselateError(GLenum) { }

void GLAPIENTRY GTriangulateGLU::tesselateEdgeFlag(GLboolean) { }

void GLAPIENTRY GTriangulateGLU::tesselateCombine(GLdouble coords[3], void* data[4],
                                                  GLfloat weight[4], void** result)
{
    Point3<float> position {float(coords[0]), float(coords[1]), float(coords[2])};
    if (!tesselateShell) {
        tesselateP->Append(position);
        int index = tesselateP->getLength() - 1;
        if (tesselateMap) {
            tesselateMap->Append(index);
            index = tesselateMap->getLength() - 1;
        }
        *result = ToValue(index);
        return;
    }
    GShell& shell = *tesselateShell;
    shell.RestoreVertexNormals();
    GVertex vertex;
    std::memset(static_cast<void*>(&vertex), 0, sizeof vertex);
    vertex.position = position;
    auto at = [](Array<Point3<float>> const& a, int i) {
        return (i >= 0 && i < a.getLength()) ? a[i] : Point3<float>(0, 0, 0);
    };
    for (int k = 0; k < 4; ++k) {
        if (!data[k] && weight[k] == 0)
            continue;
        GVertexI tuple;
        tuple.vertex = tuple.normal = tuple.color = tuple.texCoord = -1;
        shell.GetVertexI(FromValue(data[k]), tuple);
        float w = weight[k];
        if (shell.vn.getLength())
            vertex.normal += at(shell.vn, tuple.normal) * w;
        for (int u = 0; u < shell.numTexUnits && u < GShellMaxTexUnits; ++u)
            if (shell.vp[u].getLength())
                vertex.texCoord[u] += at(shell.vp[u], tuple.texCoord) * w;
        if (shell.vc.getLength())
            vertex.color += at(shell.vc, tuple.color) * w;
    }
    vertex.normal.Normalize();
    *result = ToValue(shell.AppendVertex(vertex));
}

int tesselateFaceList(GFaceList const& in, PointArray& points, IntArray* map, GFaceList& out,
                      IntArray* newToOld, GShell* shell)
{
    try {
        return GTriangulateGLU::tesselateFaceList(in, points, map, out, newToOld, shell);
    } catch (...) {
        return -1;
    }
}
