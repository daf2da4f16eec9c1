#pragma once
// The roles in which the render library drives node classes that live in libraries above it
// (appearances, lights, geometry, scene roots). A node class takes a role by deriving from it;
// render code finds the role of a node it holds with RoleOf, so it never names the class.

#include <cstdint>
#include <vector>

#include "base/GString.h"
#include "render/GNode.h"

namespace Poco {
class Timestamp;
}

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

// A material: classifies its alpha and loads itself as the current material of a walk.
class GMaterialRole {
public:
    // The material flags that drawing builds and keeps for the current material.
    enum MaterialFlags : int {
        unlit = 0x1,
        transparent = 0x2,
        whiteDiffuse = 0x4,  // a colour texture replaces the diffuse colour
        invisible = 0x8,     // transparency of 0.999 or more
        lineStyleToApply = 0x10,
        givenColor = 0x20,  // drawn unlit in the material's colour (lines and points)
    };

    // Adds transparent (and invisible) to flags when the material is see-through.
    virtual void AddAlphaFlags(int& flags) const = 0;
    // Loads the material into t's render state, flags holding its alpha flags; answers flags
    // with what loading added (unlit for an emissive-only material).
    virtual int LoadForWalk(GglRenderTraversal& t, int flags) = 0;

protected:
    ~GMaterialRole() = default;
};

// A texture: binds itself as the texture of a walk's appearance.
class GTextureRole {
public:
    // Answer bits of a texture's Apply, combined with the material by the appearance.
    enum ApplyBits : int {
        applyBound = 0x1,
        applyBlended = 0x2,
        applyAlphaTested = 0x4,
        applyGrey = 0x8,
        applyDefinedNow = 0x20,
        applyOwnStages = 0x40,
        applyMatrix = 0x80,
        applyRenderTarget = 0x100,
    };

    // Binds the texture as t's texture, defining it first when needed; answers the flags.
    virtual int BindAsWalkTexture(GglRenderTraversal& t) = 0;
    // Switches texturing off on the current stage as for a shape without texture.
    static void DisableTexturing(GglRenderTraversal& t);

protected:
    ~GTextureRole() = default;
};

// A texture transform: loads its matrix as the render state's texture matrix.
class GTextureTransformRole {
public:
    // Answers 1 (0 without a matrix).
    virtual int Apply(GglRenderTraversal& t) = 0;

protected:
    ~GTextureTransformRole() = default;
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
    // Requests made inside an Inline are not served from copies older than its children: the
    // Inline writes that time to stamp, other scopes leave it alone.
    virtual void WalkRefreshTime(Poco::Timestamp&) { }

protected:
    ~GUrlScopeRole() = default;
};
