// Drawing the OpenGL render state does itself: indexed vertex arrays in the flexible-vertex
// layout, polygons with per-vertex attributes, box and quad outlines, a textured screen quad,
// and occlusion queries.

#include <cstddef>

#include "render/GVertexArray.h"
#include "render/GglEnums.h"
#include "render/GglRenderState.h"

// Runs draw with lighting off and puts it back afterwards. SetLighting takes no argument, so the
// flag is changed before each call. When lighting was already off, no state is touched.
template <class Draw> void GglRenderState::Unlit(Draw draw)
{
    bool wasLit = lighting;
    if (wasLit) {
        lighting = false;
        SetLighting();
    }
    draw();
    if (wasLit) {
        lighting = true;
        SetLighting();
    }
}

// ---- Vertex arrays and polygons ----

int GglRenderState::RenderIndexedPrimitive(GVertexArray& va, D3DPRIMITIVETYPE type, unsigned count,
                                           const int* indices)
{
    if (!InPrimitiveTypeRange(type))
        return RejectValue("primitive type", type);
    if (!va.data || !indices || count == 0 || va.vertexCount <= 0)
        return 0;

    // Layout of one record; a record larger than the stride would read past the caller's data.
    const int sets = va.TextureSets();
    // Position and normal take three floats each, the two colours four bytes each, and a texture
    // set four bytes per component. Position, normal, diffuse and one two-component set make 12 +
    // 12 + 4 + 8 = 36 bytes.
    std::size_t recordSize = 0;
    if (va.flags & GVertexArray::POSITION)
        recordSize += 12;
    if (va.flags & GVertexArray::NORMAL)
        recordSize += 12;
    if (va.flags & GVertexArray::DIFFUSE)
        recordSize += 4;
    if (va.flags & GVertexArray::SPECULAR)
        recordSize += 4;
    for (int k = 0; k < sets; ++k)
        recordSize += 4 * std::size_t(va.TextureSetSize(k));
    // A stride of 0 tells OpenGL that records are tightly packed, so it stands for recordSize and
    // passes. Negative strides are caught first, since the cast to size_t would turn them into
    // huge values.
    if (va.stride < 0 || (va.stride == 0 ? recordSize : std::size_t(va.stride)) < recordSize)
        return RejectValue("vertex stride", va.stride);
    // Every index is tested before any array is enabled, so a rejected call leaves the client
    // state as it was. The cost is one pass over the indices per draw.
    for (unsigned j = 0; j < count; ++j)
        if (indices[j] < 0 || indices[j] >= va.vertexCount)
            return RejectValue("vertex index", indices[j]);

    const char* base = static_cast<const char*>(va.data);
    // The offsets must follow the same field order as the size sum above. In the 36-byte record
    // the normal starts at 12, the diffuse colour at 24 and the texture set at 28.
    std::size_t offset = 0;
    if (va.flags & GVertexArray::POSITION) {
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, va.stride, base);
        offset = 12;
    }
    if (va.flags & GVertexArray::NORMAL) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, va.stride, base + offset);
        offset += 12;
    }
    if (va.flags & GVertexArray::DIFFUSE)
        offset += 4;  // no colour array is drawn
    if (va.flags & GVertexArray::SPECULAR)
        offset += 4;
    for (int k = 0; k < sets; ++k) {
        int size = va.TextureSetSize(k);
        // The texture coordinate pointer and its enable apply to the client unit selected here, so
        // the selection has to come first.
        glClientActiveTextureARB(GL_TEXTURE0 + k);
        glTexCoordPointer(size, GL_FLOAT, va.stride, base + offset);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        offset += 4 * std::size_t(size);
    }

    GLenum glType = GLPrimitiveType(type);
    // The range calls promise the driver that no index lies outside 0 to last; the index check
    // above is what makes that true.
    GLuint last = GLuint(va.vertexCount - 1);
    if (hasVersion12 && glDrawRangeElements)
        glDrawRangeElements(glType, 0, last, GLsizei(count), GL_UNSIGNED_INT, indices);
    else if (hasDrawRangeElementsEXT)
        drawRangeElementsEXT(glType, 0, last, GLsizei(count), GL_UNSIGNED_INT, indices);
    else
        glDrawElements(glType, GLsizei(count), GL_UNSIGNED_INT, indices);

    glDisableClientState(GL_VERTEX_ARRAY);
    if (va.flags & GVertexArray::NORMAL)
        glDisableClientState(GL_NORMAL_ARRAY);
    if (va.flags & GVertexArray::DIFFUSE)
        glDisableClientState(GL_COLOR_ARRAY);
    // Higher units are switched off first and unit 0 is selected last, so the final disable hits
    // unit 0 and later code finds it selected. With a single set, unit 0 is still selected from
    // the setup loop.
    if (sets > 1) {
        for (int k = 1; k < sets; ++k) {
            glClientActiveTextureARB(GL_TEXTURE0 + k);
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
        glClientActiveTextureARB(GL_TEXTURE0);
    }
    if (sets >= 1)
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);

    // Reached only after a draw was issued. The return value is 0 here as it is for an empty call,
    // so it cannot tell the two apart.
    ++drawCalls;
    triangles += int32_t(count / 3);
    return 0;
}

int GglRenderState::DrawPolygon3D(int, int n, const float* coords, const float* colors,
                                  const float* normals, int textureSets, const float** texCoords,
                                  unsigned short* indices, int indexCount,
                                  const Plane3<float>& plane)
{
    if (!coords)
        return 0;
    // Front faces wound clockwise turn the normals round, unless both sides are lit anyway.
    const float sign = frontClockwise && !twoSidedLighting ? -1.0f : 1.0f;
    // Without multitexture only set 0 is sent; the further sets are skipped silently.
    const bool multi = hasMultitexture && textureSets > 1;
    if (!texCoords)
        textureSets = 0;

    glBegin(GL_POLYGON);
    // With no vertex normals, the plane's normal is set once and holds for every vertex of the
    // polygon.
    if (!normals)
        glNormal3f(sign * plane.a, sign * plane.b, sign * plane.c);
    const int total = indexCount > 0 && indices ? indexCount : n;
    for (int j = 0; j < total; ++j) {
        // One index addresses all attributes: i = 5 reads coords from 15, colors from 15 and
        // texCoords from 10. Indices are used as given, so the caller must keep them inside every
        // array passed.
        const int i = indexCount > 0 && indices ? indices[j] : j;
        // The colour array has three floats per vertex; alpha comes from the material for all of
        // them.
        if (colors)
            glColor4f(colors[3 * i], colors[3 * i + 1], colors[3 * i + 2], materialAlpha);
        if (normals)
            glNormal3f(sign * normals[3 * i], sign * normals[3 * i + 1], sign * normals[3 * i + 2]);
        if (textureSets > 0) {
            if (texCoords[0])
                glTexCoord2fv(texCoords[0] + 2 * i);
            for (int s = 1; s < textureSets && multi; ++s)
                if (texCoords[s])
                    glMultiTexCoord2fvARB(GL_TEXTURE0 + s, texCoords[s] + 2 * i);
        }
        // glVertex emits the vertex with the current colour, normal and texture coordinates, so it
        // must come after them.
        glVertex3fv(coords + 3 * i);
    }
    glEnd();
    return 0;
}

// ---- Outlines and quads ----

int GglRenderState::RenderCubeEdges(const Point3<float>& a, const Point3<float>& b)
{
    return RenderCubeEdges(a.x, a.y, a.z, b.x, b.y, b.z);
}

int GglRenderState::RenderCubeEdges(double ax, double ay, double az, double bx, double by,
                                    double bz)
{
    Unlit([&]() {
        glBegin(GL_LINES);
        // These four edges run along z, one per x/y corner. The two loops below add four edges
        // each, which makes the twelve of the box.
        const double corners[4][2] = {{ax, ay}, {ax, by}, {bx, ay}, {bx, by}};
        for (const auto& c : corners) {
            glVertex3d(c[0], c[1], az);
            glVertex3d(c[0], c[1], bz);
        }
        glEnd();
        for (double z : {az, bz}) {
            glBegin(GL_LINE_LOOP);
            // Neighbouring corners differ in one coordinate only; another order would draw
            // diagonals.
            glVertex3d(ax, ay, z);
            glVertex3d(ax, by, z);
            glVertex3d(bx, by, z);
            glVertex3d(bx, ay, z);
            glEnd();
        }
    });
    return 1;
}

int GglRenderState::RenderQuadEdges(float x1, float y1, float z1, float x2, float y2, float z2,
                                    float x3, float y3, float z3, float x4, float y4, float z4)
{
    Unlit([&]() {
        // The loop closes itself, so the corners must be given in order round the outline.
        glBegin(GL_LINE_LOOP);
        glVertex3f(x1, y1, z1);
        glVertex3f(x2, y2, z2);
        glVertex3f(x3, y3, z3);
        glVertex3f(x4, y4, z4);
        glEnd();
    });
    return 1;
}

int GglRenderState::RenderQuad(float x0, float y0, float x1, float y1, float z, float s0, float t0,
                               float s1, float t1)
{
    Unlit([&]() {
        glBegin(GL_POLYGON);
        glTexCoord2f(s0, t0);
        glVertex3f(x0, y0, z);
        glTexCoord2f(s0, t1);
        glVertex3f(x0, y1, z);
        glTexCoord2f(s1, t1);
        glVertex3f(x1, y1, z);
        glTexCoord2f(s1, t0);
        glVertex3f(x1, y0, z);
        glEnd();
    });
    ++drawCalls;
    triangles += 2;
    return 1;
}

// Each vertex is nine floats: position at 0 to 2, texture coordinates at 3 and 4, colour with
// alpha at 5 to 8. A quad therefore takes 36 floats. Lighting stays as the caller set it, unlike
// in RenderQuad.
int GglRenderState::RenderQuadBatch(const float* vertices, int quadCount)
{
    if (!vertices || quadCount <= 0)
        return 0;
    glNormal3f(0, 0, 1);
    glBegin(GL_QUADS);
    for (int i = 0; i < quadCount * 4; ++i, vertices += 9) {
        glColor4f(vertices[5], vertices[6], vertices[7], vertices[8]);
        glTexCoord2f(vertices[3], vertices[4]);
        glVertex3f(vertices[0], vertices[1], vertices[2]);
    }
    glEnd();
    ++drawCalls;
    triangles += 2 * quadCount;
    return 1;
}

// ---- Occlusion queries ----
// The NV query is used where the driver has it, else the ARB / GL 1.5 query (what Mesa offers),
// else the HP occlusion test, which only tells visible or not.

namespace {

// Entry points of one family, kept together so that a query is made, run, read and deleted through
// the same set.
struct QueryCalls {
    PFNGLGENQUERIESPROC gen;
    PFNGLDELETEQUERIESPROC del;
    PFNGLBEGINQUERYPROC begin;
    PFNGLENDQUERYPROC end;
    PFNGLGETQUERYOBJECTUIVPROC result;
};

// The core functions are taken only if all five are present; otherwise all five come from the ARB
// extension, and these may be null.
QueryCalls ArbQueries(const GglRenderState& s)
{
    if (s.glGenQueries && s.glBeginQuery && s.glEndQuery && s.glGetQueryObjectuiv &&
        s.glDeleteQueries)
        return {s.glGenQueries, s.glDeleteQueries, s.glBeginQuery, s.glEndQuery,
                s.glGetQueryObjectuiv};
    return {s.glGenQueriesARB, s.glDeleteQueriesARB, s.glBeginQueryARB, s.glEndQueryARB,
            s.glGetQueryObjectuivARB};
}

}  // namespace

// Clearing the id makes a second call harmless and lets the next BeginOcclusionQuery generate a
// new one.
void GglRenderState::DeleteOcclusionQuery()
{
    if (!occlusionQuery)
        return;
    if (hasOcclusionQueryNV && glDeleteOcclusionQueriesNV)
        glDeleteOcclusionQueriesNV(1, &occlusionQuery);
    else if (QueryCalls q = ArbQueries(*this); q.del)
        q.del(1, &occlusionQuery);
    occlusionQuery = 0;
}

int GglRenderState::BeginOcclusionQuery(bool maskWrites)
{
    // Begin and End test the query kinds in the same order, NV, ARB, then HP, and must go on
    // agreeing, or one kind would be started and another ended.
    if (!hasOcclusionQueryNV && !hasOcclusionQueryARB && !hasOcclusionTestHP)
        return 0;
    // Lets test geometry be counted without showing in the colour or depth buffer. The old values
    // are saved before being overwritten, so EndOcclusionQuery should be given restoreWrites only
    // after a Begin with maskWrites.
    if (maskWrites) {
        savedDepthWrite = depthWrite;
        savedColorWriteMask = colorWriteMask;
        depthWrite = false;
        SetZWrite();
        SetColorWriteMask(0u);
    }
    if (hasOcclusionQueryNV) {
        // The id is created on first use and then reused, so only one query can be pending at a
        // time.
        if (!occlusionQuery)
            glGenOcclusionQueriesNV(1, &occlusionQuery);
        glBeginOcclusionQueryNV(occlusionQuery);
    } else if (hasOcclusionQueryARB) {
        QueryCalls q = ArbQueries(*this);
        if (!occlusionQuery)
            q.gen(1, &occlusionQuery);
        q.begin(GL_SAMPLES_PASSED, occlusionQuery);
    } else {
        Enable(GL_OCCLUSION_TEST_HP, true);
    }
    ++occlusionQueries;
    return 1;
}

int GglRenderState::EndOcclusionQuery(unsigned long& pixels, bool restoreWrites)
{
    // Without any query support the object counts as visible: the result is 1 and pixels is left
    // unwritten.
    if (!hasOcclusionQueryNV && !hasOcclusionQueryARB && !hasOcclusionTestHP)
        return 1;
    if (hasOcclusionQueryNV)
        glEndOcclusionQueryNV();
    else if (hasOcclusionQueryARB)
        ArbQueries(*this).end(GL_SAMPLES_PASSED);
    else
        Enable(GL_OCCLUSION_TEST_HP, false);

    // Writes come back before the result is read. The depth state is sent only if it changed, the
    // colour mask in every case.
    if (restoreWrites) {
        if (depthWrite != savedDepthWrite) {
            depthWrite = savedDepthWrite;
            SetZWrite();
        }
        SetColorWriteMask(savedColorWriteMask);
    }

    unsigned long visible = 0;
    if (hasOcclusionQueryNV || hasOcclusionQueryARB) {
        GLuint count = 0;  // reading the result waits for it
        if (hasOcclusionQueryNV)
            glGetOcclusionQueryuivNV(occlusionQuery, GL_PIXEL_COUNT_NV, &count);
        else
            ArbQueries(*this).result(occlusionQuery, GL_QUERY_RESULT, &count);
        visible = count;
    } else {
        GLboolean result = GL_FALSE;
        glGetBooleanv(GL_OCCLUSION_TEST_RESULT_HP, &result);
        // The HP test yields no count, so visible is reported as a very large number that must not
        // be taken for a measured one.
        visible = result ? 2147483647ul : 0ul;
    }
    pixels = visible;
    if (visible)
        return 1;
    // Counts queries that found nothing visible; together with occlusionQueries it gives the share
    // of hidden objects.
    ++occlusionQueriesHidden;
    return 0;
}
