#pragma once
// SnBindableNode: the base of the nodes of which at most one per kind is in force at a time
// (viewpoints, NavigationInfo, backgrounds, fog, Camera). The node side is the set_bind event
// and the isBound output; the player keeps the bound node and the binding stack of each kind
// and sets isBound when it binds or unbinds a node.

#include "scenegraph/SnNodeMetadata.h"
#include "scenegraph/SnSFBool.h"

class SnBindableNode : public SnChildNode {
    SN_NODE_DECLARE_ABSTRACT(SnBindableNode);

public:
    SnBindableNode();

    // The set_bind event (an SnSFBool). Each kind hands it to the player's bind operation of
    // the kind; the base does nothing.
    virtual void set_bind(SnField* value);

    // Whether the node is the bound one of its kind; written by the player only.
    SnSFBool isBound;

protected:
    // Declares the set_bind event, handled by set_bind.
    void addSetBind(SnFieldRegistration& registration);
    // isBound as an eventOut (the usual case) or, for the view volume, an exposed field.
    void addIsBound(SnFieldRegistration& registration, SnFieldType kind = SnFieldKindEventOut);
    // A change of any field but isBound of the bound node asks for a redraw.
    void redrawWhileBound(SnField* field);
};
