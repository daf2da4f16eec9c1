#pragma once

#include <memory>
// SnXMLSAXParser: reads a world in the X3D XML encoding into a scene root.
//
// An event-driven reader on expat (through SnXMLExpatDriver): every start tag pushes one entry on
// an element stack and runs the start step of its kind (make a node, resolve a USE, read a ROUTE,
// declare a PROTO), every end tag attaches the element's node to its parent and pops the entry.
// No document tree is kept. A ProtoBody is read in a scope of its own with its PROTO set as the
// one being defined, so DEF names stay inside it and IS/connect link its nodes to the interface.
// It is the same parser state as the classic reader, so DEF names, node creation and error
// reporting work alike, and attribute values are read with the classic value syntax by a value
// lexer pointed at each attribute text.
//
// External entities are never resolved. Numbers are read by the locale-independent lexer, so the
// process locale is never switched.

#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "base/GName.h"
#include "base/GString.h"
#include "base/Ref.h"
#include "io/SnXMLExpatDriver.h"
#include "scenegraph/SnFieldType.h"
#include "scenegraph/SnParser.h"
#include "scenegraph/SnTextParser.h"

class GBufferedInputStream;
class SnField;
class SnFieldData;
class SnNameSpace;
class SnNode;
class SnProto;
class ISceneScope;

class SnXMLSAXParser : public SnParser, public SnXMLExpatDriver::Handler {
public:
    using Attributes = SnXMLExpatDriver::Attributes;

    enum ElementType {
        failedElement = 0,
        documentElement = 1,
        x3dElement = 2,
        headElement = 3,
        metaElement = 4,
        componentElement = 5,
        sceneElement = 6,
        routeElement = 7,
        exportElement = 8,
        importElement = 9,
        nodeElement = 10,
        protoInstanceElement = 12,
        scriptElement = 13,
        protoDeclareElement = 14,
        externProtoDeclareElement = 15,
        fieldElement = 16,
        isElement = 17,
        connectElement = 18,
        fieldValueElement = 19,
        protoInterfaceElement = 20,
        protoBodyElement = 21,
        cdataElement = 22
    };

    // One open element.
    struct StateInfo {
        ElementType kind = failedElement;
        Ref<SnNode> node;
        GStringT<char> containerField;
        SnField* field = nullptr;  // not owned
        bool filled = false;       // field: node children replaced its earlier value
        bool created = false;      // the element made its node (not USE)
        std::string text;          // Script: its text outside CDATA sections
        std::string cdata;         // Script: the text of its CDATA sections, as written
        bool hasCData = false;
        // ProtoBody: the scope pushed for it and the PROTO defined around it, restored at its end.
        Ref<SnNameSpace> scope;
        SnProto* outerProto = nullptr;
        // The PROTOs declared inside the body, which only its scope names.
        std::vector<Ref<SnNode>> nestedProtos;

        void setNode(SnNode* n);
        void reset();
    };

    // Open elements deeper than this are ignored (reported once), so no reader or traversal
    // meets an unbounded nesting.
    enum { maxDepth = 1024 };

    SnXMLSAXParser();
    ~SnXMLSAXParser() override;

    // Reads the file at path (unwrapping gzip) into scene; 0, or -1 when the document is
    // malformed or cannot be opened. Reporter, factories and file name are set before.
    int Load(const char* path, ISceneScope* scene);
    // The same from an open stream, e.g. a downloaded or unpacked file.
    int Load(GBufferedInputStream* input, ISceneScope* scene);
    // The same from text in memory.
    int LoadString(const char* text, size_t length, ISceneScope* scene);

    // The document's events; processing instructions, prefix mappings, skipped entities and
    // comments carry nothing for a world.
    void setDocumentLocator(const Poco::XML::Locator* loc) override;
    void startDocument() override;
    void endDocument() override;
    void startElement(const std::string& uri, const std::string& localName,
                      const std::string& qname, const Attributes& attributes) override;
    void endElement(const std::string& uri, const std::string& localName,
                    const std::string& qname) override;
    void characters(const char ch[], int start, int length) override;
    void startCDATA() override;
    void endCDATA() override;

    // A node is open from its start tag to its end tag.
    bool isOpen(const SnNode* node) const override;

    // Element steps.
    // The node whose field an element being started fills: the nearest enclosing node.
    SnNode* enclosingNode() const;
    bool startNode(const Attributes& attributes, const GName& typeName, StateInfo& entry);
    bool addChildNode(SnNode* parent, const GStringT<char>& containerField, SnNode* child);
    // The header: the X3D element's profile, and the component and meta elements of head,
    // stored as the classic reader stores PROFILE, COMPONENT and META.
    void readHeader(const Attributes& attributes, ElementType kind, ElementType parent);
    bool readRoute(const Attributes& attributes);
    bool readProtoInstance(const Attributes& attributes, StateInfo& entry);
    bool readProtoInstanceFieldValue(const Attributes& attributes, SnNode* instance,
                                     SnField*& field);
    // A field declaration inside Script, added to the Script's own field table with its value.
    bool readScriptField(const Attributes& attributes, SnNode* script, SnField*& field);
    // ProtoDeclare: a declaration with its interface fields, its body read by the stack.
    // ExternProtoDeclare: the interface without values and the URL list.
    bool startProtoDeclare(const Attributes& attributes, StateInfo& entry);
    bool startExternProtoDeclare(const Attributes& attributes, StateInfo& entry);
    bool readProtoInterfaceField(const Attributes& attributes, SnProto* proto, bool external,
                                 SnField*& field);
    // Registers the declaration in the current scope; at the top level also in the scene.
    bool endProtoDeclare(SnNode* declaration);
    bool readConnect(const Attributes& attributes, SnProto* proto, SnNode* node);

    // Attributes.
    bool getAttribute(const Attributes& attributes, const char* name, GStringT<char>& value,
                      bool required);
    bool getNodeReference(const Attributes& attributes, const char* name, SnNode*& node,
                          bool required);
    bool setNodeField(SnNode* node, SnFieldData* fields, const char* name, const char* value);
    bool setNodeField(SnNode* node, SnFieldData* fields, const char* name,
                      const GStringT<char>& value);
    bool setNodeField(SnNode* node, SnField* field, const char* value);

    int getDepth() const { return (int)stack.size(); }

private:
    int parse(std::istream* source, const char* text, size_t length, ISceneScope* scene);
    // Where the input stream of the running parse says why it failed (null: it has not).
    const char* const* inputFailure = nullptr;
    // The size the input stream of the running parse says it has (0: unknown).
    size_t expectedSize = 0;
    // Type, name and access of a field element, and a field of that type to carry its value;
    // an unknown type is reported.
    bool readFieldDeclaration(const Attributes& attributes, GStringT<char>& type,
                              GStringT<char>& name, SnFieldType& kind,
                              std::unique_ptr<SnField>& carrier);
    ElementType elementType(const std::string& localName) const;
    SnNode* createNode(const GName& typeName);
    void startStep(StateInfo& entry, const Attributes& attributes, const std::string& localName);
    void attach(StateInfo& element, StateInfo& parent);
    void pop();
    void endScript(StateInfo& entry);
    void startProtoBody(StateInfo& entry, StateInfo& parent);
    void leaveProtoBody(StateInfo& entry);
    // A node element inside a field or fieldValue element: the field's value.
    bool attachToField(StateInfo& holder, SnNode* child);

    SnTextParser valueLexer;
    std::map<std::string, ElementType> elementTable;
    std::vector<StateInfo> stack;
    const Poco::XML::Locator* locator = nullptr;
    bool depthReported = false;
};
