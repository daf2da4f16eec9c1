/*
 * Builds a scene graph from an X3D document, fed by the events of an expat driver that runs over a
 * stream or a text in memory. The start of an element pushes an entry on a stack and reads the
 * attributes into a node, a field declaration, a ROUTE or a PROTO; its end finishes the node,
 * attaches it to the entry below and pops, so children are complete before their parents. The body
 * of a PROTO opens a name space and becomes the current PROTO until its entry is popped, so
 * entries must leave the stack through pop. An element that fails keeps its entry, which holds
 * starts and ends in step while its content is attached nowhere. Errors in single nodes and fields
 * are posted and reading goes on; syntax errors, failed reads and lack of memory make the result
 * -1.
 */
#include "io/SnXMLSAXParser.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <memory>
#include <streambuf>
#include <string>

#include <Poco/Exception.h>
#include <Poco/SAX/Locator.h>
#include <Poco/SAX/SAXException.h>
#include <Poco/XML/XMLString.h>

#include "base/Ref.h"
#include "io/X3DContainerFields.h"
#include "resources/GBufferedInputStream.h"
#include "resources/GStreamFactory.h"
#include "scenegraph/ISceneScope.h"
#include "scenegraph/SnDB.h"
#include "scenegraph/SnExternProto.h"
#include "scenegraph/SnField.h"
#include "scenegraph/SnFieldData.h"
#include "scenegraph/SnFieldEntry.h"
#include "scenegraph/SnKindOf.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnMFString.h"
#include "scenegraph/SnMField.h"
#include "scenegraph/SnNameSpace.h"
#include "scenegraph/SnNode.h"
#include "scenegraph/SnNodeFactory.h"
#include "scenegraph/SnNodeFieldTypes.h"
#include "scenegraph/SnProto.h"
#include "scenegraph/SnReadError.h"
#include "scenegraph/SnSFNode.h"

namespace {

// The expat message alone: the exception's text repeats the file, line and column, which the
// error post says itself.
std::string withoutLocation(const Poco::XML::SAXParseException& e)
{
    const std::string text = e.message();
    std::string where = "in ";
    const std::string& system = Poco::XML::fromXMLString(e.getSystemId());
    const std::string& public_ = Poco::XML::fromXMLString(e.getPublicId());
    if (!system.empty())
        where += "'" + system + "', ";
    else if (!public_.empty())
        where += "'" + public_ + "', ";
    // The wording, spaces and comma included, must match the suffix in the exception's text byte
    // for byte, or the comparison below fails and the location is said twice.
    if (e.getLineNumber() > 0)
        where += "line " + std::to_string(e.getLineNumber()) + " column " +
            std::to_string(e.getColumnNumber());
    if (text.size() > where.size() &&
        text.compare(text.size() - where.size(), where.size(), where) == 0) {
        std::string bare = text.substr(0, text.size() - where.size());
        while (!bare.empty() && bare.back() == ' ')
            bare.pop_back();
        // A message that was nothing but its location is kept, so that the post never has an empty
        // text.
        if (!bare.empty())
            return bare;
    }
    return text;
}

// Feeds the SAX parser from a buffered stream without copying the whole file first.
class BufferedStreamBuf : public std::streambuf {
public:
    // The stream is held as a plain pointer, so it must outlive this buffer.
    explicit BufferedStreamBuf(GBufferedInputStream* s) : stream(s) { }

protected:
    int_type underflow() override
    {
        // Bytes still waiting are offered again: underflow only peeks, and refilling here would
        // lose them.
        if (gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        const size_t got = readStream(buffer, sizeof buffer);
        if (got == 0)
            return traits_type::eof();
        setg(buffer, buffer, buffer + got);
        return traits_type::to_int_type(*gptr());
    }
    // The parser reads large chunks: they go from the stream straight into its buffer.
    std::streamsize xsgetn(char* out, std::streamsize n) override
    {
        // Bytes that underflow has already taken from the stream come first, otherwise the parser
        // would get the data out of order.
        const std::streamsize buffered = egptr() - gptr();
        std::streamsize done = buffered < n ? buffered : n;
        if (done > 0) {
            std::memcpy(out, gptr(), size_t(done));
            // At most the 16384 bytes of the buffer can be waiting, so the cast to int loses
            // nothing. Once they are used up the get area is empty, and a later underflow goes on
            // where the direct reads stopped.
            gbump(int(done));
        }
        // A short read is not the end of the data; only a read of 0 bytes ends the loop. Each
        // request is capped at 1 << 30 bytes because Read takes its size as a ULONG.
        while (done < n) {
            const std::streamsize left = n - done;
            const size_t got = readStream(out + done, size_t(left < (1 << 30) ? left : (1 << 30)));
            if (got == 0)
                break;
            done += std::streamsize(got);
        }
        return done;
    }

public:
    const char* failure = nullptr;  // why the stream failed, once it has

private:
    // Bytes read into out; 0 at the end of the data or when the stream failed.
    size_t readStream(char* out, size_t size)
    {
        ULONG got = 0;
        const HRESULT hr = stream->Read(out, ULONG(size), &got);
        // A failing read that still brought bytes counts as data. The failure is recorded when a
        // failing read brings none, and the 0 returned then looks to the parser like the end of
        // the data; parse tells the two apart through inputFailure.
        if (FAILED(hr) && got == 0) {
            // Said at once: the XML parser would only see the data end early.
            failure = *stream->GetFailure() ? stream->GetFailure() : "read error";
            return 0;
        }
        return got;
    }

    GBufferedInputStream* stream;
    char buffer[16384];
};

// Whether a value that failed to read holds a NaN or an infinity, which strtod would have taken.
bool HoldsNaNOrInfinity(const char* value)
{
    // The test runs on a lower-case copy, so "NaN" and "INF" are found too. The answer only adds a
    // hint to the message about a value that was already refused.
    std::string lower(value);
    for (char& c : lower)
        c = (char)std::tolower((unsigned char)c);
    // The cast to unsigned char above matters for bytes over 127: std::tolower is undefined for
    // negative values other than EOF.
    return lower.find("nan") != std::string::npos || lower.find("inf") != std::string::npos;
}

}  // namespace

void SnXMLSAXParser::StateInfo::setNode(SnNode* n)
{
    node = n;
}

void SnXMLSAXParser::StateInfo::reset()
{
    // The entry falls back to the kind that attach does nothing with, and lets go of its node,
    // scope and nested declarations. The scope must have been left before this, since
    // leaveProtoBody compares it with the current name space.
    kind = failedElement;
    setNode(nullptr);
    containerField = GStringT<char>();
    field = nullptr;
    filled = false;
    created = false;
    text.clear();
    cdata.clear();
    hasCData = false;
    scope.Clear();
    outerProto = nullptr;
    nestedProtos.clear();
}

SnXMLSAXParser::SnXMLSAXParser()
{
    // Names that are missing here are taken as node types by elementType. Document, CDATA and
    // failed entries have kinds of their own that no element name maps to.
    elementTable = {
        {"X3D", x3dElement},
        {"head", headElement},
        {"meta", metaElement},
        {"component", componentElement},
        {"Scene", sceneElement},
        {"ROUTE", routeElement},
        {"EXPORT", exportElement},
        {"IMPORT", importElement},
        {"ProtoInstance", protoInstanceElement},
        {"Script", scriptElement},
        {"ProtoDeclare", protoDeclareElement},
        {"ExternProtoDeclare", externProtoDeclareElement},
        {"field", fieldElement},
        {"IS", isElement},
        {"connect", connectElement},
        {"fieldValue", fieldValueElement},
        {"ProtoInterface", protoInterfaceElement},
        {"ProtoBody", protoBodyElement},
    };
}

SnXMLSAXParser::~SnXMLSAXParser()
{
    // Popping one by one, rather than dropping the whole stack, restores the enclosing PROTO and
    // name space of each body still open. parse empties the stack itself, so entries remain here
    // when, say, an exception it does not catch ended it.
    while (!stack.empty())
        pop();
}

SnXMLSAXParser::ElementType SnXMLSAXParser::elementType(const std::string& localName) const
{
    // "Transform" is not in the table and becomes a node element, whose type name is looked up
    // later; a misspelled structural element is therefore treated as an unknown node type.
    auto it = elementTable.find(localName);
    return it == elementTable.end() ? nodeElement : it->second;
}

int SnXMLSAXParser::Load(const char* path, ISceneScope* scene)
{
    Ref<GBufferedInputStream> input;
    uint32_t flags = 0;
    GFileFormat format = (GFileFormat)0;
    if (!path ||
        FAILED(GStreamFactory::CreateFileInputStream(path, nullptr, input, flags, format)) ||
        !input) {
        // parse, which otherwise sets this before any message, is not reached when the file cannot
        // be opened.
        x3d = true;
        SnReadError::post(this, SnReadErrorPrematureEnd, "Can't open file \"%s\"",
                          path ? path : "");
        return -1;
    }
    return Load(input.get(), scene);
}

int SnXMLSAXParser::Load(GBufferedInputStream* input, ISceneScope* scene)
{
    BufferedStreamBuf buffer(input);
    std::istream in(&buffer);
    // Points into the local buffer, so parse can see a failure the moment it happens; it is
    // cleared before the buffer goes out of scope.
    inputFailure = &buffer.failure;
    STATSTG record {};
    // The size is a hint for the driver's choice of how to read. If Stat fails, loading goes on
    // without it.
    if (input && input->Stat(&record, STATFLAG_NONAME) == S_OK)
        expectedSize = size_t(record.cbSize.QuadPart);
    // STATFLAG_NONAME asks for no name, so this is normally the null left by the empty braces,
    // which free accepts.
    std::free(record.pwcsName);
    const int result = parse(&in, nullptr, 0, scene);
    expectedSize = 0;
    inputFailure = nullptr;
    return result;
}

int SnXMLSAXParser::LoadString(const char* text, size_t length, ISceneScope* scene)
{
    return parse(nullptr, text, length, scene);
}

int SnXMLSAXParser::parse(std::istream* source, const char* text, size_t length, ISceneScope* scene)
{
    // Expat never opens an external entity for it: a world cannot make the reader open other
    // files or URLs.
    SnXMLExpatDriver parser(*this, true);
    // The driver puts this name into its exceptions, and withoutLocation needs it to recognise and
    // cut the location from their text.
    if (fileName)
        parser.setSystemId(fileName);

    x3d = true;
    if (!nodeFactory)
        nodeFactory = SnDB::nodeFactory;
    valueLexer.reporter = reporter;
    valueLexer.fileName = fileName;
    valueLexer.x3d = true;
    valueLexer.report = report;
    // Captures this and not the locator, which arrives only once the parse has begun. The line is
    // looked up when a message asks for it.
    valueLexer.lineOrigin = [this]() { return locator ? locator->getLineNumber() : 0; };
    this->scene = scene;
    // Remembered so that the name space is popped at the end only if one was pushed; without a
    // scene, or with a scene that has none, the stack of name spaces is left alone.
    SnNameSpace* pushed = scene ? scene->getNameSpace() : nullptr;
    if (pushed)
        pushNameSpace(pushed);
    while (!stack.empty())
        pop();
    stack.reserve(64);
    depthReported = false;

    int result = 0;
    // SAXParseException is caught ahead of Poco::Exception, its base class; the other way round,
    // syntax errors would lose their line and column. Whatever is caught, control goes on to the
    // clean-up below.
    try {
        if (source)
            parser.parse(*source, expectedSize);
        else
            parser.parse(text, length);
    } catch (const Poco::XML::SAXParseException& e) {
        // Data cut off by a failing input is not the file's syntax error.
        if (!inputFailure || !*inputFailure) {
            // The exception's own position is used for this one message, and -1 afterwards takes
            // the override back.
            line = e.getLineNumber();
            lastErrorLine = -1;
            SnReadError::post(this, SnReadErrorSyntax, "%s (column %d)", withoutLocation(e).c_str(),
                              e.getColumnNumber());
            line = -1;
        }
        result = -1;
    } catch (const Poco::Exception& e) {
        SnReadError::post(this, SnReadErrorSyntax, "%s", e.displayText().c_str());
        result = -1;
    } catch (const std::bad_alloc&) {
        SnReadError::post(this, SnReadErrorOutOfMemory, "out of memory");
        result = -1;
    }
    // Also reached when the parser threw nothing, so a document that happens to be well formed up
    // to the failed read is still reported as failed.
    if (inputFailure && *inputFailure) {
        // The same words as the classic reader's: the file, not its syntax, is at fault.
        if (reporter && report)
            reporter->Error("File read error : %s in %s ", *inputFailure, fileName ? fileName : "");
        result = -1;
    }
    // Elements still open after an error are attached nowhere: the nodes they made go with
    // their DEF names and routes, and so does the body of a declaration left open; loops among
    // them go once nothing else can take them.
    while (!stack.empty()) {
        // Works from the innermost element outwards. The names are removed before pop, since pop
        // may leave the very name space in which the DEF was entered.
        StateInfo& open = stack.back();
        // created is false for an entry that only names a node through USE; that node belongs to
        // another place in the scene and must not be dropped.
        if (open.created && open.node) {
            removeReference(open.node->getName(), open.node);
            if (scene)
                scene->deleteRoutesOf(open.node);
            dropNode(open.node);
        } else if (open.kind == protoDeclareElement && open.node) {
            // Nodes already appended to an unfinished body have lost their own entries, so they
            // are reached through the declaration instead.
            const SnMFNode& body = static_cast<SnProto*>(open.node.get())->getBody();
            for (int i = 0; i < body.getNum(); i++)
                dropNode(body.get1(i));
        }
        pop();
    }
    releaseDropped(scene);
    // The locator comes from the driver, a local of this function, and would dangle after the
    // return.
    locator = nullptr;
    // Comes after the stack is empty, because the scopes of open PROTO bodies lie above this one.
    if (pushed)
        popNameSpace();
    this->scene = nullptr;
    return result;
}

void SnXMLSAXParser::pop()
{
    // Every way out of a PROTO body, whether its end tag, an error or destruction, passes here, so
    // proto and the name space are restored in one place. reset must follow, as it clears the
    // scope this test reads.
    if (stack.back().scope)
        leaveProtoBody(stack.back());
    stack.back().reset();
    stack.pop_back();
}

void SnXMLSAXParser::setDocumentLocator(const Poco::XML::Locator* loc)
{
    locator = loc;
}

void SnXMLSAXParser::startDocument()
{
    // The bottom entry stands for the document. It gives the root element a parent, which
    // startStep needs, and lets readHeader tell an X3D element at the root from one further in.
    stack.emplace_back();
    stack.back().kind = documentElement;
    stack.back().setNode(scene ? scene->getSceneNode() : nullptr);
}

void SnXMLSAXParser::endDocument()
{
    if (!stack.empty())
        pop();
}

void SnXMLSAXParser::startElement(const std::string&, const std::string& localName,
                                  const std::string&, const Attributes& attributes)
{
    // Makes sure there is an entry below the one pushed next, since startStep reads the parent at
    // size() - 2.
    if (stack.empty())
        startDocument();
    stack.emplace_back();
    StateInfo& entry = stack.back();
    // The document entry counts as a level. Were maxDepth 3, the document, X3D and Scene would
    // fill it, and a Shape inside the Scene would be ignored with all it holds. The entry is
    // pushed even so, because endElement pops one for each end tag.
    if ((int)stack.size() > maxDepth) {
        if (!depthReported)
            SnReadError::post(this, SnReadErrorNode, "Elements nested deeper than %d are ignored",
                              (int)maxDepth);
        // One message per document is enough; parse clears the flag again.
        depthReported = true;
        return;
    }
    entry.kind = elementType(localName);
    startStep(entry, attributes, localName);
}

void SnXMLSAXParser::startStep(StateInfo& entry, const Attributes& attributes,
                               const std::string& localName)
{
    // parent and entry both refer into the stack. A step that pushed another entry could move the
    // storage and leave them dangling, so the steps called from here must not push.
    StateInfo& parent = stack[stack.size() - 2];
    switch (entry.kind) {
    case nodeElement:
        // As failedElement the entry is no longer a node for attach, and nothing is attached to it
        // as a parent. Elements inside it are still read, so their DEF names are entered all the
        // same.
        if (!startNode(attributes, GName(localName.c_str()), entry))
            entry.kind = failedElement;
        break;
    case scriptElement:
        if (!startNode(attributes, GName("Script"), entry))
            entry.kind = failedElement;
        break;
    case x3dElement:
    case metaElement:
    case componentElement:
        readHeader(attributes, entry.kind, parent.kind);
        break;
    case routeElement:
        readRoute(attributes);  // the entry keeps its kind either way
        break;
    case exportElement:
        SnReadError::post(this, SnReadErrorNode, "Export not implemented");
        break;
    case importElement:
        SnReadError::post(this, SnReadErrorNode, "Import not implemented");
        break;
    case protoInstanceElement:
        if (!readProtoInstance(attributes, entry))
            entry.kind = failedElement;
        break;
    case protoDeclareElement:
        if (!startProtoDeclare(attributes, entry))
            entry.kind = failedElement;
        break;
    case externProtoDeclareElement:
        if (!startExternProtoDeclare(attributes, entry))
            entry.kind = failedElement;
        break;
    case protoInterfaceElement:
        // Hands the declaration down one level, so that the field elements inside find it as their
        // parent's node. Outside a ProtoDeclare the node stays null and those fields are passed
        // over.
        if (parent.kind == protoDeclareElement)
            entry.setNode(parent.node);
        break;
    case protoBodyElement:
        startProtoBody(entry, parent);
        break;
    case fieldElement:
        // Shader nodes declare their uniforms the way Scripts declare their fields.
        if ((parent.kind == scriptElement ||
             (parent.kind == nodeElement && SnIsKindOf(parent.node.get(), "SnShaderNode"))) &&
            parent.node) {
            // entry.field receives the field's value holder, into which attach later puts node
            // children of this element.
            entry.setNode(parent.node);  // an IS inside links the Script's field
            if (!readScriptField(attributes, parent.node, entry.field))
                entry.kind = failedElement;
        } else if ((parent.kind == protoInterfaceElement ||
                    parent.kind == externProtoDeclareElement) &&
                   parent.node) {
            if (!readProtoInterfaceField(attributes, static_cast<SnProto*>(parent.node.get()),
                                         parent.kind == externProtoDeclareElement, entry.field))
                entry.kind = failedElement;
        }
        break;
    case fieldValueElement:
        // entry.field is set here even when the element has no value attribute; that is what lets
        // node children supply the value.
        if (parent.kind == protoInstanceElement && parent.node) {
            if (!readProtoInstanceFieldValue(attributes, parent.node, entry.field))
                entry.kind = failedElement;
        }
        break;
    case isElement:
        // The node is passed on so that connect, one level further in, can name its fields. Inside
        // a field of a Script this is the Script, which the field's entry carries.
        entry.setNode(parent.node);
        if (!proto) {
            SnReadError::post(this, SnReadErrorNode, "IS Element only expected in ProtoDeclare \n");
            entry.kind = failedElement;
        }
        break;
    case connectElement:
        if (!readConnect(attributes, proto, parent.node))
            entry.kind = failedElement;
        break;
    default:
        break;
    }
}

void SnXMLSAXParser::endElement(const std::string&, const std::string&, const std::string&)
{
    // Three steps whose order matters: inline code becomes the url, then the node is initialised
    // with all its values, then it is attached. For a Shape holding a Box, the Box goes through
    // all of them before the Shape starts.
    if (!stack.empty() && stack.back().kind == scriptElement && stack.back().created)
        endScript(stack.back());
    // As after a node body in the classic encoding: the node's values are all set now.
    if (!stack.empty() && stack.back().created && stack.back().kind != failedElement &&
        (stack.back().node->getFlags() & SnNode::initAfterSetValues))
        stack.back().node->InitAfterSetValues();
    // attach needs both entries, so it runs before pop. The element is still on the stack at that
    // time, which the search for volume fields relies on.
    if (stack.size() >= 2)
        attach(stack[stack.size() - 1], stack[stack.size() - 2]);
    if (!stack.empty())
        pop();
}

void SnXMLSAXParser::attach(StateInfo& element, StateInfo& parent)
{
    // A USE counts here like a new node: both put a node into the parent, and differ only in
    // created.
    const bool isNode = element.kind == nodeElement || element.kind == protoInstanceElement ||
        element.kind == scriptElement;
    const bool isDeclaration =
        element.kind == protoDeclareElement || element.kind == externProtoDeclareElement;
    switch (parent.kind) {
    case x3dElement:
        if (element.kind != sceneElement && element.kind != headElement)
            SnReadError::post(this, SnReadErrorNode,
                              "X3D Element should contain a Scene or head element");
        break;
    case sceneElement:
        if (isNode && element.node && scene)
            scene->getSceneNode()->addChild(element.node);
        else if (isDeclaration && element.node)
            endProtoDeclare(element.node);
        break;
    case protoBodyElement:
        if (isNode && element.node && parent.node) {
            // Nodes inside the body are kept in the declaration, not added to the scene.
            SnMFNode& body = static_cast<SnProto*>(parent.node.get())->getBody();
            body.append(element.node);
            body.setDefault(false);
        } else if (isDeclaration && element.node) {
            endProtoDeclare(element.node);
        }
        break;
    case fieldElement:
    case fieldValueElement:
        // parent.field is null for events and for fields of an ExternProtoDeclare, so node
        // children given there are left out without a message.
        if (isNode && element.node && parent.field && !attachToField(parent, element.node))
            SnReadError::post(this, SnReadErrorNode,
                              "Could not add child node '%s' to field '%s'\n",
                              element.node->GetType(), parent.field->GetType());
        break;
    case nodeElement:
        if (isNode && element.node && parent.node) {
            // A group inside a proxy or portals field takes what a volume is made of.
            bool volume = false;
            // The whole stack is searched, the element itself included, since the proxy or portals
            // field may be named several levels further out or by this very element.
            for (const StateInfo& open : stack)
                volume = volume || SnIsVolumeField(open.containerField.getString());
            // Must live until both attempts below are over; ending it sooner would judge the
            // second one by the ordinary rules.
            const SnVolumeFieldScope scope(volume);
            // A containerField that was written is binding: if it does not take the node, no other
            // field is tried. Without one the parent chooses first, and the usual field of the
            // child's type is the second attempt.
            bool added = !element.containerField.isEmpty()
                ? addChildNode(parent.node, element.containerField, element.node)
                : parent.node->addChild(element.node) != 0;
            // A node in its type's usual field, which writers leave implicit.
            const char* usual = X3DUsualContainerField(element.node->GetType());
            if (!added && element.containerField.isEmpty() && usual && parent.node->getField(usual))
                added = addChildNode(parent.node, GStringT<char>(usual), element.node);
            // added is also true when a single-node field refused the child, because addChildNode
            // has then said so itself.
            if (!added) {
                line = locator ? locator->getLineNumber() : -1;
                SnReadError::post(this, SnReadErrorNode,
                                  "Could not add child node '%s' to '%s', containerField "
                                  "attribute missing ? \n",
                                  element.node->GetType(), parent.node->GetType());
                line = -1;
            }
        } else if (isDeclaration && element.node) {
            endProtoDeclare(element.node);
        }
        break;
    default:
        break;
    }
}

SnNode* SnXMLSAXParser::createNode(const GName& typeName)
{
    // A PROTO of that name in scope comes first; the parser state reports an unknown type.
    return createInstance(typeName);
}

bool SnXMLSAXParser::startNode(const Attributes& attributes, const GName& typeName,
                               StateInfo& entry)
{
    GStringT<char> use;
    // A USE element takes the existing node and reads containerField alone; its other attributes
    // are not looked at. created stays false, so the node is neither initialised a second time nor
    // dropped after an error.
    if (getAttribute(attributes, "USE", use, false)) {
        SnNode* node = findReference(GName(use.getString()));
        if (!node) {
            SnReadError::post(this, SnReadErrorNode, "Unknown node reference \"%s\" in tag \"%s\"",
                              use.getString(), typeName.getString());
            return false;
        }
        // A DEF is entered while the start tag is read, so it can be found while its element is
        // still open. In a Group with DEF A that holds a Group with USE A, the enclosing node and
        // the node found are both A, and the USE is refused.
        if (wouldContainItself(enclosingNode(), node)) {
            line = locator ? locator->getLineNumber() : -1;
            SnReadError::post(this, SnReadErrorNode,
                              "USE %s inside its own definition would make the node contain "
                              "itself; left out\n",
                              use.getString());
            line = -1;
            return false;
        }
        entry.setNode(node);
        getAttribute(attributes, "containerField", entry.containerField, false);
        return true;
    }

    SnNode* node = createNode(typeName);
    if (!node)
        return false;
    entry.setNode(node);
    // Set before the attributes are read, so that an exception among them leaves an entry parse
    // can clean up.
    entry.created = true;
    SnFieldData* fields = node->getFieldData();
    // Attributes are applied in the order they are written. The result of setNodeField is not
    // used: a value that cannot be read has been reported there, and an attribute that names no
    // field is passed over.
    for (int i = 0; i < attributes.getLength(); i++) {
        const char* name = attributes.getLocalName(i);
        const char* value = attributes.getValue(i);
        if (std::strcmp(name, "DEF") == 0)
            addReference(GName(value), node);
        else if (std::strcmp(name, "containerField") == 0)
            entry.containerField = GStringT<char>(value);
        else
            setNodeField(node, fields, attributes.getQName(i), value);
    }
    return true;
}

bool SnXMLSAXParser::isOpen(const SnNode* node) const
{
    // An entry made by USE holds the node without being its definition, hence the test of created.
    for (const StateInfo& entry : stack)
        if (entry.created && entry.node == node)
            return true;
    return false;
}

SnNode* SnXMLSAXParser::enclosingNode() const
{
    // The element being started is the last one; field and fieldValue elements belong to the
    // node around them.
    for (size_t i = stack.size() - 1; i-- > 0;)
        if (stack[i].node)
            return stack[i].node;
    return nullptr;
}

bool SnXMLSAXParser::addChildNode(SnNode* parent, const GStringT<char>& containerField,
                                  SnNode* child)
{
    // The result tells attach whether its own "could not add" message is still due. False covers
    // an unknown field and a list that refused the child; true covers success and a refusal
    // already reported here.
    SnField* field = parent->getField(containerField.getString());
    if (!field) {
        SnReadError::post(this, SnReadErrorFieldOrEvent,
                          "Unknown container field '%s' for a '%s' node\n",
                          containerField.getString(), parent->GetType());
        return false;
    }
    const bool single = dynamic_cast<SnSFNode*>(field) != nullptr;
    if (!SnFieldTakesNode(parent, field, child)) {
        // A property field says what it refused; a children list gets the placing message.
        if (!single)
            return false;
        line = locator ? locator->getLineNumber() : -1;
        SnReadError::post(this, SnReadErrorNode, "%s\n",
                          SnRefusedNodeText(parent, containerField.getString(), child).c_str());
        line = -1;
        return true;
    }
    if (single) {
        static_cast<SnSFNode*>(field)->set(child, true);
        return true;
    }
    if (auto* list = dynamic_cast<SnMFNode*>(field)) {
        list->append(child);
        return true;
    }
    return false;
}

void SnXMLSAXParser::readHeader(const Attributes& attributes, ElementType kind, ElementType parent)
{
    // An element without the attributes it needs is passed over without a message.
    GStringT<char> name, value;
    if (kind == x3dElement) {
        // A profile counts only on an X3D element at the root of the document, and meta and
        // component only directly inside head.
        if (parent == documentElement && getAttribute(attributes, "profile", name, false))
            setProfile(GName(name.getString()));
        return;
    }
    if (parent != headElement || !getAttribute(attributes, "name", name, false))
        return;
    if (kind == metaElement) {
        if (getAttribute(attributes, "content", value, false))
            addMeta(GString(name.getString()), GString(value.getString()));
        return;
    }
    // Kept as the classic reader keeps a COMPONENT statement: the name and the level joined by
    // ':'.
    if (getAttribute(attributes, "level", value, false))
        addComponent(GString((std::string(name.getString()) + ":" + value.getString()).c_str()),
                     -1);
}

bool SnXMLSAXParser::readRoute(const Attributes& attributes)
{
    SnNode* from = nullptr;
    SnNode* to = nullptr;
    GStringT<char> fromField, toField;
    // The checks stop at the first one that fails, so a ROUTE gives one message for a missing or
    // unknown part. Both nodes are looked up now, which means their DEFs must come earlier in the
    // document.
    if (!getNodeReference(attributes, "fromNode", from, true) ||
        !getAttribute(attributes, "fromField", fromField, true) ||
        !getNodeReference(attributes, "toNode", to, true) ||
        !getAttribute(attributes, "toField", toField, true))
        return false;
    if (!SnNode::addRoute(this, from, GName(fromField.getString()), to,
                          GName(toField.getString()))) {
        SnReadError::post(this, SnReadErrorRoute,
                          "Warning could not add ROUTE, duplicate route ?\n");
        return false;
    }
    return true;
}

bool SnXMLSAXParser::readProtoInstance(const Attributes& attributes, StateInfo& entry)
{
    GStringT<char> name, def;
    // A USE names an instance made before, as it does on any node element.
    if (attributes.getIndex("USE") >= 0)
        return startNode(attributes, GName("ProtoInstance"), entry);
    if (!getAttribute(attributes, "name", name, true))
        return false;
    SnNode* node = createNode(GName(name.getString()));
    if (!node) {
        SnReadError::post(this, SnReadErrorNode, "Could not create ProtoInstance/node of type '%s'",
                          name.getString());
        return false;
    }
    // Unlike startNode, no other attributes are tried as fields: the values of an instance come
    // from its fieldValue children.
    entry.setNode(node);
    entry.created = true;
    if (getAttribute(attributes, "DEF", def, false))
        addReference(GName(def.getString()), node);
    getAttribute(attributes, "containerField", entry.containerField, false);
    return true;
}

bool SnXMLSAXParser::readProtoInstanceFieldValue(const Attributes& attributes, SnNode* instance,
                                                 SnField*& field)
{
    GStringT<char> name, value;
    if (!getAttribute(attributes, "name", name, true))
        return false;
    // Set before any failure can return, since the caller passes this as the entry's field.
    field = instance->getField(name.getString());
    // A name the instance does not have is reported also when node children carry the value.
    const bool hasValue = getAttribute(attributes, "value", value, false);
    // No value attribute on a known field is normal: its nodes follow as child elements and go in
    // through attachToField.
    if (!hasValue && field)
        return true;
    if (!field || !setNodeField(instance, instance->getFieldData(), name.getString(), value)) {
        SnReadError::post(this, SnReadErrorFieldOrEvent, "Could not set field '%s' of '%s' node\n",
                          name.getString(), instance->GetType());
        return false;
    }
    return true;
}

bool SnXMLSAXParser::readFieldDeclaration(const Attributes& attributes, GStringT<char>& type,
                                          GStringT<char>& name, SnFieldType& kind,
                                          std::unique_ptr<SnField>& carrier)
{
    GStringT<char> access;
    if (!getAttribute(attributes, "type", type, true) ||
        !getAttribute(attributes, "name", name, true))
        return false;
    // The kind stays a plain field when accessType is missing; an accessType that mapFieldType
    // refuses fails the whole declaration.
    kind = SnFieldKindField;
    if (getAttribute(attributes, "accessType", access, false) &&
        !SnFieldData::mapFieldType(this, GName(name.getString()), GName(access.getString()), kind))
        return false;
    // The carrier is a sample of the type, from which the callers read its id and value class. It
    // exists for events too, which keep no value of their own, and is freed when the caller
    // returns.
    carrier.reset(createField(GName(type.getString())));
    if (!carrier) {
        SnReadError::post(this, SnReadErrorFieldOrEvent, "Unknown field type \"%s\" for \"%s\"",
                          type.getString(), name.getString());
        return false;
    }
    return true;
}

bool SnXMLSAXParser::readScriptField(const Attributes& attributes, SnNode* script, SnField*& field)
{
    GStringT<char> type, name, value;
    SnFieldType kind;
    std::unique_ptr<SnField> carrier;
    if (!readFieldDeclaration(attributes, type, name, kind, carrier))
        return false;
    const GName typeName(type.getString());
    // Tested before anything is created, so a duplicate leaves the first declaration as it was.
    if (script->getFieldData()->declaresName(script, name.getString())) {
        SnReadError::post(this, SnReadErrorFieldOrEvent,
                          "%s : %s %s , event/field with this name already defined",
                          script->GetType(), type.getString(), name.getString());
        return false;
    }
    SnField* initial = createField(typeName);
    bool ok = true;
    if (getAttribute(attributes, "value", value, false) &&
        !setNodeField(script, initial, value.getString())) {
        SnReadError::post(this, SnReadErrorFieldOrEvent, "Could not set field '%s' of '%s' \n",
                          name.getString(), "Script");
        // The field is still declared when its value cannot be read. The false returned at the end
        // only marks the element as failed, so its node children are not attached.
        ok = false;
    }
    auto* entry = new SnFieldEntry;
    entry->name = GName(name.getString());
    entry->type = carrier->Id().get();
    entry->kind = kind;
    entry->valueClass = carrier->getFieldType();
    // The entry and the caller's field share this one object: nodes attached to the field element
    // later land in the declared value.
    entry->defaultValue = initial;
    script->getFieldData()->addField(entry);
    field = initial;
    // The attribute form of a link to the interface of the PROTO being defined.
    GStringT<char> is;
    if (getAttribute(attributes, "IS", is, false)) {
        if (proto)
            proto->AddIs(this, script, GName(name.getString()), GName(is.getString()));
        else
            SnReadError::post(this, SnReadErrorNode, "IS Element only expected in ProtoDeclare \n");
    }
    return ok;
}

bool SnXMLSAXParser::readConnect(const Attributes& attributes, SnProto* defined, SnNode* node)
{
    // defined is the PROTO whose body is being read, null outside one.
    if (!defined) {
        SnReadError::post(this, SnReadErrorNode,
                          "IS connect Element only expected in ProtoDeclare \n");
        return false;
    }
    GStringT<char> nodeField, protoField;
    if (!getAttribute(attributes, "nodeField", nodeField, true) ||
        !getAttribute(attributes, "protoField", protoField, true))
        return false;
    // AddIs reports names that are not there or do not match.
    defined->AddIs(this, node, GName(nodeField.getString()), GName(protoField.getString()));
    return true;
}

// ---- PROTO declarations

bool SnXMLSAXParser::startProtoDeclare(const Attributes& attributes, StateInfo& entry)
{
    GStringT<char> name;
    if (!getAttribute(attributes, "name", name, true))
        return false;
    // The name enters the name space only in endProtoDeclare, when the element closes. created
    // stays false, so endElement does not initialise the declaration, and parse finds an
    // unfinished one by its kind.
    auto* declaration = new SnProto;
    declaration->setClassName(GName(name.getString()));
    if (scene)
        declaration->attachBrowser(scene->getSceneNode()->getBrowser());
    entry.setNode(declaration);
    return true;
}

bool SnXMLSAXParser::startExternProtoDeclare(const Attributes& attributes, StateInfo& entry)
{
    GStringT<char> name, urls;
    if (!getAttribute(attributes, "name", name, true))
        return false;
    // Its field elements lie directly inside it, with no ProtoInterface between, and are declared
    // without values.
    auto* declaration = new SnExternProto;
    declaration->setClassName(GName(name.getString()));
    if (scene)
        declaration->attachBrowser(scene->getSceneNode()->getBrowser());
    entry.setNode(declaration);
    // The URLs are quoted strings, as in any multi-value attribute.
    if (getAttribute(attributes, "url", urls, false))
        setNodeField(declaration, &declaration->url, urls.getString());
    return true;
}

bool SnXMLSAXParser::readProtoInterfaceField(const Attributes& attributes, SnProto* declaration,
                                             bool external, SnField*& field)
{
    GStringT<char> type, name, value;
    SnFieldType kind;
    std::unique_ptr<SnField> carrier;
    if (!readFieldDeclaration(attributes, type, name, kind, carrier))
        return false;
    const GName typeName(type.getString());
    SnFieldData& fields = declaration->getInterface();
    // Both the interface being built and the names the declaration has already are searched, so a
    // PROTO cannot declare a field twice.
    if (fields.getFieldIndex(name.getString()) >= 0 ||
        fields.declaresName(declaration, name.getString())) {
        SnReadError::post(this, SnReadErrorFieldOrEvent,
                          "%s : %s %s , event/field with this name already defined",
                          declaration->GetType(), type.getString(), name.getString());
        return false;
    }
    const bool hasValue = getAttribute(attributes, "value", value, false);
    bool ok = true;
    std::unique_ptr<SnField> initial;
    if (external) {
        if (hasValue)
            SnReadError::post(
                this, SnReadErrorFieldOrEvent,
                "ExternProtoDeclare Field should not specify a value for field '%s'\n",
                name.getString());
    } else if (kind == SnFieldKindField || kind == SnFieldKindExposedField) {
        // Events carry no value; fields keep theirs (node children are attached later).
        initial.reset(createField(typeName));
        // As with a Script's field, a value that cannot be read leaves the field declared and
        // marks only the element as failed.
        if (hasValue && initial && !setNodeField(declaration, initial.get(), value.getString())) {
            SnReadError::post(this, SnReadErrorFieldOrEvent, "Could not set field '%s' of '%s' \n",
                              name.getString(), "ProtoDeclare");
            ok = false;
        }
    }
    auto* entry = new SnFieldEntry;
    entry->name = GName(name.getString());
    entry->type = carrier->Id().get();
    entry->kind = kind;
    entry->valueClass = carrier->getFieldType();
    // Ownership passes to the entry; for events and external fields this is null. The next lines
    // hand the same pointer out as the place for node children, so null there means none are
    // attached.
    entry->defaultValue = initial.release();
    fields.addField(entry);
    field = entry->defaultValue;
    return ok;
}

void SnXMLSAXParser::startProtoBody(StateInfo& entry, StateInfo& parent)
{
    // A body outside a ProtoDeclare gets neither node nor scope, so attach has nowhere to put its
    // nodes and pop has nothing to undo.
    if (parent.kind != protoDeclareElement || !parent.node)
        return;
    auto* declaration = static_cast<SnProto*>(parent.node.get());
    // The ids are computed before the first node of the body is read, so the interface has to be
    // declared ahead of the body for IS links to find it.
    declaration->getInterface().ComputeIds();
    entry.setNode(declaration);
    // The body's DEF names and nested PROTOs live in a scope of their own; ROUTE, IS and
    // connect inside it belong to this PROTO.
    entry.scope = new SnNameSpace;
    pushNameSpace(entry.scope);
    // The enclosing PROTO is kept for nesting. While B is declared inside the body of A, this
    // entry holds A and proto is B; when the body of B is popped, proto is A again.
    entry.outerProto = proto;
    proto = declaration;
}

void SnXMLSAXParser::leaveProtoBody(StateInfo& entry)
{
    proto = entry.outerProto;
    // Pops only the name space this body pushed; if another is on top, it is left in place.
    if (getNameSpace() == entry.scope)
        popNameSpace();
}

bool SnXMLSAXParser::endProtoDeclare(SnNode* node)
{
    // Runs from attach when the declaration's element ends. Its body was popped by then, so proto
    // and the current name space are those around the declaration, and the name is entered there
    // rather than inside its own body.
    auto* declaration = static_cast<SnProto*>(node);
    auto* external = dynamic_cast<SnExternProto*>(declaration);
    // Computed here as well, since an external declaration, or one without a body, has not passed
    // through startProtoBody.
    declaration->getInterface().ComputeIds();
    if (!external) {
        declaration->markCopies();
        declaration->findLoops();
    }
    const GName& name = declaration->getClassName();
    // A duplicate name is only a warning and the rest is carried out all the same. Without a name
    // space there is nothing to be a duplicate in, so no message is given.
    if (!addProto(name, declaration) && getNameSpace())
        SnReadError::post(this, SnReadErrorSyntax, "Warning: duplicate %s in context %s",
                          external ? "EXTERNPROTO" : "PROTO", name.getString());
    declaration->setName(name);
    // Relative URLs resolve against the declaring scene.
    if (external && scene)
        external->setBaseUrl(scene->GetHomeUrl());
    // proto is null here when the declaration is not inside another PROTO's body; the scene then
    // keeps it, if there is one.
    if (!proto) {
        if (scene)
            scene->addProto(declaration);
        return true;
    }
    // A nested declaration lives as long as the body that names it; instances hold their own.
    for (size_t i = stack.size(); i-- > 0;)
        if (stack[i].scope) {
            stack[i].nestedProtos.push_back(declaration);
            break;
        }
    return true;
}

// Node children of a field declaration or a fieldValue are its value: an SFNode takes the last,
// an MFNode all of them in order, replacing what it held before.
bool SnXMLSAXParser::attachToField(StateInfo& holder, SnNode* child)
{
    if (auto* single = dynamic_cast<SnSFNode*>(holder.field)) {
        single->set(child, true);
    } else if (auto* list = dynamic_cast<SnMFNode*>(holder.field)) {
        // filled belongs to this one element. Its first node clears what the list held, such as
        // the default nodes of the PROTO, and later ones are appended. A second fieldValue for the
        // same field starts afresh and replaces the nodes of the first.
        if (!holder.filled)
            list->deleteAll();
        list->append(child);
    } else {
        return false;
    }
    // Marks the value as given, so it no longer counts as the default.
    holder.field->setDefault(false);
    holder.filled = true;
    return true;
}

bool SnXMLSAXParser::getAttribute(const Attributes& attributes, const char* name,
                                  GStringT<char>& value, bool required)
{
    // An attribute that is present but empty counts as found. When it is missing, value keeps what
    // it held, and a message is posted only if it was required.
    const int index = attributes.getIndex(name);
    if (index >= 0) {
        value = GStringT<char>(attributes.getValue(index));
        return true;
    }
    if (required)
        SnReadError::post(this, SnReadErrorNode, "Missing attribute \"%s\"", name);
    return false;
}

bool SnXMLSAXParser::getNodeReference(const Attributes& attributes, const char* name, SnNode*& node,
                                      bool required)
{
    GStringT<char> value;
    if (!getAttribute(attributes, name, value, required))
        return false;
    // Set to null when the name is unknown, but left untouched when the attribute itself is
    // missing.
    node = findReference(GName(value.getString()));
    if (!node) {
        SnReadError::post(this, SnReadErrorNode, "Unknown node reference \"%s\"",
                          value.getString());
        return false;
    }
    return true;
}

bool SnXMLSAXParser::setNodeField(SnNode* node, SnFieldData*, const char* name, const char* value)
{
    // Attributes such as xml:space and xml:lang belong to XML itself, so they are accepted without
    // looking for a field.
    if (std::strncmp(name, "xml:", 4) == 0)
        return true;
    SnField* field = node->getField(name);
    // Says nothing about an unknown name and leaves that to the caller: startNode passes over it,
    // while readProtoInstanceFieldValue reports it.
    if (!field)
        return false;
    if (setNodeField(node, field, value))
        return true;
    // The value is cut to 40 bytes in the message, since it may be megabytes long.
    SnReadError::post(
        this, SnReadErrorSyntax, "Couldn't read value for field \"%s\": \"%.40s\"%s", name, value,
        HoldsNaNOrInfinity(value) ? " (NaN and infinity are not numbers a world may hold)" : "");
    return false;
}

bool SnXMLSAXParser::setNodeField(SnNode* node, SnFieldData* fields, const char* name,
                                  const GStringT<char>& value)
{
    return setNodeField(node, fields, name, value.getString());
}

bool SnXMLSAXParser::setNodeField(SnNode*, SnField* field, const char* value)
{
    if (!field)
        return false;
    // Single values are read by the field itself; lists go through valueLexer.
    auto* multi = dynamic_cast<SnMField*>(field);
    if (!multi)
        return field->set(value);
    // Emptied first, so the new values replace the old ones and are not added to them.
    multi->makeRoom(0, false);
    // Read where it lies, not copied: an attribute may hold megabytes of values.
    valueLexer.setStringView(value, false);
    // Messages of the value reader point at the element's line, one per attribute; finding that
    // line costs a pass over the document, so it is asked for only when a message is said.
    valueLexer.line = locator ? 0 : 1;
    valueLexer.lastErrorLine = -1;
    // The result is held back until the lexer has let go of the text.
    const bool result = multi->readValueList(&valueLexer, -1);
    // Done even after a failed read, because the old content was cleared above and the field no
    // longer holds its default.
    multi->setDefault(false);
    valueLexer.setStringView("", false);  // the value lives only as long as its element's event
    return result;
}

// Text directly inside a Script element is its inline code: a CDATA section's as written, plain
// text without the blanks around it.
void SnXMLSAXParser::characters(const char ch[], int start, int length)
{
    if (length <= 0)
        return;
    // The parser may deliver one run of text in several calls, hence the appending. In a Script
    // holding " a " followed by a CDATA section "b", text becomes " a " and cdata becomes "b".
    // Text in any other element is dropped.
    const size_t n = stack.size();
    if (n >= 2 && stack[n - 1].kind == cdataElement && stack[n - 2].kind == scriptElement)
        stack[n - 2].cdata.append(ch + start, (size_t)length);
    else if (n >= 1 && stack[n - 1].kind == scriptElement)
        stack[n - 1].text.append(ch + start, (size_t)length);
}

// Keeps inline code as the script's url when the element gave no url, the way the writer emits
// scripts, so that written worlds read back with their code.
void SnXMLSAXParser::endScript(StateInfo& entry)
{
    const char* const blanks = " \t\r\n";
    // Once there is a CDATA section, plain text is ignored, since it is usually the line breaks
    // around the section. Several sections are joined in order.
    const std::string& written = entry.hasCData ? entry.cdata : entry.text;
    const size_t first = written.find_first_not_of(blanks);
    // Code of nothing but blanks, in a CDATA section too, leaves the url as it was.
    if (first == std::string::npos)
        return;
    auto* url = dynamic_cast<SnMFString*>(entry.node->getField("url"));
    // A url given as an attribute or through child elements wins over inline code.
    if (!url || url->getNum() != 0)
        return;
    // For the plain text "\n  f();\n" first is 3 and the last non-blank is 6, so substr(3, 4)
    // gives "f();".
    const std::string code = entry.hasCData
        ? written
        : written.substr(first, written.find_last_not_of(blanks) - first + 1);
    url->makeRoom(1, false);
    url->set1String(code.c_str(), 0);
    url->setDefault(false);
    // Told last, when the list has its final size and content.
    url->OnChanged();
}
void SnXMLSAXParser::startCDATA()
{
    // Marked before the push, while the Script's entry is still on top. An empty section counts as
    // well, though no characters event may follow it.
    if (!stack.empty() && stack.back().kind == scriptElement)
        stack.back().hasCData = true;
    // Pushed inside any element, so that endCDATA has an entry to pop and characters can tell a
    // section's text from the text around it.
    stack.emplace_back();
    stack.back().kind = cdataElement;
}

void SnXMLSAXParser::endCDATA()
{
    // The kind is checked so that an end without its start cannot pop the entry of an element.
    if (!stack.empty() && stack.back().kind == cdataElement)
        pop();
}
