#pragma once
// GioTraversal: the scene writer. Writes nodes, fields, routes and whole scenes as VRML97,
// MPEG-4 text, X3D classic or X3D XML text on an AStream.
//
// The writer holds the stream, the encoding, the writing options and what has been written so
// far: every DEF name with its node (so a node met again is written as USE and a name taken by
// another node gets a unique suffix) and every prototype declaration.
//
// Use: construct on a file, SetFormat, SetOptions, InitializeAttributes, DoFileHeader,
// DoBeginScene, traverse, DoEndScene, destroy (which closes the file). WriteString does the same
// in memory for one node, without header.

#include <vector>

#include "base/GName.h"
#include "base/GString.h"
#include "base/SnDict.h"
#include "render/GTraversal.h"
#include "resources/GFileFormat.h"
#include "scenegraph/ISceneWriter.h"

class AStream;
class SnField;
class SnFieldData;
class SnFieldEntry;
class SnMFNode;
class SnNode;
class SnProto;
class SnProtoInstance;
class SnRoute;
class ISceneScope;

class GioTraversal : public GTraversal, public ISceneWriter {
    RT_DECLARE_TYPE(GioTraversal);

public:
    // With no path the stream writes to standard output; mode is fopen's ("w").
    GioTraversal(const char* path, const char* mode);
    // Writes on stream, which the writer takes over.
    explicit GioTraversal(AStream* stream);
    GioTraversal();
    ~GioTraversal() override;

    // Encoding and options.
    virtual void SetFormat(GFileFormat format);
    // "key=value,..." (format, writeExternProtos, writeProtos, writeAllFields, writeEventFields,
    // expandProtoInstances, protosAsGroups, updateInlineBbox, copyResources); unknown keys are
    // ignored. Always 0.
    virtual int SetOptions(const char* options);

    // File frame.
    virtual int DoFileHeader(const char* comment);
    virtual int DoBeginScene();
    virtual int DoEndScene();

    // Visits: a scene node takes the writer visit of its class, other objects write themselves.
    int Do(GNode* node) override;
    int Do(const char* word);
    int Do(const GName& name);
    int Do(const GStringT<char>& text);  // quoted in XML, a bare word in the classic encodings

    // Node writing.
    int DoNode(SnNode* node) override;                   // 2 when written as USE, 1 otherwise
    int DoNodeDef(SnNode* node, bool declareExtension);  // 0 neither, 1 DEF, 2 USE
    int DoNodeFields(SnNode* node, bool nodeFieldPass);
    int DoNodeName(SnNode* node);
    // The pieces of a node in the classic encodings, for writers of their own (shader nodes):
    // the type name as keyword, the opening and the closing brace.
    int DoNodeClass(SnNode* node);
    int DoNodeBegin();
    int DoNodeEnd();
    // The field with that index of node; 1 when something was written.
    int DoField(SnNode* node, int index, bool asValue);
    int DoFieldValue(SnField* field);  // the value in the current encoding
    int CheckNodeName(SnNode* node);   // names an unnamed node "_Type"; 1

    // Script nodes: the user-defined interface from entry first on, and the whole node with its
    // inline code (XML: in a CDATA section). DoScript answers 2 for USE, else 0.
    int DoScriptInterface(SnNode* node, int first);
    // firstUserField: where the node's declared interface starts in its table.
    int DoScript(SnNode* node, int firstUserField = 3);
    // A CDATA section; "]]>" in text is split so that the section cannot end early.
    int DoCData(const char* text);

    // Routes: by names, and between two node fields by index.
    int DoRoute(const GName& fromNode, const GStringT<char>& fromEvent, const GName& toNode,
                const GStringT<char>& toEvent);
    int DoRoute(SnNode* from, int fromIndex, SnNode* to, int toIndex);
    int DoRoute(SnRoute* route) override;

    // Prototypes. Declarations are written once per writer (2 when already written, else 1).
    int DoProto(SnProto* proto) override;
    // An EXTERNPROTO declaration: the interface without values, then the url list.
    int DoExternProto(SnProto* proto, SnField* url) override;
    // An instance: 2 for USE, 1 written as an instance, 0 written as its expansion.
    int DoProtoInstance(SnProtoInstance* instance) override;
    // The EXTERNPROTO declaration of a node type outside the standard set (classic encodings).
    int DoProtoForNode(SnNode* node);
    // Interface entries from first on: kind, type, name and (withValues) the default value.
    int DoInterface(SnFieldData* data, bool withValues, int first);

    // A whole scene: its PROTOs, nodes, IMPORTs, routes and EXPORTs; answers the last root
    // node's answer. WriteScene adds the header and the X3D frame with the scene's profile,
    // components and META statements.
    int DoScene(ISceneScope* scene);
    // An Inline: its url and fields, never its loaded world (which MPEG-4 output writes in its
    // place for a loaded Inline whose name ends in "_EXPAND"). With updateInlineBbox the box of
    // the loaded world goes into bboxCenter and bboxSize first.
    int DoInline(SnNode* node);
    int WriteScene(ISceneScope* scene, const char* comment);

    // Writes node in the encoding of format (10, 12, 13 or 14) into text, with the string
    // export's defaults (no EXTERNPROTO declarations, Inline boxes left alone) and the options;
    // the X3D XML frame surrounds it, no header. False when nothing could be written.
    static bool WriteString(SnNode* node, GFileFormat format, const char* options, GString& text);

    // The writer a node's writer visit was given: the scene writer is the one ISceneWriter, so
    // classes that write themselves their own way take it back.
    static GioTraversal& Of(ISceneWriter& writer) { return static_cast<GioTraversal&>(writer); }

    AStream* getStream() const { return stream; }
    bool isWriting() const;

    // Encoding.
    bool x3d = false;
    bool mpeg4 = false;
    bool xmlEncoding = false;
    // Bookkeeping: name entry -> node.
    SnDict writtenNames {251};
    SnDict writtenProtos {251};
    // Enters a declaration under its name; false when one of that name was written already.
    bool enterWrittenProto(const GName& name, SnNode* declaration);
    // Writes the declarations that the nodes of one level (a scene's roots, a PROTO body, an
    // exported node) need, ahead of the first of them: no declaration stands inside a node.
    void declareAhead(const std::vector<SnNode*>& nodes);
    // Options.
    bool writeExternProtos = true;
    bool writeProtos = true;
    bool updateInlineBbox = true;
    bool protosAsGroups = false;
    bool writeAllFields = false;
    bool writeEventFields = false;
    bool copyResources = false;
    // XML: the field whose value the next node element is.
    const char* pendingContainerField = nullptr;

    // Where the EXTERNPROTO declarations of extension node types point: the internet domains
    // and web hosts of the general and of the follower (damper) node libraries.
    static const char* extensionLibraryDomain;
    static const char* extensionLibraryHost;
    static const char* followerLibraryDomain;
    static const char* followerLibraryHost;

private:
    void setClassicStream();
    // Lifts the visit limit and the time line: no write is cut short.
    void enterEachNodeOnce();
    // The node's type name in the current encoding: the X3D encodings name the X3D Switch, LOD,
    // Collision and KeySensor as their standard does.
    const char* outputTypeName(SnNode* node) const;
    void writeComment(const char* text);  // a comment line of its own
    // The name of the field in the current encoding (LOD level/children, Switch choice/children,
    // Collision collide/enabled).
    const char* outputFieldName(SnNode* node, const SnFieldEntry* entry) const;
    // Whether the field table entry qualifies for writing at all (kind, X3D-only, storage).
    bool qualifies(const SnFieldEntry* entry, SnField* field) const;
    bool isDefault(SnField* field) const;
    // The node's field of that index, or for fields kept in the table (Script interfaces) the
    // entry's value.
    SnField* fieldAt(SnNode* node, int index) const;
    // exactBlanks: tabs and line ends are part of the value (strings), not layout.
    void writeXMLAttribute(const char* name, const GString& value, char quote,
                           bool exactBlanks = false);
    GString valueText(SnField* field) const;
    void writeContainerField(SnNode* node);
    void writeMultiValue(SnField* field);
    void writeNodeList(SnMFNode* list);
    // IS links of a PROTO body node's field index: field links, and event links with the event
    // name they carry. fieldLinked tells whether the field's value comes from the interface.
    struct IsLink {
        GName nodeField;
        GName protoField;
    };
    void gatherIsLinks(SnNode* node, int index, std::vector<IsLink>& links, bool* fieldLinked);
    void writeIsElement(const std::vector<IsLink>& links);
    int writeProtoExpansion(SnProtoInstance* instance);
    int writeGenericNode(SnNode* node);
    void writeSceneHead(ISceneScope* scene);
    // Whether the node type needs an EXTERNPROTO declaration in the current classic encoding.
    bool needsExternProto(SnNode* node) const;
    // Whether the field with that index is written: kind, X3D-only, storage, MPEG-4 code
    // (commented when missing), default value; IS-linked fields are the caller's.
    bool fieldWanted(SnNode* node, int index, bool linked);
    // XML: a field value as an attribute (SFString in double quotes, others in apostrophes).
    void writeValueAttribute(const char* name, SnField* field);
    // XML: a prototype instance's fields as fieldValue elements, then its IS links.
    void writeFieldValues(SnNode* instance);

    // A declaration found by the dry run of declareAhead: a PROTO or EXTERNPROTO, or the
    // EXTERNPROTO of a node's extension type.
    struct Declaration {
        SnNode* node;
        bool extensionType;
    };
    // A PROTO interface's default value. Its own nodes are shared with the instances that take
    // the default, whose fields are then not written: that sharing asks for no DEF name.
    void writeInterfaceDefault(SnField* value);
    bool sharedWithInstancesOnly(SnNode* node) const;
    // The default value of an interface field that holds nodes, else null; the nodes a node
    // field holds.
    static SnField* interfaceDefault(SnFieldEntry* entry);
    static std::vector<SnNode*> nodesOf(SnField* value);
    // While a level's nodes are written nowhere: records a declaration they ask for; false when
    // it is known already.
    bool gather(const GName& name, const Declaration& declaration);

    AStream* stream = nullptr;  // owned
    std::vector<Declaration>* gathering = nullptr;
    std::vector<GName>* scopeProtos = nullptr;  // declarations written in the current PROTO body
    ISceneScope* headScene = nullptr;           // the scene whose profile the frame names
    SnField* suppressedField = nullptr;         // never written (an Inline's loaded children)
    SnField* defaultWritten = nullptr;          // the interface default being written
    std::vector<GName>* scopeNames = nullptr;   // DEF names written in the current PROTO body
};
