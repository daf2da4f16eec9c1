#include "render/GNode.h"

#include "render/GBBoxTraversal.h"
#include "render/GPathTraversal.h"
#include "render/GglRenderTraversal.h"

RT_IMPLEMENT_ABSTRACT_TYPE(GNode, RTRoot)

int GNode::Do(GTraversal&) { return -1; }
int GNode::Do(GBBoxTraversal& t) { return Do(static_cast<GTraversal&>(t)); }
int GNode::Do(GglRenderTraversal& t) { return Do(static_cast<GTraversal&>(t)); }
int GNode::Do(GPathTraversal& t) { return Do(static_cast<GTraversal&>(t)); }
