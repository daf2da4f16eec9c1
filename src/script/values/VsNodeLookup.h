#pragma once
// Node lookups and list builders shared by the SFNode object and the Browser methods: children
// by DEF name, by "id" field, by index and by a comma-separated path; the methods of a scene
// object; new MF fields made from a script value or a bounding box. Lookups never report.

#include "base/GString.h"
#include "base/math/BBox3.h"
#include "script/VsExpr.h"

class GName;
class SnMFNode;
class SnMFString;
class SnMFUrl;
class SnMFVec3f;
class SnNode;
class SnNameSpace;

// A debug id: the address as "%p".
GString NameOfPointer(const void* pointer);

// The first node of the list with that DEF name, or with an SFString "id" equal to id.
SnNode* getNodeByName(SnMFNode& list, const GName& name);
SnNode* getNodeById(SnMFNode& list, const char* id);
// One child of node's "children" by a path step: "#n" an SFInt32 id, digits an index, "@name" a
// DEF name, anything else an SFString id. Null when nothing matches.
SnNode* getSubNode(SnNode* node, const char* step);
// The node reached by the comma-separated steps of path; null when a step fails.
SnNode* getSubNodeById(SnNode* node, const char* path);

// getNode(name) and listAllNodes() of a scene object, over its DEF names (none: nothing found).
VsValue NameSpace_MethodEvaluate(SnNameSpace* names, const GName& name, VsExprList& args,
                                 VsContext* ctx);

// New lists from a script value (the caller owns them); a value of the wrong kind is reported
// and gives an empty list.
SnMFUrl* newMFUrl(const VsValue& value, VsContext* ctx);
SnMFString* newMFString(const VsValue& value, VsContext* ctx);
SnMFNode* newMFNode(const VsValue& value, VsContext* ctx);
// The box's minimum and maximum corners.
SnMFVec3f* newMFVec3f(const BBox3<float>& box, VsContext* ctx);
