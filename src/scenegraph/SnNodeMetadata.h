#pragma once
// The abstract node bases of the X3D node types. SnNodeMetadata gives every node below it the
// "metadata" field; SnChildNode, SnInfoNode, SnAttribute and SnAppearanceNode group the child,
// information, attribute and appearance nodes so that a node's kind can be tested with IsA.
// None is made by a factory. A concrete class builds its own complete table, "metadata"
// included (addMetadataField).

#include "render/GNodeRoles.h"
#include "scenegraph/SnFieldRegistration.h"
#include "scenegraph/SnNode.h"
#include "scenegraph/SnSFNode.h"

class GglRenderTraversal;

class SnNodeMetadata : public SnNode {
    SN_NODE_DECLARE_ABSTRACT(SnNodeMetadata);

public:
    SnNodeMetadata();
    // A metadata node goes into "metadata" (notified) and answers 1; any other child 0.
    int addChild(SnNode* child) override;

    SnSFNode metadata;

protected:
    // Declares (first instance) and adopts the "metadata" field: exposed, X3D only, no default.
    // Inline, as every base of a node's class adopts it again.
    void addMetadataField(SnFieldRegistration& registration)
    {
        if (registration.declares())
            declareMetadataField(registration);
        metadata.setOwner(this);
        clearFlags(interfaceFixed);
    }

private:
    void declareMetadataField(SnFieldRegistration& registration);
};

class SnChildNode : public SnNodeMetadata {
    SN_NODE_DECLARE_ABSTRACT(SnChildNode);

public:
    SnChildNode();
};

class SnInfoNode : public SnChildNode {
    SN_NODE_DECLARE_ABSTRACT(SnInfoNode);

public:
    SnInfoNode();
};

class SnAttribute : public SnNodeMetadata {
    SN_NODE_DECLARE_ABSTRACT(SnAttribute);

public:
    SnAttribute();
    int OnChanged() override;  // asks for a redraw before the owners hear of it
};

class SnAppearanceNode : public SnNodeMetadata, public GAppearanceRole {
    SN_NODE_DECLARE_ABSTRACT(SnAppearanceNode);

public:
    SnAppearanceNode();

    using SnNodeMetadata::Do;
    // Each becomes the traversal's current appearance; shapes apply it.
    int Do(GTraversal& t) override;
    int Do(GglRenderTraversal& t) override;
    int Do(GPathTraversal& t) override;
    int Apply(GglRenderTraversal& t) override = 0;

private:
    void makeCurrent(GTraversal& t);
};
