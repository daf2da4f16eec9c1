#include "render/GNode.h"

#include "base/AStream.h"
// The two traversals above this layer are named for their own members: the writer's stream and
// the path walk a ray selection is. Both headers build on this layer only.
#include "geometry/GRaySelectTraversal.h"
#include "io/GioTraversal.h"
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

// Objects that are not scene nodes write themselves with io.
int GNode::Do(GioTraversal& t)
{
    AStream* stream = t.getStream();
    return stream ? io(*stream) : GDO_NOTHING;
}

int GNode::Do(GPovIoTraversal&)
{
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
