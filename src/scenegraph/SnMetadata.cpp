/*
 * Registers the metadata node types and declares their fields. The constructors of the base and of
 * each concrete class all go through registerFields, the concrete ones adding their own value
 * field. addChild decides where a child node goes: into the single metadata field, or for a set
 * into its list.
 */
#include "scenegraph/SnMetadata.h"

#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT_ABSTRACT(SnMetadataObject, SnNode)
SN_NODE_IMPLEMENT(SnMetadataDouble, SnMetadataObject)
SN_NODE_IMPLEMENT(SnMetadataFloat, SnMetadataObject)
SN_NODE_IMPLEMENT(SnMetadataInteger, SnMetadataObject)
SN_NODE_IMPLEMENT(SnMetadataString, SnMetadataObject)
SN_NODE_IMPLEMENT(SnMetadataSet, SnMetadataObject)

SnMetadataObject::SnMetadataObject()
{
    SnFieldRegistration registration(this, fieldData, &termClass, firstInstance);
    // The value member of a concrete class is not constructed yet while this base constructor
    // runs, so only the three shared fields are declared here.
    registerFields(registration, nullptr);
}

void SnMetadataObject::registerFields(SnFieldRegistration& registration, SnField* value)
{
    registration.field("metadata", metadata, SnFieldKindExposedField);
    registration.field("name", name, SnFieldKindExposedField);
    registration.field("reference", reference, SnFieldKindExposedField);
    if (value)
        registration.field("value", *value, SnFieldKindExposedField);
}

int SnMetadataObject::addChild(SnNode* child)
{
    if (!child || !child->IsA(SnMetadataObject::info))
        return 0;
    // The field holds one node, so a second metadata child replaces the first.
    metadata.set(child, true);
    return 1;
}

#define SN_METADATA_CONSTRUCTOR(Class)                                                             \
    Class::Class()                                                                                 \
    {                                                                                              \
        SnFieldRegistration registration(this, fieldData, &termClass, firstInstance);              \
        registerFields(registration, &value);                                                      \
    }

SN_METADATA_CONSTRUCTOR(SnMetadataDouble)
SN_METADATA_CONSTRUCTOR(SnMetadataFloat)
SN_METADATA_CONSTRUCTOR(SnMetadataInteger)
SN_METADATA_CONSTRUCTOR(SnMetadataString)
SN_METADATA_CONSTRUCTOR(SnMetadataSet)

int SnMetadataSet::addChild(SnNode* child)
{
    // Children of a set become its members, so its own metadata field is not filled through
    // addChild.
    value.append(child);
    value.setDefault(false);
    value.OnChanged();
    return 1;
}
