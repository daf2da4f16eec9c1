#pragma once
// SnScript: the Script node, which carries a script program and the interface that a world
// declares for it.
//
// Its own fields url, directOutput and mustEvaluate open its field table; the interface
// declarations read for this node (classic text with the interface syntax, or X3D XML field
// elements) follow from index 3 on in a table of this node's own, and their field objects are
// kept in a list indexed like that table. Readers, writers and routes thus see the interface
// fields as fields of the node. Compiling and running the program is not part of this class yet.

#include "scenegraph/SnFieldData.h"
#include "scenegraph/SnFieldList.h"
#include "scenegraph/SnMFString.h"
#include "scenegraph/SnNode.h"
#include "scenegraph/SnSFBool.h"

class SnScript : public SnNode {
    RT_DECLARE_TYPE(SnScript);

public:
    // The class table holds the three own fields; each node copies them into its own table.
    static SnFieldData* fieldData;
    static bool firstInstance;
    static void termClass();

    // The interface declarations follow the own fields from this index on.
    enum { firstInterfaceField = 3 };

    SnScript();
    ~SnScript() override;

    // This node's own table, interface included.
    SnFieldData* getFieldData() const override;
    // 0 url, 1 directOutput, 2 mustEvaluate, 3 and above the interface field objects.
    SnField* getField(int index) const override;
    SnField* getField(const char* name) const override;

    // The node body after "{": field values and interface declarations mixed.
    bool readInstance(SnTextParser* parser) override;
    // Gives every interface declaration its field object: the value read for it, which the
    // declaration gives up, or a new field of its type.
    void instanceFields();

    // Copies: the interface declarations are copied, their values by copyFieldValues.
    SnNode* newInstance() const override;
    // directOutput makes the node and every node its node fields hold copies per instance.
    bool computeCopyOnInstance(SnCopyContext& context) override;

    SnMFStringWithFileLocation url;
    SnSFBool directOutput;
    SnSFBool mustEvaluate;

    // What the program may do outside the world: 3 (full) until the player judges the origin
    // of a code file.
    int32_t permissionLevel = 3;

private:
    SnField* adopt(int index) const;

    SnFieldData instanceFieldData;
    // Interface declarations read after the last instanceFields (the XML reader adds them one
    // by one) are taken over on first use, also through a const lookup.
    mutable SnFieldList interfaceFields;
};
