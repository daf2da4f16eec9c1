#pragma once
// SnProtoInstance: one use of a PROTO or EXTERNPROTO type in a scene.
//
// Its fields are the type's interface, each instance with field objects of its own. On its first
// traversal it expands: the body nodes marked copy-per-instance are copied, all others shared;
// IS links become value copies and routes between the instance's interface fields and the
// copies; the body's ROUTEs are made again between the copies. Afterwards it stands for its
// first expansion node: traversals and evaluation go through to the expansion.

#include <cstdint>
#include <memory>

#include "base/Ref.h"
#include "scenegraph/SnFieldList.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnNode.h"

class GPathTraversal;
class GTraversal;
class SnCopyContext;
class SnProto;
class SnRoute;
class SnSFNode;

class SnProtoInstance : public SnNode {
    RT_DECLARE_TYPE(SnProtoInstance);

public:
    // The class table is empty: the declaration's interface stands for it.
    static SnFieldData* fieldData;
    static bool firstInstance;
    static void termClass();

    SnProtoInstance();
    // place: where its interface fields are made (see instanceFields), if anywhere.
    explicit SnProtoInstance(SnProto* declaration, void* place = nullptr, size_t placeBytes = 0,
                             bool laterDefaults = false);
    // Its interface fields made at place from the declaration's prepared image (which gave the
    // size), defaults left for later only where the image leaves them.
    SnProtoInstance(SnProto* declaration, const SnFieldList::Image& image, void* place);
    ~SnProtoInstance() override;
    // A new instance of declaration, made with its interface fields in one allocation, from the
    // declaration's image where it has one, else with their defaults taken later (see
    // instanceFields).
    static SnProtoInstance* Make(SnProto* declaration);
    // From the node pool, behind a head that records the size taken: an instance made by Make
    // is larger than the class, and the pool takes storage back by its size.
    static void* operator new(size_t size);
    static void operator delete(void* place);

    // Interface fields (in place: SnFieldList::makeFields). laterDefaults: the declaration's
    // defaults are taken at the end of the instance's own read, or when a field is first asked
    // for, whichever comes first, so that a value read is not preceded by a copy.
    void instanceFields(void* place = nullptr, size_t placeBytes = 0, bool laterDefaults = false);
    bool readInstance(SnTextParser* parser) override;
    SnFieldData* getFieldData() const override;
    SnField* getField(int index) const override;
    SnField* getField(const char* name) const override;
    int getNumFields() const { return fields.getLength(); }
    // The instance field index for a field index of the PROTO being copied (they differ only
    // for an EXTERNPROTO whose loaded interface is ordered otherwise); -1 when unmapped.
    int MapProtoField(int index) const;

    const char* GetType() const override;
    SnProto* getProto(GTraversal&) const { return declaration; }
    SnProto* getDeclaration() const { return declaration; }

    // Expansion.
    int Instance(GTraversal& t);
    bool isExpanded() const { return expanded; }
    // The expansion's nodes; made on first asking, as most instances of a large world are never
    // expanded.
    SnMFNode& getNodes();
    Ref<SnNode> InstanceNode(SnCopyContext& context, SnNode* node);
    void Instance(SnCopyContext& context, SnMFNode* from, SnMFNode* to);
    void Instance(SnCopyContext& context, SnSFNode* from, SnSFNode* to);
    bool InstanceRoute(SnCopyContext& context, SnRoute* route);

    // Traversals go through to the expansion.
    using SnNode::Do;
    int Do(GTraversal& t) override;
    int Do(GPathTraversal& t) override;
    int Do(ISceneWriter& writer) override;  // written as an instance, not as its expansion
    SnNode* Eval(GTraversal& t) override;
    SnNode* Eval(bool self) override;
    // The unload walk: an expanded instance lets its expansion release what it loaded; one never
    // expanded is left so (unloading copies and registers nothing). Answers 0.
    int Unload(GTraversal& walk);

    bool computeCopyOnInstance(SnCopyContext& context) override;
    SnNode* newInstance() const override;
    bool flushNodeFields() override;

    // Assigns from's value to to without notification; refuses a value of another class, which
    // the typed assignments of the field classes cannot take.
    static bool assignSilently(SnField& to, const SnField& from);

    // Instances nested inside one another's expansion deeper than this are taken for a PROTO
    // that instantiates itself and are not expanded.
    static constexpr int maxNesting = 100;

private:
    bool buildFieldMap(SnProto* proto, GTraversal& t);
    // A definition that arrived late: whether the fields holding the instance take its type.
    // One that does not gives the instance up, with the report.
    bool takenByOwners(GTraversal& t);
    bool enter(GTraversal& t);
    void leave();
    int traverseExpansion(GTraversal& t);
    int expansionSize() const { return nodes ? nodes->getNum() : 0; }
    SnNode* expansionNode(int i) const { return nodes->get1(i); }

    // The defaults makeFields left for later, into the fields (see instanceFields).
    void settleDefaults() const;
    [[gnu::noinline]] SnField* settledField(int index) const;

    std::unique_ptr<SnMFNode> nodes;  // null until asked for
    Ref<SnProto> declaration;
    mutable SnFieldList fields;           // mutable: defaults are settled on first asking
    std::unique_ptr<int32_t[]> fieldMap;  // PROTO field index -> instance field index
    int32_t fieldMapSize = 0;
    bool expanded = false;
    bool active = false;  // a traversal or evaluation is inside this instance
    bool loopReported = false;
    mutable bool defaultsPending = false;
    bool fromImage = false;  // the fields were made from the declaration's image
};
