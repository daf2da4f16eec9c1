#pragma once
// SnImport and SnExport: the records of IMPORT and EXPORT statements in a scene's lists. To the
// reader's name space they stand for the node they name: their field table and their fields are
// that node's.

#include "base/GName.h"
#include "base/Ref.h"
#include "scenegraph/SnNode.h"
#include "scenegraph/SnSFNode.h"

// Shared by both records: the named node, through which fields are reached.
class SnNodeReference : public SnNode {
    RT_DECLARE_ABSTRACT_TYPE(SnNodeReference);

public:
    SnFieldData* getFieldData() const override;  // the node's table, or null without a node
    SnField* getField(const char* name) const override;
    SnField* getField(int index) const override;

    SnSFNode node;
};

class SnImport : public SnNodeReference {
    RT_DECLARE_TYPE(SnImport);

public:
    static SnFieldData* fieldData;
    static bool firstInstance;
    static void termClass();

    SnImport();
    ~SnImport() override;

    GName inlineName;
    GName exportedName;
    GName localName;
    // The Inline node that the inline name denotes.
    void setInline(SnNode* node);
    SnNode* getInline() const { return inlineNode; }

private:
    Ref<SnNode> inlineNode;
};

class SnExport : public SnNodeReference {
    RT_DECLARE_TYPE(SnExport);

public:
    static SnFieldData* fieldData;
    static bool firstInstance;
    static void termClass();

    SnExport();

    GName localName;
    GName exportedName;
};
