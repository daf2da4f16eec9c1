#pragma once
// Which node types the node fields of the standard nodes take: a Shape's appearance and
// geometry, an Appearance's material, texture and textureTransform, a geometry's coord, color,
// normal and texCoord, a Text's fontStyle, and a group's children, which take every node but
// those that only belong in one of the other fields (a geometry, an Appearance, a Material...).
// One table serves both readers, the scripts and the prototype instances whose definition
// arrives late. A field it does not name takes any node, and so does a prototype instance whose
// type is not known yet.

#include <string>

#include "base/GName.h"

class SnField;
class SnMFNode;
class SnNode;
class SnTextParser;

// The node whose type stands for node: a prototype instance's first body node, at any depth;
// the node itself when it is no instance; null while an external definition has not arrived.
SnNode* SnNodeTypeOf(SnNode* node);

// Whether the field of holder named field takes node (none: true).
bool SnFieldTakesNode(const SnNode* holder, const GName& field, SnNode* node);
// The same for a field of holder found by the field itself.
bool SnFieldTakesNode(const SnNode* holder, const SnField* field, SnNode* node);

// An event's value for field index of holder without the nodes that field does not take: value
// itself when it holds none (or is no node value), null when its single node is refused, else
// kept, filled with the nodes taken. refused is the first node left out, or null.
SnField* SnTakenNodes(const SnNode* holder, int index, SnField* value, SnMFNode& kept,
                      const SnNode*& refused);

// The report of node refused by the field of holder named field, without a line end: the one
// text of both readers and the scripts.
std::string SnRefusedNodeText(const SnNode* holder, const GName& field, const SnNode* node);

// Reading in the classic encoding: whether field takes the node just read into it. A node it
// does not take is reported at the parser's line and loses a DEF name no other field uses, so
// the caller's releasing it leaves nothing bound to it.
bool SnReadNodeTaken(SnTextParser* parser, const SnField& field, SnNode* node);

// A field that reads the nodes it holds as a volume rather than draws them (a zone's or a
// Collision's proxy, an Inclusion's portals): groups inside it take a geometry as a child.
bool SnIsVolumeField(const GName& field);
bool SnIsVolumeField(const char* field);
// Marks the nodes read while it lives as inside such a field, when volume is true.
class SnVolumeFieldScope {
public:
    explicit SnVolumeFieldScope(bool volume);
    // The same for a field of its owner.
    explicit SnVolumeFieldScope(const SnField& field);
    ~SnVolumeFieldScope();
    SnVolumeFieldScope(const SnVolumeFieldScope&) = delete;
    SnVolumeFieldScope& operator=(const SnVolumeFieldScope&) = delete;

private:
    bool volume;
};
