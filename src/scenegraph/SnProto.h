#pragma once
// SnProto: a PROTO declaration: a node type declared inside a file.
//
// It holds the type's name, its interface (a field table of its own with the declared kinds,
// types and defaults), the body nodes and the ROUTE statements of the body. Body fields are tied
// to the interface by IS links, connection objects made here; every node that carries one is
// marked copy-per-instance (node flag 8), and once the body is read that flag is propagated so
// that each instance copies only the nodes with per-instance state and shares the rest. Each use
// of the type becomes an SnProtoInstance.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "base/GName.h"
#include "base/Ref.h"
#include "scenegraph/SnFieldData.h"
#include "scenegraph/SnFieldList.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnNode.h"

class GTraversal;
class SnParser;
class SnProtoInstance;
class ISceneScope;
class SnTextParser;

class SnProto : public SnNode {
    RT_DECLARE_TYPE(SnProto);

public:
    // The class table is empty: the declaration answers its interface instead.
    static SnFieldData* fieldData;
    static bool firstInstance;
    static void termClass();

    SnProto();
    ~SnProto() override;

    // Reads a PROTO statement after its keyword; answers the declaration or null.
    static SnProto* read(SnTextParser* parser);

    // Name.
    void setClassName(const GName& name) { className = name; }
    const GName& getClassName() const { return className; }
    const char* GetType() const override;

    // The interface stands for the field table; a declaration holds no values.
    SnFieldData* getFieldData() const override;
    SnField* getField(int index) const override;
    SnFieldData& getInterface() { return interfaceData; }
    // The interface's fields as an instance starts from them, prepared again only when the
    // interface has grown (entries are only ever added, each with its type); null when they
    // cannot be made together (see SnFieldList::Image).
    const SnFieldList::Image* instanceImage() const
    {
        if (imageFieldCount.load(std::memory_order_acquire) == interfaceData.getNumFields())
            return image.load(std::memory_order_relaxed);
        return prepareImage();
    }

    // Body and body routes.
    SnMFNode& getBody() { return body; }
    SnMFNode& getRoutes() { return routes; }
    const SnMFNode& getNodesWithLoops() const { return nodesWithLoops; }
    int addRoute(SnNode* from, int fromIndex, SnNode* to, int toIndex);

    // The declaration that supplies the body (this one; an EXTERNPROTO answers the loaded one);
    // the traversal form may load first.
    virtual SnProto* getProto();
    virtual SnProto* getProto(GTraversal& t);
    virtual SnNode* getFirstNode();
    // A new instance of the type; the scene is not used.
    virtual SnNode* createInstance(ISceneScope* scene);

    // The scene writer: the declaration, once per writer.
    using SnNode::Do;
    int Do(ISceneWriter& writer) override;

    // The unload walk (which lets nodes release what they loaded) reaches the body through the
    // declaration: every body node is walked. Answers the last node's answer, 0 for no body.
    int Unload(GTraversal& walk);

    // Lets go of the PROTOs loaded from other files by this declaration and by those declared
    // in its body. Files whose EXTERNPROTOs name each other hold each other through them, so the
    // scene that drops its declarations cuts these links; a later use loads again.
    virtual void releaseLoaded();

    // Copying: the same class with the same name and interface, without body and routes.
    SnNode* newInstance() const override;
    bool flushNodeFields() override;

    // IS links between a body node's field and an interface entry (see the source for the rules
    // by kind). All answer 1, also after reporting an error, except readEventTranslation, which
    // answers 0 when a name cannot be read.
    int DoIs(SnParser* parser, SnNode* node, SnField* field, const GName& nodeField,
             const GName& interfaceField);
    int AddIs(SnParser* parser, SnNode* node, const GName& nodeField, const GName& interfaceField);
    int readEventTranslation(SnTextParser* parser, SnNode* node, const GName& eventName, int index);

    // A PROTO or EXTERNPROTO declared inside this body (at its top or inside a field value):
    // nothing else holds it, so the declaration keeps it for as long as its body lives.
    void keepNested(SnProto* declaration);

    // After the body is read: propagates the copy-per-instance flag through the body, then finds
    // the body nodes that lie on a reference loop.
    void markCopies();
    void findLoops();

private:
    bool typesMatch(SnParser* parser, const SnFieldEntry* nodeEntry, const GName& nodeField,
                    const SnFieldEntry* interfaceEntry, const GName& interfaceField);
    void linkEvents(SnNode* node, int nodeIndex, int interfaceIndex, bool withFieldLink);
    void emptyLists();
    const SnFieldList::Image* prepareImage() const;

    SnMFNode body;
    GName className;
    SnFieldData interfaceData;
    SnMFNode routes;
    SnMFNode nodesWithLoops;
    std::vector<Ref<SnProto>> nested;
    // Images are kept until the declaration goes: an instance may be made from one while the
    // interface grows.
    mutable std::atomic<const SnFieldList::Image*> image {nullptr};
    mutable std::vector<std::unique_ptr<SnFieldList::Image>> images;
    mutable std::mutex imageLock;
    mutable std::atomic<int32_t> imageFieldCount {-1};  // the interface's length when prepared
};
