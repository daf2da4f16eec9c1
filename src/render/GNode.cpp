/*
 * Supplies the default visits, which hand a node on to ever more general traversals until the
 * generic one answers that nothing was done. The calls are virtual, so overriding the generic Do
 * catches every visit that forwards to it.
 */
#include "render/GNode.h"

#include "base/AStream.h"
// The ray selection is a path walk: its header builds on this layer only.
#include "geometry/GRaySelectTraversal.h"
#include "render/GBBoxTraversal.h"
#include "render/GOptimizeTraversal.h"
#include "render/GPathTraversal.h"
#include "render/GglRenderTraversal.h"

RT_IMPLEMENT_ABSTRACT_TYPE(GNode, RTRoot)

int GNode::Do(GTraversal&)
{
    return GDO_NOTHING;
}
int GNode::Do(GBBoxTraversal& t)
{
    // The cast picks the generic overload; without it this function would call itself endlessly.
    return Do(static_cast<GTraversal&>(t));
}
int GNode::Do(GglRenderTraversal& t)
{
    return Do(static_cast<GTraversal&>(t));
}
int GNode::Do(GPathTraversal& t)
{
    return Do(static_cast<GTraversal&>(t));
}
int GNode::Do(GOptimizeTraversal& t)
{
    return Do(static_cast<GTraversal&>(t));
}
int GNode::Do(GRaySelectTraversal& t)
{
    return Do(static_cast<GPathTraversal&>(t));
}

int GNode::Do(GPovIoTraversal&)
{
    // Zero counts as handled, unlike GDO_NOTHING.
    return 0;
}

int GNode::io(AStream& stream)
{
    if (stream.getDirection() == AStream::writing) {
        stream.putc('(');
        stream.w("Gnode");
        stream.putc(')');
    } else {
        stream.Error("GNode::Can't read unknow object type");
    }
    return stream.getStatus();
}
