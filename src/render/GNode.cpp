#include "render/GNode.h"

#include "base/AStream.h"
#include "io/GioTraversal.h"
#include "render/GBBoxTraversal.h"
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
int GNode::Do(GioTraversal& t)
{
    return t.getStream() ? io(*t.getStream()) : GDO_NOTHING;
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
