#pragma once
// The type names of the follower nodes: prototype instancing and the scene writer tell them
// apart by name, whether or not the follower classes are built.

class GName;

// Whether the type name is one of the eight damper node types.
bool IsDamperNode(const GName& typeName);
// Whether the type name is a follower's; kind (may be null) becomes 1 for a damper, else 0. No
// chaser node exists, so kind 2 is never answered.
bool IsFollowerNode(const GName& typeName, int* kind);
