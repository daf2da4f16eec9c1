#pragma once
// SnParser: the state that the scene readers share: where messages point (file name and line),
// how they are reported, the stack of DEF/PROTO scopes, the scene being filled, the node and
// field factories, and the PROTO whose body is being read; with the operations that the node,
// ROUTE, PROTO, IMPORT/EXPORT and header-statement readers call.
//
// Every operation acts on the top of the name-space stack, the current scope. The parser owns
// none of the scopes on its stack (they belong to scenes and PROTOs), nor the scene, the
// factories or the reporter.

#include "base/GName.h"
#include "base/GString.h"

#include <functional>
#include <memory>
#include <vector>

class GReporter;
class SnField;
class SnFieldFactory;
class SnMFNode;
class SnNameSpace;
class SnNode;
class SnNodeFactory;
class SnProto;
class ISceneScope;

class SnParser {
public:
    SnParser();
    virtual ~SnParser();

    // "line %3d" when there is a line; with none the text is left as it was.
    virtual void getLocationString(GString& out) const;
    // The file name for messages followed by ":%3d" with the line when there is one.
    void getLocationStringEx(GString& out) const;

    // Scopes. push links ns over the current top and answers the previous top; pop answers the
    // removed scope, whose link is cleared.
    SnNameSpace* pushNameSpace(SnNameSpace* ns);
    SnNameSpace* popNameSpace();
    SnNameSpace* getNameSpace() const { return nameSpace; }

    // DEF names, in the current scope only. A repeated name is posted (code 16, verbose
    // reporters only) and the later node wins.
    bool addReference(const GName& name, SnNode* node);
    bool removeReference(const GName& name, SnNode* node);
    SnNode* findReference(const GName& name) const;

    // Nodes whose definitions are being read, innermost last. A USE of one of them inside a field
    // that traversals descend into would make the node part of itself; only a Script's own
    // fields (which no traversal enters) may hold an enclosing node.
    void openNode(SnNode* node) { openNodes.push_back(node); }
    void closeNode() { openNodes.pop_back(); }
    SnNode* innermostOpenNode() const { return openNodes.empty() ? nullptr : openNodes.back(); }
    virtual bool isOpen(const SnNode* node) const;
    // True when node, placed in a field of holder, would make a node contain itself.
    bool wouldContainItself(const SnNode* holder, const SnNode* node) const;

    // A node the read leaves out, before it is let go: the reference loops among what it holds
    // are kept, to be freed once the read is over and what the rest of the input holds is known
    // (releaseDropped, with the scene read into; null for none).
    void dropNode(SnNode* node);
    void releaseDropped(ISceneScope* into);

    // PROTO names: true for a new name in the current scope, false when one was replaced.
    bool addProto(const GName& name, SnProto* proto);
    // The PROTO of that name from the current scope outward, or null.
    SnProto* findProto(const GName& name) const;

    // A new node of a type name: a PROTO of that name first, then the factories; an unknown name
    // is reported (code 11) and answers null.
    virtual SnNode* createInstance(const GName& typeName);

    // IMPORT and EXPORT statements; a name that no node is defined under is reported (code 10).
    bool addImport(const GName& inlineName, const GName& exportedName, const GName& localName);
    bool addExport(const GName& localName, const GName& exportedName);

    // A new field object of a field type name ("SFVec3f"), or null when the name is none.
    SnField* createField(const GName& typeName);

    // Header statements, recorded in the scene.
    bool setProfile(const GName& profile);
    bool addComponent(const GString& name, int level);
    bool addMeta(const GString& name, const GString& content);

    const char* fileName = nullptr;  // not owned
    bool report = true;              // messages are formatted and reported only while set
    int line = -1;                   // -1: no line
    // For text taken out of a larger document whose position is costly to find: line then
    // counts from 0 and this answers the document's line where the text stands, asked only
    // when a message says where it is. Empty: line is the line.
    std::function<int()> lineOrigin;
    int messageLine() const { return lineOrigin ? lineOrigin() + line : line; }
    int lastErrorLine = -1;
    int lastErrorCode = 0;
    GReporter* reporter = nullptr;
    bool vrml2 = true;             // the classic text follows the VRML97 rules
    bool x3d = false;              // messages say "X3D"
    ISceneScope* scene = nullptr;  // the scene root being filled
    SnNodeFactory* nodeFactory = nullptr;
    SnFieldFactory* fieldFactory = nullptr;
    SnProto* proto = nullptr;  // the PROTO whose body is being read

    SnParser(const SnParser&) = delete;
    SnParser& operator=(const SnParser&) = delete;

private:
    SnNameSpace* nameSpace = nullptr;  // innermost scope
    std::vector<SnNode*> openNodes;
    std::unique_ptr<SnMFNode> droppedLoops;
};
