#pragma once
// SnAppearance: the Appearance node. It groups the nodes that say how a Shape's geometry looks
// (material, texture, texture transform, line and fill properties, shaders). A Shape makes it
// the traversal's current appearance; the first geometry drawn under it applies it. The kinds of
// the nodes in material, texture and textureTransform are checked together once after each change,
// when the appearance is applied, before any of them is used: a wrong node is reported and
// removed.

#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnNodeMetadata.h"
#include "scenegraph/SnSFNode.h"

class GglRenderState;
class GPathElement;
class SnMaterial;
class SnTexture;

class SnAppearance : public SnAppearanceNode {
    SN_NODE_DECLARE(SnAppearance);

public:
    SnAppearance();

    using SnAppearanceNode::Do;
    // Becomes current, then visits the nodes of its fields; answers the last shader's answer.
    int Do(GTraversal& t) override;
    int Do(GPathTraversal& t) override;
    // Only becomes the current appearance; answers 1.
    int Do(GglRenderTraversal& t) override;
    // Checks the node kinds while a check is pending, loads the material into the render state
    // (none: unlit white) and marks the appearance applied. Answers 0, or -1 after a node of the
    // wrong kind was reported and removed.
    int Apply(GglRenderTraversal& t) override;
    // The Text variant: applies the appearance with the given font texture (none: texturing off)
    // instead of the texture field, whatever the texturing switch; the material is always loaded
    // and no shader is applied. Answers 0, or -1 after a node of the wrong kind.
    int Apply(GglRenderTraversal& t, SnTexture* fontTexture);

    // A Material, texture, texture transform or LineProperties takes its field (notified); a
    // shader node joins shaders once. Each answers 1 and asks for a new kind check. Metadata goes
    // to metadata; anything else is refused with 0.
    int addChild(SnNode* child) override;
    // Marks the empty single-node fields as holding their default; answers 0.
    int checkForDefaultValues(int flags) override;
    int OnFieldChanged(SnField* field) override;
    int OnChanged() override;
    int OnChildChanged(SnNode* child) override;

    bool isTypeCheckPending() const { return typeCheckPending; }

    SnSFNode material;
    SnSFNode texture;
    SnSFNode textureTransform;
    SnSFNode fillProperties;
    SnSFNode lineProperties;
    SnMFNode shaders;

private:
    // Empties field and reports message when node is not of class className; answers whether
    // node was of that class.
    bool checkKind(SnSFNode& field, SnNode* node, const char* className, const char* message);
    // Visits the single-node fields and the shaders in order; the path element, when given,
    // names the field being visited.
    int visitFields(GTraversal& t, GPathElement* here);
    // The steps of both Apply forms; forText selects the Text variant with texture x.
    int applyWith(GglRenderTraversal& t, SnNode* x, bool forText);
    // Applies the first shader of shaders that can be used; when none is in use, drawing stays
    // fixed-function with the material as loaded. Answers the shader's answer, 0 without one.
    int applyShaders(GglRenderTraversal& t, GglRenderState* rs);
    // Makes m (or none) the current material and loads it; flags holds its alpha status.
    void applyMaterial(GglRenderTraversal& t, GglRenderState& rs, SnMaterial* m, int flags);

protected:
    // While a check is pending: empties each of material, texture and textureTransform that
    // holds a node of the wrong kind, reporting each; answers false when one did.
    bool checkFieldKinds(GglRenderTraversal& t);

    // Set at construction, by addChild and by any change; cleared by an Apply that runs to its
    // end. Appearances derived from this one check their own fields while it is set.
    bool typeCheckPending = true;
};
