/*
 * Builds the field tables of the abstract node bases and gives them their shared behaviour.
 * Construction runs from SnNodeMetadata down, and each constructor opens a registration on its own
 * class's table, so "metadata" is entered once per class but bound to its owner once per object.
 * At traversal an appearance node only records itself in the traversal, which carries it on to the
 * shapes that follow.
 */
#include "scenegraph/SnNodeMetadata.h"

#include "render/GPathElement.h"
#include "render/GPathTraversal.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldData.h"
#include "scenegraph/SnFieldEntry.h"
#include "scenegraph/SnFieldRegistration.h"
#include "scenegraph/SnMetadata.h"

SN_NODE_IMPLEMENT_ABSTRACT(SnNodeMetadata, SnNode)
SN_NODE_IMPLEMENT_ABSTRACT(SnChildNode, SnNodeMetadata)
SN_NODE_IMPLEMENT_ABSTRACT(SnInfoNode, SnChildNode)
SN_NODE_IMPLEMENT_ABSTRACT(SnAttribute, SnNodeMetadata)
SN_NODE_IMPLEMENT_ABSTRACT(SnAppearanceNode, SnNodeMetadata)

void SnNodeMetadata::declareMetadataField(SnFieldRegistration& registration)
{
    registration.data()->addField(this, "metadata", &metadata, SnFieldKindExposedField, nullptr,
                                  SnFieldEntry::x3dOnly);
}

// Each base builds a table of its own, holding "metadata" alone. The base's construction has
// adopted the field: only a construction that declares names it again, for this class's table.
#define SN_NODE_BASE_CONSTRUCTOR(Class, Base)                                                      \
    Class::Class()                                                                                 \
    {                                                                                              \
        SnFieldRegistration registration(this, fieldData, &termClass, firstInstance);              \
        if (registration.declares())                                                               \
            addMetadataField(registration);                                                        \
    }

SnNodeMetadata::SnNodeMetadata()
{
    // Called without testing declares(), unlike in the bases below: the field's owner and the
    // interfaceFixed flag belong to the object, so every instance has to pass here.
    SnFieldRegistration registration(this, fieldData, &termClass, firstInstance);
    addMetadataField(registration);
}

SN_NODE_BASE_CONSTRUCTOR(SnChildNode, SnNodeMetadata)
SN_NODE_BASE_CONSTRUCTOR(SnInfoNode, SnChildNode)
SN_NODE_BASE_CONSTRUCTOR(SnAttribute, SnNodeMetadata)
SN_NODE_BASE_CONSTRUCTOR(SnAppearanceNode, SnNodeMetadata)

int SnNodeMetadata::addChild(SnNode* child)
{
    // The null test comes first because IsA is called through the pointer; a null child is left to
    // SnNode::addChild like any other non-metadata child.
    if (!child || !child->IsA(SnMetadataObject::info))
        return SnNode::addChild(child);
    metadata.set(child, true);
    return 1;
}

int SnAttribute::OnChanged()
{
    setRedraw();
    return SnNode::OnChanged();
}

void SnAppearanceNode::makeCurrent(GTraversal& t)
{
    // The applied mark is cleared only on a change. Visiting A, A, B from another appearance
    // clears it at the first A and at B, while the second A leaves it as the shapes set it.
    if (t.currentAppearance != this) {
        t.currentAppearance = this;
        t.appearanceApplied = false;
    }
}

int SnAppearanceNode::Do(GTraversal& t)
{
    makeCurrent(t);
    return 0;
}

int SnAppearanceNode::Do(GglRenderTraversal& t)
{
    makeCurrent(t);
    return 0;
}

int SnAppearanceNode::Do(GPathTraversal& t)
{
    // The path element lives on this stack frame, so the traversal's path must be put back to the
    // previous element before returning, or it would point at a dead object.
    GPathElement here(this, t.currentPath);
    t.currentPath = &here;
    makeCurrent(t);
    t.currentPath = here.next;
    return 0;
}
