#pragma once
// Triangulation of face lists whose faces may be concave and carry holes,
// through the GLU polygon tessellator.
//
// One tessellator is shared by every call and guarded by one recursive
// mutex. Where the tessellator makes a new vertex at an intersection of
// edges, the vertex is added to the points, or to the shell with interpolated
// normal, colour and texture coordinates.

#include "base/Array.h"
#include "base/math/PointArray.h"
#include "geometry/GFaceList.h"

#include <GL/glu.h>

#include <cstdint>
#include <mutex>

class GShell;

// The contour type given to every hole contour (GLU_INTERIOR).
extern int GShell_GLUTriangulationHoleCode;

class GTriangulateGLU {
public:
    // A face of more corners (contours included) is swept first to learn whether it crosses
    // itself and what it would cost the tessellator. One that crosses itself is not given to the
    // tessellator, whose work grows with the square of the crossings and beyond.
    static constexpr int maxCrossingCorners = 128;
    // The most work one face may give the tessellator, about a second of it, counted in edges
    // searched (FaceSweep::Work): every corner costs about as much as 512 of them, and every edge
    // of the loops the tessellator walks as it splits and joins the face's loops where the
    // outline turns back along the sweep (FaceSweep::Walks) about four in a face of 16,384
    // corners, more in a larger one, by its corners over cacheCorners; past cachedCorners a face's
    // loops outgrow the caches of a modest machine, where the tessellator, its edges scattered
    // over the heap, misses them at every step: the share of its corners beyond cachedCorners
    // walks missWork times as dearly (a spiral of 400 turns and 64,000 corners took 5.3 s on one,
    // for walks that cost 0.4 s in cache), and a spiral of 400 turns reaches the bound at about
    // 33,000 corners, one of 40 turns at 115,000. A comb whose teeth stand
    // side by side along the sweep walks nearly its whole loop at every tooth and reaches the
    // bound at 16,000 corners, a second, whether its teeth are even or vary in length; one whose
    // teeth lie across the sweep walks little and searches many open edges instead, about a
    // second at 30,000, where the bound below stops it. Stars and outlines with a
    // little noise walk a third of the loop at a turn, and less dearly per edge: half a second
    // at the bound; a hole joined to its face walks it whole, as dear as the comb for a row of
    // holes along the sweep. Whatever the walks foreseen, a face whose every turn and every
    // corner lying on another corner or edge walked its whole loop must stay under
    // maxUnforeseenWork, four seconds of it, so that what the walks and searches foreseen miss
    // (plates, whose touching corners walk several times what is foreseen; the comb across the
    // sweep, whose searches cost twice) stays within a small multiple of a second. Plates of
    // bridged holes meet it first, past 21,000 corners (two fifths of a second), then combs whose
    // teeth lie across the sweep. A face that would cost more, or crosses itself past
    // maxCrossingCorners, is cut as a fan from its first corner, without its holes, and reported
    // once a call.
    //
    // A call holds the faces of one geometry. The work its faces would cost beyond what their
    // corners alone do is bounded together by maxGeometryWork, about a second: a face whose walks
    // and searches cost more than its corners (a costly face) is tessellated while they fit in
    // what is left, and fanned past it. A face costing less than its corners, as every face of
    // up to maxCrossingCorners does, is never fanned for the bound, so a mesh of many ordinary
    // concave faces is tessellated whole at a cost that grows with its corners. Where a budget is
    // in force on the thread (GTriangulationBudget: the player's, over a load and then each
    // frame), a costly face's work beyond its corners is taken from it as well, so that many
    // geometries together stay within it; a face fanned for it alone is said once for all, and
    // its geometry is built again by a later frame (TakeFannedForBudget).
    static constexpr int64_t cornerWork = 512;
    static constexpr int64_t walkWork = 4;
    static constexpr int64_t cacheCorners = 65536;
    static constexpr int64_t cachedCorners = 24576;
    static constexpr int64_t missWork = 20;
    static constexpr int64_t maxTessellatorWork = int64_t(1) << 29;
    static constexpr int64_t maxUnforeseenWork = int64_t(1) << 31;
    static constexpr int64_t maxGeometryWork = int64_t(1) << 29;
    static_assert(walkWork * maxCrossingCorners <= cornerWork,
                  "a face that is not swept costs no more than its corners");

    // The work spent on faces so far, in the units above: the sweeps that judged them, the bound
    // of what each face given to the tessellator may cost it, and one unit per fanned triangle.
    static int64_t CountedWork();
    // When the calls on this thread since the last take fanned a costly face for the budget in
    // force alone: the work beyond their corners that the costly faces of the last such call
    // would take from a budget with room for them all, within their geometry's bound (else 0).
    // Taking it starts again from 0.
    static int64_t TakeFannedForBudget();

    // Triangulates `in` into runs 3, a, b, c in the input's index space. `in`
    // indexes `points`, or `map` when given (the position of vertex i is
    // points[map[i]]). newToOld receives the input face of every triangle.
    // Answers 0.
    static int tesselateFaceList(GFaceList const& in, PointArray& points, IntArray* map,
                                 GFaceList& out, IntArray* newToOld, GShell* shell);

private:
    struct Face;

    static void Bind();
    static void Reset();
    // What a call's costly faces take from their geometry's bound: what is left of it, and, for
    // a budget with room for them all, what would be left and what they would take from it.
    struct GeometryWork {
        int64_t left = maxGeometryWork;
        int64_t leftUnbudgeted = maxGeometryWork;
        int64_t unbudgeted = 0;
    };
    // Hands one gathered face to the tessellator, or fans it; answers why it was fanned. A
    // costly face's work beyond its corners is taken from the geometry's bound.
    static int DrawFace(Face& face, GeometryWork& geometry);

    static void GLAPIENTRY tesselateBegin(GLenum mode);
    static void GLAPIENTRY tesselateVertex3dv(void* value);
    static void GLAPIENTRY tesselateEnd();
    static void GLAPIENTRY tesselateError(GLenum error);
    static void GLAPIENTRY tesselateEdgeFlag(GLboolean flag);
    static void GLAPIENTRY tesselateCombine(GLdouble coords[3], void* data[4], GLfloat weight[4],
                                            void** result);

    static std::mutex lock;
    static GLUtesselator* tobj;
    static decltype(&gluNewTess) _gluNewTess;
    static decltype(&gluDeleteTess) _gluDeleteTess;
    static decltype(&gluTessCallback) _gluTessCallback;
    static decltype(&gluBeginPolygon) _gluBeginPolygon;
    static decltype(&gluNextContour) _gluNextContour;
    static decltype(&gluEndPolygon) _gluEndPolygon;
    static decltype(&gluTessVertex) _gluTessVertex;
    static decltype(&gluTessNormal) _gluTessNormal;

    // Per call.
    static GFaceList* tesselateF;
    static PointArray* tesselateP;
    static IntArray* tesselateMap;
    static GShell* tesselateShell;
    static IntArray* tesselateNew2Old;

    // Callback state.
    static GLenum tesselateMode;
    static int tesselateV[3];
    static int tesselateVi;
    static int tesselateFi;

    static int64_t workCounted;
};

// GTriangulateGLU::tesselateFaceList behind an exception guard: -1 when
// anything inside failed.
int tesselateFaceList(GFaceList const& in, PointArray& points, IntArray* map, GFaceList& out,
                      IntArray* newToOld, GShell* shell);
