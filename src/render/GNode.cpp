#include "render/GNode.h"

#include "base/AStream.h"
#include "render/GPathTraversal.h"

RT_IMPLEMENT_ABSTRACT_TYPE(GNode, RTRoot)

int GNode::Do(GTraversal&)
{
    return -1;
}

int GNode::Do(GPathTraversal& t)
{
    return Do(static_cast<GTraversal&>(t));
}

int GNode::io(AStream& stream)
{
    if (stream.getDirection() == AStream::writing) {
        stream.Sep('(');
        stream.w("Gnode");
        stream.Sep(')');
    } else {
        stream.Error("GNode::Can't read unknow object type");
    }
    return stream.getStatus();
}
