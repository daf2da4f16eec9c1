#pragma once
// The roles in which the render library drives node classes that live in libraries above it
// (appearances, lights, geometry, scene roots). A node class takes a role by deriving from it;
// render code finds the role of a node it holds with RoleOf, so it never names the class.

#include <cstdint>
#include <vector>

#include "base/GString.h"
#include "render/GNode.h"

class GCamera;
class GglRenderState;
class GglRenderTraversal;
class GRenderState;
class Matrix;
struct GFaceRecord;

// The role a node takes, or null.
template <class Role> Role* RoleOf(GNode* node)
{
    return dynamic_cast<Role*>(node);
}

// An appearance: applied once to a walk before the geometry it covers is drawn.
class GAppearanceRole {
public:
    virtual int Apply(GglRenderTraversal& t) = 0;

protected:
    ~GAppearanceRole() = default;
};

// A light: programs one numbered light slot of the render state, placed by the model matrix.
class GLightRole {
public:
    virtual int Apply(GRenderState* rs, int slot, GCamera* camera, const Matrix& model) = 0;

protected:
    ~GLightRole() = default;
};

// Geometry whose faces a face tree sorts when it is drawn transparent.
class GFaceRole {
public:
    // False for geometry that never joins a face tree (particle systems).
    virtual bool JoinsFaceTrees() const = 0;
    virtual bool isSolid() const = 0;
    virtual bool getModeCCW() const = 0;
    virtual int32_t getTransparentQuality() const = 0;
    // True when the vertex data change while the geometry is drawn (generated texture
    // coordinates), so that no drawing of it can be reused.
    virtual bool RewrittenWhileDrawn() const = 0;
    // True while there are faces to take (a shell is built).
    virtual bool HasFaces() const = 0;
    // Fills record with the position and normal of every vertex (twice, normals reversed the
    // second time, when twoSided) and triangles with the corners of every triangle.
    virtual void MakeFaces(GglRenderState* rs, bool twoSided, GFaceRecord& record,
                           std::vector<uint32_t>& triangles) = 0;

protected:
    ~GFaceRole() = default;
};

// A node that sets the URLs relative URLs met inside it resolve against (a scene root, the file
// of an EXTERNPROTO).
class GUrlScopeRole {
public:
    // The URL of the world walked, or null.
    virtual const char* WalkUrl() { return nullptr; }
    // The home URL, kept in keep when it is made on the fly; null for none.
    virtual const char* WalkHomeUrl(GString& keep) = 0;

protected:
    ~GUrlScopeRole() = default;
};
