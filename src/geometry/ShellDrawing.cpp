/*
 * Sends shell corners to OpenGL immediate mode: a CornerSender reads the arrays its public fields
 * point at, and a Blocks object supplies the glBegin and glEnd around the corners. Send sets the
 * attributes first and the position last, because glVertex emits the vertex with whatever is
 * current at that moment.
 */
#include "geometry/ShellDrawing.h"

#include "render/GglRenderState.h"

namespace ShellDrawing {

CornerSender::CornerSender(GglRenderState& state) : gl(state), alpha(state.materialAlpha) { }

CornerSender::~CornerSender()
{
    if (colors || rgba || faceColours)
        gl.glColor4fv(gl.currentColor.data());
}

namespace {

template <class A> auto const* At(A const* array, int i)
{
    return array && i >= 0 && i < array->getLength() ? &(*array)[i] : nullptr;
}

}  // namespace

void CornerSender::Send(GVertexI const& c) const
{
    // An index outside colors sends no colour and does not fall through to rgba, so the colour
    // sent before stays current.
    if (auto const* rgb = At(colors, c.color))
        gl.glColor4f(rgb->x, rgb->y, rgb->z, alpha);
    else if (auto const* four = colors ? nullptr : At(rgba, c.color))
        gl.glColor4f(four->x, four->y, four->z, four->w);
    for (int u = 0; u < unitCount; ++u) {
        Unit const& unit = units[u];
        if (auto const* t = At(unit.coords, unit.byVertex ? c.vertex : c.texCoord)) {
            if (u == 0)
                gl.glTexCoord3fv(&t->x);
            else if (gl.glMultiTexCoord3fvARB)
                gl.glMultiTexCoord3fvARB(GL_TEXTURE0 + u, &t->x);
        }
    }
    if (auto const* n = At(normals, c.normal)) {
        if (negate)
            gl.glNormal3f(-n->x, -n->y, -n->z);
        else
            gl.glNormal3fv(&n->x);
    } else if (!normals && packedNormals && c.normal >= 0 &&
               c.normal < packedNormals->getLength()) {
        Point3<float> const n = (*packedNormals)[c.normal];
        if (negate)
            gl.glNormal3f(-n.x, -n.y, -n.z);
        else
            gl.glNormal3fv(&n.x);
    } else if (!normals && !packedNormals && flatNormal && c.normal >= 0 && c.normal < flatCount) {
        Point3<float> const& n = *flatNormal;
        if (negate)
            gl.glNormal3f(-n.x, -n.y, -n.z);
        else
            gl.glNormal3fv(&n.x);
    }
    if (auto const* p = At(positions, c.vertex))
        gl.glVertex3fv(&p->x);
}

void CornerSender::FaceNormal(Point3<float> const& n) const
{
    if (negate)
        gl.glNormal3f(-n.x, -n.y, -n.z);
    else
        gl.glNormal3fv(&n.x);
}

void CornerSender::FaceColor(Point3<float> const& c) const
{
    // Recorded so that the destructor restores the colour even when neither colour array is set.
    faceColours = true;
    gl.glColor4f(c.x, c.y, c.z, alpha);
}

Blocks::Blocks(GglRenderState& state, unsigned m) : gl(state), mode(m)
{
    gl.glBegin(mode);
}

Blocks::~Blocks()
{
    gl.glEnd();
}

void Blocks::Item()
{
    // Incremented before the test, so item 1 cuts nothing and item 256 does. Exactly 256 items
    // leave an empty second block, which the destructor closes.
    if (++count % BlockSize == 0) {
        gl.glEnd();
        gl.glBegin(mode);
    }
}

}  // namespace ShellDrawing
