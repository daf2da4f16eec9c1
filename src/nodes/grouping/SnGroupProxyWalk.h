#pragma once
// The walk that Collision and Selection nodes share in ray queries: under a path element for the
// group, its proxy when it holds a node (the element naming the proxy field), else its children.

class GPathTraversal;
class SnGroup;
class SnSFNode;

int TraverseProxyOrChildren(SnGroup& group, GPathTraversal& t, SnSFNode& proxy);
