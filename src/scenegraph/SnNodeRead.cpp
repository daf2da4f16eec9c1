// Reading nodes and the statements between them in the classic encoding: DEF, USE, a node's
// body, ROUTE, IMPORT, EXPORT, META, PROFILE and COMPONENT.

#include <cstring>

#include "base/GReporter.h"
#include "scenegraph/ISceneScope.h"
#include "scenegraph/SnExternProto.h"
#include "scenegraph/SnField.h"
#include "scenegraph/SnFieldData.h"
#include "scenegraph/SnKeyword.h"
#include "scenegraph/SnKindOf.h"
#include "scenegraph/SnNameSpace.h"
#include "scenegraph/SnNode.h"
#include "scenegraph/SnParser.h"
#include "scenegraph/SnProto.h"
#include "scenegraph/SnReadError.h"
#include "scenegraph/SnTextParser.h"

namespace {

// Node nesting read from a file is bounded so that a deep file cannot overflow the stack; every
// level costs a handful of reader frames.
const int maxNodeNesting = 256;
thread_local int nodeNesting = 0;

class NestingGuard {
public:
    NestingGuard() { ++nodeNesting; }
    ~NestingGuard() { --nodeNesting; }
    bool tooDeep() const { return nodeNesting > maxNodeNesting; }
};

// Skips raw characters up to the `close` that ends a group whose `open` was read, or to the end
// of input. Groups nest; characters inside quoted strings and comments do not count. Answers
// whether the closing character was found.
bool skipToClosing(SnTextParser* parser, char open, char close)
{
    int depth = 1;
    bool quoted = false, escaped = false, comment = false;
    char c;
    while (parser->get(c)) {
        if (c == '\n' || c == '\r') {
            if (c == '\n')
                parser->line++;
            comment = false;
            continue;
        }
        if (comment)
            continue;
        if (quoted) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                quoted = false;
            continue;
        }
        if (c == '"')
            quoted = true;
        else if (c == '#')
            comment = true;
        else if (c == open)
            depth++;
        else if (c == close && --depth == 0)
            return true;
    }
    return false;
}

// Skips the body of a node whose opening brace was read.
bool skipToClosingBrace(SnTextParser* parser)
{
    return skipToClosing(parser, '{', '}');
}

// A PROTO or EXTERNPROTO is read by its declaration class.
bool readProtoDeclaration(SnTextParser* parser, const GName& keyword)
{
    // A declaration's body is read by the same reader: it nests like a node.
    NestingGuard nesting;
    if (nesting.tooDeep()) {
        SnReadError::post(parser, SnReadErrorSyntax, "(%s) Declarations nested more than %d deep",
                          keyword.getString(), maxNodeNesting);
        return false;
    }
    if (keyword == SnKeyword::proto)
        return SnProto::read(parser) != nullptr;
    return SnExternProto::read(parser) != nullptr;
}

// Reads a word and reports a statement error when none stands there.
bool readName(SnTextParser* parser, GName& name, const char* message)
{
    if (parser->read(name, true))
        return true;
    SnReadError::post(parser, SnReadErrorSyntax, "%s", message);
    return false;
}

bool readKeyword(SnTextParser* parser, const GName& keyword, const char* message)
{
    GName word;
    if (parser->read(word, true) && word == keyword)
        return true;
    if (!word.isEmpty())
        parser->putBack(word.getString());
    SnReadError::post(parser, SnReadErrorSyntax, "%s", message);
    return false;
}

bool readDot(SnTextParser* parser, const char* message)
{
    char c;
    if (parser->read(c) && c == '.')
        return true;
    parser->putBack(c);
    SnReadError::post(parser, SnReadErrorSyntax, "%s", message);
    return false;
}

}  // namespace

bool SnNode::read(SnTextParser* parser, SnNode*& node)
{
    node = nullptr;
    for (;;) {
        GName word;
        if (!parser->read(word, true)) {
            if (parser->eof())
                return false;
            // No word: only the end of an enclosing list or body may follow.
            char c;
            if (parser->read(c)) {
                parser->putBack(c);
                if (c != ']' && c != '}' && c != ',') {
                    SnReadError::post(parser, SnReadErrorSyntax,
                                      "Expected a node, USE or NULL; got '%c'", c);
                    return false;
                }
            }
            return true;
        }
        if (word == SnKeyword::null)
            return true;
        if (word == SnKeyword::use) {
            node = readReference(parser);
            if (node && parser->wouldContainItself(parser->innermostOpenNode(), node)) {
                // Left out as NULL: the node would be part of itself.
                SnReadError::post(parser, SnReadErrorNode,
                                  "USE %s inside its own definition would make the node contain "
                                  "itself; left out\n",
                                  node->getName().getString());
                node = nullptr;
                return true;
            }
            return node != nullptr;
        }
        if (word == SnKeyword::proto || word == SnKeyword::externProto) {
            if (!readProtoDeclaration(parser, word))
                return false;
            continue;
        }
        if (word == SnKeyword::route) {
            if (!readRoute(parser))
                return false;
            continue;
        }
        if (word == SnKeyword::meta) {
            if (!readMeta(parser))
                return false;
            continue;
        }
        if (word == SnKeyword::export_) {
            if (!readExport(parser))
                return false;
            continue;
        }
        if (word == SnKeyword::import_) {
            if (!readImport(parser))
                return false;
            continue;
        }
        return readNode(parser, word, node);
    }
}

bool SnNode::readNode(SnTextParser* parser, GName& word, SnNode*& node)
{
    node = nullptr;
    GName typeName = word, defName;
    if (word == SnKeyword::def) {
        GName type;
        parser->readNodeName(defName);
        const bool gotType = !defName.isEmpty() && parser->read(type, true);
        if (!gotType && parser->eof()) {
            SnReadError::post(parser, SnReadErrorPrematureEnd,
                              "Premature end of file or bad character after %s", "DEF");
            return false;
        }
        if (defName.isEmpty()) {
            SnReadError::post(parser, SnReadErrorSyntax, "No valid name given after %s", "DEF");
            return false;
        }
        if (type.isEmpty()) {
            SnReadError::post(parser, SnReadErrorSyntax, "Invalid definition of %s",
                              defName.getString());
            return false;
        }
        typeName = type;
    }

    char c;
    if (!parser->read(c)) {
        SnReadError::post(parser, SnReadErrorPrematureEnd, "(%s) Expected '%c'; got EOF",
                          typeName.getString(), '{');
        return false;
    }
    if (c != '{') {
        SnReadError::post(parser, SnReadErrorSyntax,
                          "(%s) Expected '%c'; got '%c', non standard field ? ",
                          typeName.getString(), '{', c);
        return false;
    }

    if (!readNodeInstance(parser, typeName, defName, node)) {
        // A node that could not be made or read is left out; once its body has been skipped
        // whole, reading goes on after it as after NULL.
        return skipToClosingBrace(parser);
    }

    if (!parser->read(c)) {
        SnReadError::post(parser, SnReadErrorPrematureEnd, "(%s) Expected '%c'; got EOF",
                          typeName.getString(), '}');
        return false;
    }
    if (c == '}')
        return true;
    SnReadError::post(parser, SnReadErrorSyntax,
                      "(%s) Expected '%c'; got '%c', ignoring extra data", typeName.getString(),
                      '}', c);
    parser->putBack(c);
    int depth = 1;
    while (parser->read(c)) {
        if (c == '"') {  // a string of the extra data: braces inside it do not count
            parser->putBack(c);
            GString skipped;
            parser->read(skipped);
            continue;
        }
        if (c == '{')
            depth++;
        else if (c == '}' && --depth == 0)
            return true;
    }
    return false;
}

bool SnNode::readNodeInstance(SnTextParser* parser, const GName& typeName, const GName& defName,
                              SnNode*& node)
{
    node = nullptr;
    NestingGuard nesting;
    if (nesting.tooDeep()) {
        SnReadError::post(parser, SnReadErrorSyntax, "(%s) Nodes nested more than %d deep",
                          typeName.getString(), maxNodeNesting);
        return false;
    }
    SnNode* created = parser->createInstance(typeName);
    if (!created)
        return false;
    if (!defName.isEmpty())
        parser->addReference(defName, created);

    created->AddRef();
    parser->openNode(created);
    const bool ok = created->readInstance(parser);
    parser->closeNode();
    if (ok && (created->getFlags() & initAfterSetValues))
        created->InitAfterSetValues();
    if (!ok) {
        // A node that could not be read does not enter the scene: its DEF name goes, and so do
        // the routes made to it and, when nothing else holds it, the node (loops among what it
        // holds included, once the read is over).
        if (!defName.isEmpty())
            parser->removeReference(defName, created);
        if (parser->scene)
            parser->scene->deleteRoutesOf(created);
        parser->dropNode(created);
        created->Release();
        return false;
    }
    created->refCount--;  // given back without deleting: the caller takes it
    node = created;
    return true;
}

bool SnNode::readInstance(SnTextParser* parser)
{
    SnFieldData* fd = getFieldData();
    return fd ? fd->read(parser, this, true) : true;
}

SnNode* SnNode::readReference(SnTextParser* parser)
{
    GName name;
    if (!parser->readNodeName(name) || (name.isEmpty() && parser->eof())) {
        SnReadError::post(parser, SnReadErrorPrematureEnd, "Premature end of file after USE");
        return nullptr;
    }
    SnNode* node = parser->findReference(name);
    if (!node)
        SnReadError::post(parser, SnReadErrorNode, "Unknown node reference \"%s\"",
                          name.getString());
    return node;
}

bool SnNode::readRoute(SnTextParser* parser)
{
    // Holds a node for the length of the statement, giving the count back without deleting.
    struct Hold {
        SnNode* node;
        explicit Hold(SnNode* n) : node(n) { node->refCount++; }
        ~Hold() { node->refCount--; }
    };
    SnNode* from = readReference(parser);
    if (!from)
        return false;
    Hold holdFrom(from);
    GName eventOut, eventIn;
    if (!readDot(parser, "Couldn't read ROUTE source event, '.' expected .\n") ||
        !readName(parser, eventOut, "Couldn't read ROUTE source event, event name expected.\n") ||
        !readKeyword(parser, SnKeyword::to, "Error reading ROUTE, \"TO\" expected.\n"))
        return false;
    SnNode* to = readReference(parser);
    if (!to)
        return false;
    Hold holdTo(to);
    if (!readDot(parser, "Couldn't read ROUTE target event, '.' expected .\n") ||
        !readName(parser, eventIn, "Couldn't read ROUTE source event, event name expected.\n"))
        return false;
    // A route between nodes that nothing holds would die with them at once.
    if (from->getRefCount() <= 1 || to->getRefCount() <= 1)
        return true;
    if (!addRoute(parser, from, eventOut, to, eventIn))
        SnReadError::post(parser, SnReadErrorRoute,
                          "Warning could not add ROUTE, duplicate route ?\n");
    return true;
}

bool SnNode::readImport(SnTextParser* parser)
{
    GName inlineName, exportedName, localName;
    if (!readName(parser, inlineName, "Couldn't read IMPORT inlineNodeNameId,name expected.\n") ||
        !readDot(parser, "Couldn't read IMPORT inlineNodeNameId, '.' expected .\n") ||
        !readName(parser, exportedName,
                  "Couldn't read IMPORT exportedNodeNameId,name expected.\n") ||
        !readKeyword(parser, SnKeyword::as, "Error reading IMPORT, \"AS\" expected.\n") ||
        !readName(parser, localName,
                  "Couldn't read IMPORT inlineNodeNameId.exportedNodeNameId AS nodeNameId, name "
                  "expected.\n"))
        return false;
    parser->addImport(inlineName, exportedName, localName);
    return true;
}

bool SnNode::readExport(SnTextParser* parser)
{
    GName localName, exportedName;
    if (!readName(parser, localName, "Couldn't read EXPORT nodeNameId, name expected.\n") ||
        !readKeyword(parser, SnKeyword::as, "Error reading EXPORT, \"AS\" expected.\n") ||
        !readName(parser, exportedName,
                  "Couldn't read EXPORT exportedNodeNameId, name expected.\n"))
        return false;
    parser->addExport(localName, exportedName);
    return true;
}

bool SnNode::readMeta(SnTextParser* parser)
{
    GString key, value;
    char c;
    if (!parser->read(c) || (parser->putBack(c), c != '"') || !parser->read(key)) {
        SnReadError::post(parser, SnReadErrorSyntax,
                          "Couldn't read META metakey,string expected.\n");
        return false;
    }
    if (!parser->read(c) || (parser->putBack(c), c != '"') || !parser->read(value)) {
        SnReadError::post(parser, SnReadErrorSyntax,
                          "Couldn't read META metakey metavalue,string expected.\n");
        return false;
    }
    parser->addMeta(key, value);
    return true;
}

bool SnNode::readX3DHeader(SnTextParser* parser)
{
    GName word;
    if (parser->read(word, true) && word == SnKeyword::profile)
        return readProfile(parser);
    SnReadError::post(parser, SnReadErrorSyntax, "PROFILE expected");
    if (!word.isEmpty())
        parser->putBack(word.getString());
    return false;
}

bool SnNode::readProfile(SnTextParser* parser)
{
    GName profile;
    if (!readName(parser, profile, "Couldn't read PROFILE profileNameId,name expected.\n"))
        return false;
    parser->setProfile(profile);
    for (;;) {
        GName word;
        if (!parser->read(word, true))
            return true;
        if (word != SnKeyword::component) {
            parser->putBack(word.getString());
            return true;
        }
        // The name and its level, joined by ':', make one component text.
        GName name;
        if (!parser->read(name, true)) {
            SnReadError::post(parser, SnReadErrorSyntax,
                              "Couldn't read COMPONENT componentNameId:componentSupportLevel.\n");
            return false;
        }
        GString text(name.getString());
        if (!std::strchr(name.getString(), ':')) {
            char c;
            int level = 0;
            if (!parser->get(c) || c != ':' || !parser->read(level)) {
                SnReadError::post(
                    parser, SnReadErrorSyntax,
                    "Couldn't read COMPONENT componentNameId:componentSupportLevel.\n");
                return false;
            }
            GString number;
            number.FormatN(0, ":%d", level);
            text += number;
        }
        parser->addComponent(text, -1);
    }
}

bool SnNode::readRouteOrProto(SnTextParser* parser, const GName& word)
{
    if (word == SnKeyword::proto || word == SnKeyword::externProto)
        return readProtoDeclaration(parser, word);
    if (word == SnKeyword::route)
        return readRoute(parser);
    if (word == SnKeyword::export_)
        return readExport(parser);
    if (word == SnKeyword::import_)
        return readImport(parser);
    return false;
}

bool SnNode::readRoutesOrProtos(SnTextParser* parser)
{
    // Made once: every node of a list asks.
    static const GName words[] = {SnKeyword::proto, SnKeyword::externProto, SnKeyword::route,
                                  SnKeyword::export_, SnKeyword::import_};
    for (;;) {
        // Between the nodes of a list: a node's word seen in place is left for the node's reading
        // to take, rather than looked up here and put back.
        if (parser->nextNameIsNoneOf(words, 5))
            return true;
        // Most often the list or the body ends after its last node: no statement stands there.
        char c;
        if (parser->peek(c) && !GName::isIdentStartChar(c, parser->vrml2))
            return true;
        GName word;
        if (!parser->read(word, true))
            return parser->eof() ? parser->ok : true;
        if (!readRouteOrProto(parser, word)) {
            if (word == SnKeyword::proto || word == SnKeyword::externProto ||
                word == SnKeyword::route || word == SnKeyword::export_ ||
                word == SnKeyword::import_)
                return false;
            parser->putBack(word.getString());
            return true;
        }
    }
}

ISceneScope* SnNode::newStringScene(SnTextParser* parser, SnNode* owner)
{
    ISceneScope* scene = ISceneScope::NewScene();
    if (!scene)
        return nullptr;  // no scene class is linked in (a tool that runs scripts alone)
    scene->AddRef();
    if (owner) {
        scene->getSceneNode()->attachBrowser(owner->getBrowser());
    }
    parser->scene = scene;
    parser->pushNameSpace(scene->getNameSpace());
    return scene;
}

void SnNode::endStringScene(SnTextParser* parser, ISceneScope* scene)
{
    parser->releaseDropped(scene);
    parser->popNameSpace();
    parser->scene = nullptr;
    scene->Release();
}

bool SnNode::readFieldFromString(SnField& field, const char* text)
{
    SnTextParser parser;
    parser.setString(text ? text : "", false);
    parser.version = 2.0f;
    parser.vrml2 = true;
    ISceneScope* scene = newStringScene(&parser, field.getOwner());
    if (!scene) {
        if (GReporter* reporter = GReporter::current)
            reporter->Error("Nodes cannot be read from text here: there is no scene to read "
                            "them into");
        return false;
    }
    const bool ok = field.readValue(&parser);
    endStringScene(&parser, scene);
    return ok;
}
