#pragma once
// SnNode: the base of every scene-graph node.
//
// What every node shares: a reference count, its DEF name, a word of flags, the nodes that hold
// it (its owners), the player it belongs to, a connection list for the routes that arrive at it
// and for prototype links, access to its fields through its class's field table, change
// propagation from its fields to the node and on to its owners, and copying for prototype
// instances. Nodes live in the node pool (SnNodePool).
//
// Every node class carries a type record, a field table built by its first instance under the
// node-registration lock and a termination function that frees the table: SN_NODE_DECLARE in the
// class body, SN_NODE_IMPLEMENT in its source file, and an SnFieldRegistration in each
// constructor that declares (first instance) and adopts (every instance) the member fields.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "base/GName.h"
#include "base/SnPList.h"
#include "render/GNode.h"
#include "scenegraph/SnConnectionBase.h"
#include "scenegraph/SnFieldData.h"
#include "scenegraph/SnKeyword.h"
#include "scenegraph/SnNodePool.h"

class GPathTraversal;
class Matrix;
class IBrowserContext;
class ISceneWriter;
class GTraversal;
class SnParser;
class ISceneScope;
class SnTextParser;
class SnCopyContext;
class SnField;
class SnFieldEntry;

class SnNode : public GNode {
    RT_DECLARE_ABSTRACT_TYPE(SnNode);

public:
    enum Flags : uint32_t {
        changedFlag = 0x1,
        registered = 0x2,        // filed by the scene information or the player, once
        interfaceFixed = 0x4,    // interface declarations read for a prototype are discarded
        copyOnInstance = 0x8,    // a prototype instance needs its own copy of the node
        childrenToCheck = 0x10,  // grouping nodes look at their children's lights again
        routesOut = 0x20,        // some field of the node is the source of a route
        routesIn = 0x40,         // a route arrives at the node
        bboxToCompute = 0x100,
        onReferenceLoop = 0x200,
        initAfterSetBrowser = 0x1000,
        initAfterSetValues = 0x2000
    };

    SnNode();
    ~SnNode() override;  // takes down every route that arrives or leaves

    // From the node pool; a class that allocates otherwise declares both of its own.
    static void* operator new(std::size_t size) { return SnNodePool::allocate(size); }
    static void operator delete(void* place, std::size_t size) { SnNodePool::release(place, size); }

    using GNode::Do;
    // The scene writer's visit of the node's class: the generic node writer.
    virtual int Do(ISceneWriter& writer);
    // Drops the DEF name when the walk strips names (and the node has no routes, unless routed
    // names go too), then the node's generic visit.
    int Do(GOptimizeTraversal& t) override;

    // Reference counting; a node is deleted when its count falls to 0.
    virtual int AddRef();
    virtual int Release();
    int getRefCount() const { return refCount.load(std::memory_order_relaxed); }

    // Life cycle; the base does nothing.
    virtual void InitAfterSetBrowser();
    virtual void InitAfterSetValues();
    virtual void Init();
    virtual void Term();

    // The class name without its "Sn" (or "G") prefix.
    virtual const char* GetType() const;
    virtual int touch();  // as OnChanged

    // Fields.
    virtual SnFieldData* getFieldData() const = 0;
    virtual SnField* getField(const char* name) const;
    virtual SnField* getField(int index) const;
    int getFieldIndex(const SnField* field) const;
    GName getFieldName(int index) const;
    SnFieldEntry* getFieldEntry(int index) const;
    virtual SnField* getEventIn(const char* name) const;
    virtual SnField* getEventOut(const char* name) const;
    GName getEventInName(int index) const;
    GName getEventOutName(int index) const;
    int GetNodeCode() const;

    virtual int addChild(SnNode* child);  // the base refuses: 0
    virtual bool computeCopyOnInstance(SnCopyContext& ctx);
    // Visits the node in walk t, unless the node is nested too deep, is already on t's own
    // path (a loop: t does not enter it again unless it deals with loops itself), was left out
    // of the walks by the count of its world (see WalkTally) or t has run past its visit limit.
    virtual int Traverse(GTraversal& t);
    int TraverseAllNodeFields(GTraversal& t);
    int TraverseAllNodeFields(GPathTraversal& t);
    virtual bool fieldsAreEqual(const SnNode* other) const;

    // Copying.
    virtual SnNode* newInstance() const;
    virtual bool copyFieldValues(const SnNode* source);
    virtual SnNode* copy(SnNode* target, bool deep = false);
    virtual int checkForDefaultValues(int flags);
    virtual bool flushNodeFields();
    // A prototype instance's copy of a body node takes over what its original prepared (a
    // Script its compiled program); the base takes nothing.
    virtual void InitializeFromOther(SnNode* original);

    // The node's own transformation; the base has none and answers false.
    virtual bool getMatrix(Matrix& m);

    virtual SnNode* Eval(GTraversal& t);
    virtual SnNode* Eval(bool self);

    // Change propagation: a field tells its node, the node tells its owners.
    virtual int OnFieldChanged(SnField* field);
    virtual int OnChanged();
    virtual int OnTimeChange(double time);
    virtual SnNode* EvalAs(TypeId type, int flags);
    virtual int OnChildChanged(SnNode* child);
    virtual int NotifiyOwners();

    // Name.
    const GName& getName() const { return name; }
    void setName(const GName& n, bool vrml2 = true);

    // Flags.
    uint32_t getFlags() const { return flags; }
    void setFlags(uint32_t f) { flags |= f; }
    void clearFlags(uint32_t f) { flags &= ~f; }

    // Owners: the nodes whose node-valued fields hold this node, in the order they took it.
    void addOwner(SnNode* parent);
    void removeOwner(SnNode* parent);
    int getNumOwners() const { return owners.getLength(); }
    SnNode* getOwner(int i) const { return static_cast<SnNode*>(owners[i]); }

    // Player.
    IBrowserContext* getBrowser() const { return browser; }
    void setBrowser(IBrowserContext* context) { browser = context; }
    // Sets the browser, then runs InitAfterSetBrowser when the node's flag asks for it.
    void attachBrowser(IBrowserContext* context)
    {
        browser = context;
        if (flags & initAfterSetBrowser)
            InitAfterSetBrowser();
    }
    void setRedraw();
    void setRedrawBBox();
    double getTime() const;

    // The node's own connection list.
    int addConnection(SnConnectionBase* c, bool trigger);
    int removeConnection(SnConnectionPred pred, const void* data);
    SnConnectionBase* getConnections() const { return connections; }

    // Routes between node fields.
    static bool addRoute(SnNode* from, int fromIndex, SnNode* to, int toIndex, bool trace);
    static bool deleteRoute(SnNode* from, int fromIndex, SnNode* to, int toIndex);
    static bool addRoute(SnParser* parser, SnNode* from, const GName& eventOut, SnNode* to,
                         const GName& eventIn);
    static int sendEventIn(SnField* value, SnNode* node, short index);

    // Reading in the classic encoding. Each answers false after reporting what it could not read.
    // The next node of a node-valued field (none for NULL), with the statements before it.
    static bool read(SnTextParser* parser, SnNode*& node);
    // A node whose type name, or DEF, has been read as word. A node that cannot be made or read
    // is skipped to its closing brace and answers true without a node, so reading goes on.
    static bool readNode(SnTextParser* parser, GName& word, SnNode*& node);
    // Creates the node and reads its body; a node that fails drops its DEF name and is released.
    static bool readNodeInstance(SnTextParser* parser, const GName& typeName, const GName& defName,
                                 SnNode*& node);
    virtual bool readInstance(SnTextParser* parser);     // the body after "{"
    static SnNode* readReference(SnTextParser* parser);  // a DEF name and its node
    static bool readRoute(SnTextParser* parser);
    static bool readImport(SnTextParser* parser);
    static bool readExport(SnTextParser* parser);
    static bool readMeta(SnTextParser* parser);
    static bool readProfile(SnTextParser* parser);
    static bool readX3DHeader(SnTextParser* parser);
    // Every word that starts a field of a node body is asked first.
    static bool isRouteOrProto(const GName& word)
    {
        return word == SnKeyword::proto || word == SnKeyword::externProto ||
            word == SnKeyword::route;
    }
    static bool readRouteOrProto(SnTextParser* parser, const GName& word);
    static bool readRoutesOrProtos(SnTextParser* parser);
    // A fresh scene that receives the DEF names of a text read into a field of owner, pushed on
    // the parser; endStringScene pops and releases it.
    static ISceneScope* newStringScene(SnTextParser* parser, SnNode* owner);
    static void endStringScene(SnTextParser* parser, ISceneScope* scene);
    // Reads a node field's value from text (VRML97 syntax, no header) into a string scene made
    // for the field's owner. Answers whether the value read.
    static bool readFieldFromString(SnField& field, const char* text);

    // Whether VRML97 knows the node type.
    static bool IsVrml97Node(const char* typeName);

    // The node-registration lock: guards the building of field tables only. Recursive: the
    // registration that holds it adds the class's term function, which takes it again.
    static std::recursive_mutex& nodeLocker();

    // A walk cut short (at a loop, or at its visit limit) is said once per player; a player
    // showing a new world has that world's cuts said again.
    static void sayWalkCutsAgain(const IBrowserContext* player);

    // What the counts of the walks (kept per world by the player) leave in the node: whether one
    // reached it (its structure's changes are noted from then on), and the uses of the node the
    // walks leave out (a shared node whose use would take the walks past their bound): from each
    // parent listed, its uses from the from-th on, in walk order (0: all; a root's parent is
    // null). cut says whether any is listed.
    struct WalkTally {
        WalkTally() = default;
        ~WalkTally() { delete rare.load(std::memory_order_relaxed); }
        WalkTally(const WalkTally&) = delete;
        WalkTally& operator=(const WalkTally&) = delete;

        std::atomic<bool> counted {false};
        std::atomic<bool> cut {false};
        // Set by the count: whether more than one reference led to the node when it was last
        // met (a node that lost its other references may stay marked until then), and for a
        // Shape what a frame's drawing of it weighs (what it sends the driver).
        std::atomic<bool> shared {false};
        // For a Switch or LOD: whether a frame draws one choice only (drawnChoice, null for none).
        std::atomic<bool> choices {false};
        std::atomic<int32_t> weight {0};
        const SnNode* drawnChoice() const
        {
            const Rare* r = rare.load(std::memory_order_acquire);
            return r ? r->drawnChoice.load(std::memory_order_relaxed) : nullptr;
        }
        void setDrawnChoice(const SnNode* choice);
        const std::unordered_map<const SnNode*, uint32_t>* cutUses() const
        {
            const Rare* r = rare.load(std::memory_order_acquire);
            return r ? r->cutUses.get() : nullptr;
        }
        // Leaves out the parent's uses from the from-th on; false when they were already.
        bool CutFrom(const SnNode* parent, uint32_t from);
        void ClearCuts();

    private:
        // What only Switch, LOD and the nodes of a cut world need, made on first use: most
        // nodes never have it.
        struct Rare {
            std::atomic<const SnNode*> drawnChoice {nullptr};
            std::unique_ptr<std::unordered_map<const SnNode*, uint32_t>> cutUses;  // parent: from
        };
        Rare& rareMade();
        std::atomic<Rare*> rare {nullptr};
    };
    WalkTally& getWalkTally() { return walkTally; }
    bool isWalkCut() const { return walkTally.cut.load(std::memory_order_relaxed); }
    // Whether walk t, meeting the node now, meets a use its world's count left out (a use from
    // the node whose visit in t is open innermost).
    bool isUseCut(GTraversal& t) const;
    // A change to a node-valued field of owner, on any thread. When a count of the walks reached
    // owner the change is kept for the player owner belongs to, which takes its changes before it
    // counts again: a world's count holds while it has none.
    // Nodes no count has reached yet (a file being read, on any thread) need no note, and are
    // answered inline: the change that puts them into a counted world is noted at the node that
    // takes them.
    static void noteStructureChange(SnNode* owner)
    {
        if (owner && owner->walkTally.counted.load(std::memory_order_relaxed))
            noteCountedStructureChange(owner);
    }
    // The nodes changed since the last call, of the player given (and of none); the pointers are
    // only compared, the nodes may be gone.
    static std::vector<const SnNode*> takeStructureChanges(const IBrowserContext* player);

    SnNode(const SnNode&) = delete;
    SnNode& operator=(const SnNode&) = delete;

private:
    friend class SnField;  // holds the count while its connections run

    void removeIncomingRoutes();
    static void noteCountedStructureChange(SnNode* owner);

    SnNodeList owners;
    IBrowserContext* browser;
    GName name;
    uint32_t flags;
    // Atomic: a loader thread reading into an Inline holds the Inline while the GUI thread's
    // registration lists it.
    std::atomic<int32_t> refCount;
    SnConnectionBase* connections;
    // The innermost walk that has the node on its path (its walkNumber), 0 for none. A node is
    // walked by the thread that owns its scene only; relaxed atomics keep it a plain word.
    std::atomic<uint64_t> pathWalk {0};
    WalkTally walkTally;
};

// The per-class members every node class carries.
#define SN_NODE_DECLARE_COMMON(Class)                                                              \
public:                                                                                            \
    static SnFieldData* fieldData;                                                                 \
    static bool firstInstance;                                                                     \
    static void termClass();                                                                       \
    SnFieldData* getFieldData() const override                                                     \
    {                                                                                              \
        return fieldData;                                                                          \
    }

#define SN_NODE_DECLARE(Class)                                                                     \
    RT_DECLARE_TYPE(Class);                                                                        \
    SN_NODE_DECLARE_COMMON(Class)

#define SN_NODE_DECLARE_ABSTRACT(Class)                                                            \
    RT_DECLARE_ABSTRACT_TYPE(Class);                                                               \
    SN_NODE_DECLARE_COMMON(Class)

#define SN_NODE_IMPLEMENT_COMMON(Class)                                                            \
    static_assert(alignof(Class) <= SnNodePool::grain, "the node pool aligns to its grain");       \
    SnFieldData* Class::fieldData = nullptr;                                                       \
    bool Class::firstInstance = true;                                                              \
    void Class::termClass()                                                                        \
    {                                                                                              \
        delete fieldData;                                                                          \
        fieldData = nullptr;                                                                       \
        firstInstance = true;                                                                      \
    }

#define SN_NODE_IMPLEMENT(Class, Base)                                                             \
    RT_IMPLEMENT_TYPE(Class, Base)                                                                 \
    SN_NODE_IMPLEMENT_COMMON(Class)

#define SN_NODE_IMPLEMENT_ABSTRACT(Class, Base)                                                    \
    RT_IMPLEMENT_ABSTRACT_TYPE(Class, Base)                                                        \
    SN_NODE_IMPLEMENT_COMMON(Class)
