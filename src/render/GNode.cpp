#include "render/GNode.h"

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
