/*
 * Carries out the operations that scene readers share: building message locations, binding and
 * finding DEF and PROTO names, creating nodes and fields, and recording header, IMPORT and EXPORT
 * statements in the scene. Names go to the current scope, the head of a chain linked through each
 * scope's outer pointer, so pushes and pops must balance. Loops found in dropped nodes gather in
 * one list during the read and are released at its end, or by the destructor. Without a scope,
 * look-ups answer null; without a scene, the statements that record into it answer false.
 */
#include "scenegraph/SnParser.h"

#include <algorithm>

#include "scenegraph/ISceneScope.h"
#include "scenegraph/SnDB.h"
#include "scenegraph/SnField.h"
#include "scenegraph/SnFieldFactory.h"
#include "scenegraph/SnImportExport.h"
#include "scenegraph/SnKindOf.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnNameSpace.h"
#include "scenegraph/SnNodeFactory.h"
#include "scenegraph/SnProto.h"
#include "scenegraph/SnReadError.h"
#include "scenegraph/SnReferenceLoops.h"

SnParser::SnParser() = default;
SnParser::~SnParser()
{
    // A read that named no scene to release into: only loops nothing else holds go.
    releaseDropped(nullptr);
}

void SnParser::getLocationString(GString& out) const
{
    if (line >= 0)
        out.FormatN(0, "line %3d", messageLine());
}

void SnParser::getLocationStringEx(GString& out) const
{
    out = fileName ? fileName : "";
    // The test is on line itself, so with line at -1 lineOrigin is never asked. With lineOrigin
    // answering 40 and line at 2, messageLine() is 42 and the text gains ": 42", padded to three
    // places.
    if (line >= 0) {
        GString number;
        number.FormatN(0, ":%3d", messageLine());
        out += number;
    }
}

// ---- scopes

SnNameSpace* SnParser::pushNameSpace(SnNameSpace* ns)
{
    // A null ns leaves the stack as it was but still answers the current top, so popping after
    // such a push would remove a scope that an outer reader is using.
    SnNameSpace* previous = nameSpace;
    if (ns) {
        // This overwrites ns's own link, so a scope already on the stack must not be pushed again:
        // the chain would become circular.
        ns->outer = previous;
        nameSpace = ns;
    }
    return previous;
}

SnNameSpace* SnParser::popNameSpace()
{
    SnNameSpace* removed = nameSpace;
    if (removed) {
        // The outer link is read before it is cleared. The stack holds plain pointers, so whoever
        // pushed the scope must keep it alive until here, as SnProto::read does with a Ref.
        nameSpace = removed->outer;
        removed->outer = nullptr;
    }
    return removed;
}

// ---- DEF names

bool SnParser::addReference(const GName& name, SnNode* node)
{
    if (!node)
        return false;
    // The node gets its name before the scope is checked, so a node read with no scope is still
    // named and the call still succeeds.
    node->setName(name, vrml2);
    if (!nameSpace)
        return true;
    // One look-up: a name already bound is replaced, and said so.
    if (!nameSpace->addNode(name, node, true))
        SnReadError::post(this, SnReadErrorDEF, "DEF '%s' already defined", name.getString());
    return true;
}

// The name is ignored: the binding is found by node, and the answer is true even when there was
// nothing to remove.
bool SnParser::removeReference(const GName&, SnNode* node)
{
    if (nameSpace && node)
        nameSpace->removeNode(node, true);
    return true;
}

bool SnParser::isOpen(const SnNode* node) const
{
    return std::find(openNodes.begin(), openNodes.end(), node) != openNodes.end();
}

bool SnParser::wouldContainItself(const SnNode* holder, const SnNode* node) const
{
    // While the definition of a Group G is open, a USE of G in a Group nested inside it answers
    // true; the same USE in a Script's field answers false. A null holder or node also answers
    // false.
    return holder && node && !SnIsKindOf(holder, "SnScript") && isOpen(node);
}

void SnParser::dropNode(SnNode* node)
{
    if (!node)
        return;
    // The list is made at the first drop, so a read that drops nothing never allocates it.
    if (!droppedLoops)
        droppedLoops = std::make_unique<SnMFNode>();
    SnLoopFinder(*droppedLoops).visit(node);
}

void SnParser::releaseDropped(ISceneScope* into)
{
    if (droppedLoops)
        SnReleaseDroppedLoops(*droppedLoops, into);
}

SnNode* SnParser::findReference(const GName& name) const
{
    return nameSpace ? nameSpace->findNode(name) : nullptr;
}

// ---- PROTO names

bool SnParser::addProto(const GName& name, SnProto* declaration)
{
    // False has two meanings here: an earlier PROTO of that name was replaced, or there is no
    // scope and nothing was recorded.
    return nameSpace ? nameSpace->addProto(name, declaration) : false;
}

SnProto* SnParser::findProto(const GName& name) const
{
    return nameSpace ? nameSpace->findProto(name, true) : nullptr;
}

// ---- fields

SnField* SnParser::createField(const GName& typeName)
{
    // A factory set on the parser replaces the built-in look-up entirely; a null from it is not
    // tried again by name.
    if (fieldFactory)
        return fieldFactory->createInstance(typeName);
    return SnField::createInstanceFromName(typeName);
}

// ---- header statements

bool SnParser::setProfile(const GName& profile)
{
    if (!scene)
        return false;
    scene->setProfile(profile);
    return true;
}

bool SnParser::addComponent(const GString& name, int level)
{
    // A missing scene answers false without a message, while an unsupported component is also
    // reported.
    if (!scene)
        return false;
    const bool supported = scene->addComponent(name, level);
    if (!supported)
        SnReadError::post(this, SnReadErrorComponent, "COMPONENT %s not supported",
                          name.getString());
    return supported;
}

bool SnParser::addMeta(const GString& name, const GString& content)
{
    return scene ? scene->addMeta(name, content) : false;
}

// ---- nodes

// A PROTO of that name in the scopes wins; then the parser's node factory, then the factory of
// every name the browser knows.
SnNode* SnParser::createInstance(const GName& typeName)
{
    SnNode* node = nullptr;
    // When the PROTO yields no instance, node stays null and the factories below are still tried.
    if (SnProto* proto = findProto(typeName))
        node = proto->createInstance(scene);
    if (!node && nodeFactory)
        node = nodeFactory->createInstance(typeName);
    // The comparison keeps the same factory from being asked twice for a name it has just failed
    // to make.
    if (!node && SnDB::OrvaneNodeFactory && SnDB::OrvaneNodeFactory != nodeFactory)
        node = SnDB::OrvaneNodeFactory->createInstance(typeName);
    if (!node) {
        SnReadError::post(this, SnReadErrorNode, "Unknown node class '%s'", typeName.getString());
        return nullptr;
    }
    if (scene && !node->getBrowser())
        if (IBrowserContext* browser = scene->getSceneNode()->getBrowser())
            node->attachBrowser(browser);
    return node;
}

// ---- IMPORT and EXPORT

// A name that is not defined is reported and nothing is recorded.
bool SnParser::addImport(const GName& inlineName, const GName& exportedName, const GName& localName)
{
    // An undefined name is reported, and the statement is still recorded (with no node).
    SnNode* inlineNode = findReference(inlineName);
    if (!inlineNode)
        SnReadError::post(this, SnReadErrorImportExport, "IMPORT: node %s is not defined\n",
                          inlineName.getString());
    SnImport* import = nullptr;
    if (!scene || !scene->addImport(inlineName, exportedName, localName, import))
        return false;
    import->setInline(inlineNode);
    // The local name is bound to the import node, not to the node inside the inline, so a later
    // findReference(localName) answers the import.
    addReference(localName, import);
    return true;
}

bool SnParser::addExport(const GName& localName, const GName& exportedName)
{
    SnNode* node = findReference(localName);
    if (!node)
        SnReadError::post(this, SnReadErrorImportExport, "EXPORT: node %s is not defined\n",
                          localName.getString());
    SnExport* exported = nullptr;
    if (!scene || !scene->addExport(localName, exportedName, exported))
        return false;
    // node may be null here: an undefined name is reported above, yet the export is recorded if
    // the scene accepts it.
    exported->node.set(node, true);
    return true;
}
