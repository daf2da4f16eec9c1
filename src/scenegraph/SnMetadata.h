#pragma once
// The X3D metadata nodes: named, typed data attached to other nodes through their "metadata"
// field, without effect on rendering. MetadataDouble, MetadataFloat, MetadataInteger and
// MetadataString carry a list of values; MetadataSet groups further metadata nodes. Metadata may
// describe metadata: each has a "metadata" field of its own.

#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnMFNumber.h"
#include "scenegraph/SnMFString.h"
#include "scenegraph/SnNode.h"
#include "scenegraph/SnSFNode.h"
#include "scenegraph/SnSFString.h"

class SnFieldRegistration;

class SnMetadataObject : public SnNode {
    SN_NODE_DECLARE_ABSTRACT(SnMetadataObject);

public:
    SnMetadataObject();
    // A metadata node goes into "metadata" (notified); any other node is refused with 0.
    int addChild(SnNode* child) override;

    SnSFNode metadata;
    SnSFString name;
    SnSFString reference;

protected:
    // Declares and adopts "metadata", "name", "reference" and, when given, "value".
    void registerFields(SnFieldRegistration& registration, SnField* value);
};

// One concrete metadata class per value list type.
#define SN_METADATA_CLASS(Class, ValueField)                                                       \
    class Class : public SnMetadataObject {                                                        \
        SN_NODE_DECLARE(Class);                                                                    \
                                                                                                   \
    public:                                                                                        \
        Class();                                                                                   \
        ValueField value;                                                                          \
    }

SN_METADATA_CLASS(SnMetadataDouble, SnMFDouble);
SN_METADATA_CLASS(SnMetadataFloat, SnMFFloat);
SN_METADATA_CLASS(SnMetadataInteger, SnMFInt32);
SN_METADATA_CLASS(SnMetadataString, SnMFString);

class SnMetadataSet : public SnMetadataObject {
    SN_NODE_DECLARE(SnMetadataSet);

public:
    SnMetadataSet();
    // Any node is appended to "value", which is notified.
    int addChild(SnNode* child) override;

    SnMFNode value;
};
