/*
 * Turns faces of three or more corners into triangles, normally through the GLU tessellator and
 * otherwise as a fan from the first corner, when a face would cost too much. tesselateFaceList
 * points the static fields at the caller's arrays, gathers a face with its holes into a Face and
 * hands it to DrawFace, which weighs the work against several limits. The tessellator answers
 * through the static callbacks, which append triangles to the output list and may add vertices
 * where edges cross. The callbacks get no context argument, so the statics are their only link to
 * the call, and one lock covers it from start to end.
 */
#include "geometry/GTriangulateGLU.h"

#include "base/GReporter.h"
#include "geometry/FaceSweep.h"
#include "geometry/GShell.h"
#include "geometry/GTriangulationBudget.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

int GShell_GLUTriangulationHoleCode = GLU_INTERIOR;

// Guards the statics below. It is not recursive, so nothing that runs during a tessellation may
// call tesselateFaceList or CountedWork on the same thread.
std::mutex GTriangulateGLU::lock;
// Made by the first Bind and kept between calls; Reset drops it after a failure.
GLUtesselator* GTriangulateGLU::tobj = nullptr;
decltype(&gluNewTess) GTriangulateGLU::_gluNewTess = nullptr;
decltype(&gluDeleteTess) GTriangulateGLU::_gluDeleteTess = nullptr;
decltype(&gluTessCallback) GTriangulateGLU::_gluTessCallback = nullptr;
decltype(&gluBeginPolygon) GTriangulateGLU::_gluBeginPolygon = nullptr;
decltype(&gluNextContour) GTriangulateGLU::_gluNextContour = nullptr;
decltype(&gluEndPolygon) GTriangulateGLU::_gluEndPolygon = nullptr;
decltype(&gluTessVertex) GTriangulateGLU::_gluTessVertex = nullptr;
decltype(&gluTessNormal) GTriangulateGLU::_gluTessNormal = nullptr;
// This and the next four pointers are borrowed from the caller and are null outside a call.
GFaceList* GTriangulateGLU::tesselateF = nullptr;
PointArray* GTriangulateGLU::tesselateP = nullptr;
IntArray* GTriangulateGLU::tesselateMap = nullptr;
GShell* GTriangulateGLU::tesselateShell = nullptr;
IntArray* GTriangulateGLU::tesselateNew2Old = nullptr;
GLenum GTriangulateGLU::tesselateMode = 0;
// Corners of the triangle being delivered; tesselateVi says how many have come so far.
int GTriangulateGLU::tesselateV[3] = {0, 0, 0};
int GTriangulateGLU::tesselateVi = 0;
// Number of the source face being drawn, holes not counted; it is what newToOld receives for each
// triangle.
int GTriangulateGLU::tesselateFi = -1;
int64_t GTriangulateGLU::workCounted = 0;

namespace {

// Carries the index in the pointer itself, so nothing has to be kept alive for the tessellator.
// Index 0 becomes a null pointer, which tesselateCombine has to allow for.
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
    // The eight pointers are set together, so testing one is enough.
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
    // A tessellator kept from an earlier call still has its callbacks.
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
    // Without a combine callback GLU reports an error instead of making a vertex where contours
    // cross.
    _gluTessCallback(tobj, GLU_TESS_COMBINE, reinterpret_cast<_GLUfuncptr>(&tesselateCombine));
}

// A tessellator left inside a polygon by a failure is replaced.
void GTriangulateGLU::Reset()
{
    if (tobj)
        _gluDeleteTess(tobj);
    // Null makes the next Bind create a tessellator and register the callbacks again.
    tobj = nullptr;
}

// One face gathered whole before it is drawn: whether the tessellator may take it is known only
// once all its contours are.
struct GTriangulateGLU::Face {
    std::vector<int> values;                  // vertex values, contour after contour
    std::vector<std::array<GLdouble, 3>> at;  // their positions, in place until the polygon ends
    std::vector<size_t> starts;               // where each contour starts, the face's own first
    FaceSweep sweep;
    std::vector<FaceSweep::Point> projected;

    // The vectors keep their capacity, so one Face serves all faces of a call. The sweep is
    // cleared in Sweep.
    void Clear()
    {
        values.clear();
        at.clear();
        starts.clear();
    }
    // One past the contour's last value. With starts {0, 5} and 9 values, End(0) is 5 and End(1)
    // is 9.
    size_t End(size_t contour) const
    {
        return contour + 1 < starts.size() ? starts[contour + 1] : values.size();
    }
    // Sweeps the contours in the plane the tessellator projects them to: the two axes after the
    // one the face's normal is longest along.
    void Sweep()
    {
        // Sums a normal over all contours, twice the area in length. The unit square (0,0), (1,0),
        // (1,1), (0,1) at z = 0 gives (0, 0, 2), so axis is 2 and the plane is x, y.
        double n[3] = {0, 0, 0};
        for (size_t c = 0; c < starts.size(); ++c)
            for (size_t k = starts[c], e = End(c); k < e; ++k) {
                auto const& p = at[k];
                // The last corner pairs with the first of its own contour, not with the next
                // contour's.
                auto const& q = at[k + 1 < e ? k + 1 : starts[c]];
                n[0] += (p[1] - q[1]) * (p[2] + q[2]);
                n[1] += (p[2] - q[2]) * (p[0] + q[0]);
                n[2] += (p[0] - q[0]) * (p[1] + q[1]);
            }
        // A tie keeps the lower axis, and a zero normal leaves axis 0.
        int axis = 0;
        for (int i = 1; i < 3; ++i)
            if (std::fabs(n[i]) > std::fabs(n[axis]))
                axis = i;
        const int s = (axis + 1) % 3, t = (axis + 2) % 3;
        // The tessellator turns t round where the face's area would be negative.
        const double turn = n[axis] < 0 ? -1 : 1;
        sweep.Clear();
        for (size_t c = 0; c < starts.size(); ++c) {
            projected.clear();
            for (size_t k = starts[c], e = End(c); k < e; ++k)
                projected.push_back({at[k][size_t(s)], turn * at[k][size_t(t)]});
            sweep.AddContour(projected.data(), int(projected.size()));
        }
    }
};

namespace {

// Why a face was fanned: it crosses itself, is too costly alone, exceeds what this call has left,
// or was refused by the shared budget. kTessellated means it was not fanned.
enum Fanned { kTessellated, kCrossing, kTooMuchWork, kGeometryWork, kSharedWork };

// One per thread, so a caller reads the figure of its own call even while other threads
// tessellate.
thread_local int64_t fannedForBudget = 0;

}  // namespace

// Reads and clears: a second call gives 0 until another call on this thread fans a face for the
// shared budget.
int64_t GTriangulateGLU::TakeFannedForBudget()
{
    const int64_t work = fannedForBudget;
    fannedForBudget = 0;
    return work;
}

int64_t GTriangulateGLU::CountedWork()
{
    std::lock_guard<std::mutex> guard(lock);
    return workCounted;
}

// Draws the gathered face and returns kTessellated or the reason it was fanned. The caller must
// hold the lock, have run Bind and have set the static pointers.
int GTriangulateGLU::DrawFace(Face& face, GeometryWork& geometry)
{
    const int64_t corners = int64_t(face.values.size());
    int fanned = kTessellated;
    // A small face is not swept: at most every corner turns back.
    int64_t work = (cornerWork + walkWork * corners) * corners;
    if (corners > maxCrossingCorners) {
        face.Sweep();
        const bool crosses = face.sweep.Crosses();
        workCounted += face.sweep.Comparisons();
        const int64_t swept = face.sweep.Work() + cornerWork * corners;
        // Walks grow dearer per edge as the face's loops outgrow the caches.
        double dearer = double(cacheCorners + corners) / double(cacheCorners + 16384);
        // Only the share of corners past cachedCorners pays the extra. At twice cachedCorners that
        // share is one half, which adds (missWork - 1) / 2.
        if (corners > cachedCorners)
            dearer += double(missWork - 1) * double(corners - cachedCorners) / double(corners);
        const double walked = double(walkWork) * double(face.sweep.Walks()) * dearer;
        // Compared as double before the conversion, so an estimate too large for int64_t is capped
        // instead of overflowing.
        work = swept + (walked < double(maxUnforeseenWork) ? int64_t(walked) : maxUnforeseenWork);
        // A harsher figure that charges every turn and touch with all the corners; it can refuse a
        // face whose estimate alone would pass.
        const int64_t most =
            swept + walkWork * (face.sweep.Turns() + face.sweep.Touches()) * corners;
        if (crosses)
            fanned = kCrossing;
        else if (work > maxTessellatorWork || most > maxUnforeseenWork)
            fanned = kTooMuchWork;
    }
    // The part of the work that exceeds a plain cost per corner. Faces where it is no more than
    // that plain cost use up no budget; for an unswept face this means walkWork * corners <=
    // cornerWork.
    const int64_t beyondCorners = work - cornerWork * corners;
    if (fanned == kTessellated && beyondCorners > cornerWork * corners) {
        // Keeps a second account as if there were no shared budget. It is charged before Take is
        // asked, so it includes faces the shared budget then refuses.
        if (beyondCorners <= geometry.leftUnbudgeted) {
            geometry.leftUnbudgeted -= beyondCorners;
            geometry.unbudgeted += beyondCorners;
        }
        GTriangulationBudget* shared = GTriangulationBudget::Current();
        // The geometry's own limit comes first, so a face it refuses takes nothing from the shared
        // budget. geometry.left is charged only when both agree.
        if (beyondCorners > geometry.left)
            fanned = kGeometryWork;
        else if (shared && !shared->Take(beyondCorners))
            fanned = kSharedWork;
        else
            geometry.left -= beyondCorners;
    }
    if (fanned == kTessellated) {
        workCounted += work;
        _gluBeginPolygon(tobj);
        for (size_t c = 0; c < face.starts.size(); ++c) {
            // gluBeginPolygon has already opened the first contour, so only holes need this call.
            if (c > 0)
                _gluNextContour(tobj, GShell_GLUTriangulationHoleCode);
            // Passes the caller's vertex value, not the position index, so the output uses the
            // same numbering as the input.
            for (size_t k = face.starts[c], e = face.End(c); k < e; ++k)
                _gluTessVertex(tobj, face.at[k].data(), ToValue(face.values[k]));
        }
        _gluEndPolygon(tobj);
        return fanned;
    }
    // Covers the outer contour only; holes are left out. Five corners give (0,1,2), (0,2,3),
    // (0,3,4), and fewer than three give nothing.
    for (size_t k = 1, e = face.End(0); k + 1 < e; ++k) {
        ++workCounted;
        int triangle[4] = {3, face.values[0], face.values[k], face.values[k + 1]};
        tesselateF->Append(4, triangle);
        if (tesselateNew2Old)
            tesselateNew2Old->Append(tesselateFi);
    }
    return fanned;
}

// Replaces out and newToOld with the triangles and their source faces; points, map or the shell
// may grow by combined vertices. Returns 0, and on failure rethrows after cleaning up.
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
        // Emptied before in is copied, so in and out must be different lists.
        out.Resize(0);
        if (newToOld)
            newToOld->Resize(0);

        // Snapshot of the runs: the combine callback may grow the shell's arrays.
        GFaceList runs;
        runs.Append(in.getLength(), in.getData());
        out.Resize(5 * triangles, false, true);
        out.Resize(0);

        // The largest face fanned, why, and whether it had holes; whether any was fanned for
        // another reason than the shared budget.
        int fannedFaces = 0, fannedWhy = kTessellated;
        bool fannedOwn = false;
        int64_t largest = 0;
        bool holesLeftOut = false;

        // Fresh for each call, so its limits span all the faces of one call.
        GeometryWork geometry;
        bool fannedForShared = false;
        Face face;
        bool gathered = false;  // a face of at least 3 corners waits in `face`
        // Holes follow their face, so a face can be drawn only when the next face or the end of
        // the list is reached.
        auto draw = [&] {
            if (!gathered)
                return;
            gathered = false;
            const int why = DrawFace(face, geometry);
            if (why == kTessellated)
                return;
            fannedForShared = fannedForShared || why == kSharedWork;
            ++fannedFaces;
            fannedOwn = fannedOwn || why != kSharedWork;
            holesLeftOut = holesLeftOut || face.starts.size() > 1;
            // Among faces of equal size the first one keeps its reason for the warning.
            if (int64_t(face.values.size()) > largest) {
                largest = int64_t(face.values.size());
                fannedWhy = why;
            }
        };
        runs.ForEachRun([&](FaceRun const& run) {
            if (!run.IsHole()) {
                // Must come before tesselateFi moves on, since the triangles of the waiting face
                // are stamped with it.
                draw();
                face.Clear();
                // Counted before the size test, so skipped faces keep their number: faces of 4, 2
                // and 3 corners give newToOld 0, 0, 2.
                ++tesselateFi;
                if (run.size < 3)
                    return;
                gathered = true;
            } else if (!gathered) {
                return;  // a hole of a skipped face has no polygon to belong to
            }
            face.starts.push_back(face.values.size());
            bool first = true;
            std::array<GLdouble, 3> last = {0, 0, 0};
            for (int k = 0; k < run.size; ++k) {
                int i = run.index[k];
                int p = i;
                // With a map, i indexes the map, which gives the position; an index outside it
                // becomes -1 and the corner is dropped below.
                if (map)
                    p = (i >= 0 && i < map->getLength()) ? (*map)[i] : -1;
                if (p < 0 || p >= points.getLength())
                    continue;
                Point3<float> const& q = points[p];
                // A NaN or infinity would spoil the normal sum and the comparisons made on
                // positions.
                if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z))
                    continue;
                std::array<GLdouble, 3> x = {q.x, q.y, q.z};
                // Drops a corner only when it repeats the last one kept; a closing corner equal to
                // the contour's first stays.
                if (!first && x == last)
                    continue;
                first = false;
                last = x;
                face.values.push_back(i);
                face.at.push_back(x);
            }
        });
        // The last face has no run after it to trigger its drawing.
        draw();
        if (fannedForShared)
            fannedForBudget = geometry.unbudgeted;
        // Faces fanned for the shared budget alone are said once for all that share it.
        GTriangulationBudget* shared = GTriangulationBudget::Current();
        bool say = fannedFaces > 0;
        // SayOnce is asked only when the largest face was refused by the shared budget. A face
        // fanned for another reason still brings the warning.
        if (say && fannedWhy == kSharedWork && shared)
            say = shared->SayOnce() || fannedOwn;
        if (say && GReporter::current) {
            char more[48] = "";
            if (fannedFaces > 1)
                std::snprintf(more, sizeof more, " (and %d more such faces)", fannedFaces - 1);
            char why[256];
            if (fannedWhy == kCrossing)
                std::snprintf(why, sizeof why,
                              "it crosses itself, and the tessellator takes such a face only up "
                              "to %d corners",
                              maxCrossingCorners);
            else if (fannedWhy == kTooMuchWork)
                std::snprintf(why, sizeof why,
                              "it would hold the tessellator for more than about a second");
            else if (fannedWhy == kGeometryWork)
                std::snprintf(why, sizeof why,
                              "with the faces of this geometry before it, it would hold the "
                              "tessellator for more than about a second");
            else
                std::snprintf(why, sizeof why,
                              "with the costly faces built before it while the world loads, or "
                              "in this frame, it would hold the tessellator too long; later such "
                              "faces are fanned without a further warning");
            GReporter::current->Warning(
                "Non-convex face of %lld corners drawn as a fan from its first corner%s%s: %s",
                static_cast<long long>(largest), holesLeftOut ? ", without its holes" : "", more,
                why);
        }
    } catch (...) {
        // The failure may have come between gluBeginPolygon and gluEndPolygon, so the tessellator
        // cannot be used again.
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
    // Drops corners left from an unfinished triangle.
    tesselateVi = 0;
    tesselateMode = mode;
}

void GLAPIENTRY GTriangulateGLU::tesselateVertex3dv(void* value)
{
    if (tesselateMode != GL_TRIANGLES || !tesselateF)
        return;
    // Every third vertex completes a triangle, appended as the run {3, a, b, c}.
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

// Makes the vertex GLU needs where edges cross or corners meet, from up to four weighted sources.
// The value put in result comes back later through tesselateVertex3dv, so it must follow the
// numbering of the input faces.
void GLAPIENTRY GTriangulateGLU::tesselateCombine(GLdouble coords[3], void* data[4],
                                                  GLfloat weight[4], void** result)
{
    Point3<float> position {float(coords[0]), float(coords[1]), float(coords[2])};
    if (!tesselateShell) {
        tesselateP->Append(position);
        int index = tesselateP->getLength() - 1;
        // Values index the map here, so the new point needs a map entry too. With 8 points and 12
        // map entries, the point is 8, map[12] becomes 8 and the value is 12.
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
    // The sums below start from zero, and attributes the shell lacks stay zero.
    std::memset(static_cast<void*>(&vertex), 0, sizeof vertex);
    vertex.position = position;
    auto at = [](Array<Point3<float>> const& a, int i) {
        // An index out of range, such as the -1 set below, adds nothing.
        return (i >= 0 && i < a.getLength()) ? a[i] : Point3<float>(0, 0, 0);
    };
    for (int k = 0; k < 4; ++k) {
        // Unused slots are null with weight 0. Vertex 0 is also a null pointer, so the weight has
        // to be tested as well or its share would be lost.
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
    // A weighted sum of unit normals is usually too short: two perpendicular ones at 0.5 each give
    // a length of about 0.71.
    vertex.normal.Normalize();
    *result = ToValue(shell.AppendVertex(vertex));
}

// Turns any exception into -1. The output lists may then be partly filled, and points, map or the
// shell may already have grown.
int tesselateFaceList(GFaceList const& in, PointArray& points, IntArray* map, GFaceList& out,
                      IntArray* newToOld, GShell* shell)
{
    try {
        return GTriangulateGLU::tesselateFaceList(in, points, map, out, newToOld, shell);
    } catch (...) {
        return -1;
    }
}
