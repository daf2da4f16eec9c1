/*
 * Keeps the bookkeeping shared by scene readers: it forms message locations, stacks name spaces,
 * and passes DEF and PROTO names to the current name space and header statements to the scene.
 * Name spaces are chained through outer, so each push that adds one needs a matching pop before
 * the enclosing names are current again. The name space and the scene may both be absent, and each
 * method then has a plain answer instead of failing. Problems found in the text are posted through
 * SnReadError.
 */
#include "io/SnParser.h"

#include "io/SnNameSpace.h"
#include "io/SnReadError.h"
#include "player/SnScene.h"
#include "scenegraph/SnField.h"

SnParser::SnParser() = default;
SnParser::~SnParser() = default;

void SnParser::getLocationString(GString& out) const
{
    if (line >= 0)
        out.FormatN(0, "line %3d", line);
}

void SnParser::getLocationStringEx(GString& out) const
{
    out = fileName ? fileName : "";
    if (line >= 0) {
        GString number;
        number.FormatN(0, ":%3d", line);
        out += number;
    }
}

// ---- scopes

SnNameSpace* SnParser::pushNameSpace(SnNameSpace* ns)
{
    SnNameSpace* previous = nameSpace;
    // A null ns leaves the stack unchanged, yet the current name space is still answered.
    if (ns) {
        ns->outer = previous;
        nameSpace = ns;
    }
    return previous;
}

SnNameSpace* SnParser::popNameSpace()
{
    SnNameSpace* removed = nameSpace;
    if (removed) {
        nameSpace = removed->outer;
        // The link is cut so that a name space kept after the pop does not point at an enclosing
        // one that may be gone by then.
        removed->outer = nullptr;
    }
    return removed;
}

// ---- DEF names

bool SnParser::addReference(const GName& name, SnNode* node)
{
    if (!node)
        return false;
    // The node gets its name even when no name space is there to record it.
    node->setName(name, vrml2);
    if (!nameSpace)
        return true;
    // A repeated DEF is only reported: the new node is still added and the answer stays true, so
    // reading goes on.
    if (nameSpace->findNode(name))
        SnReadError::post(this, SnReadErrorDEF, "DEF '%s' already defined", name.getString());
    nameSpace->addNode(name, node, true);
    return true;
}

bool SnParser::removeReference(const GName&, SnNode* node)
{
    // The entry is found by node, not by name, and a missing node or name space still counts as
    // success.
    if (nameSpace && node)
        nameSpace->removeNode(node, true);
    return true;
}

SnNode* SnParser::findReference(const GName& name) const
{
    return nameSpace ? nameSpace->findNode(name) : nullptr;
}

// ---- PROTO names

bool SnParser::addProto(const GName& name, SnProto* declaration)
{
    return nameSpace ? nameSpace->addProto(name, declaration) : false;
}

SnProto* SnParser::findProto(const GName& name) const
{
    return nameSpace ? nameSpace->findProto(name, true) : nullptr;
}

// ---- fields

SnField* SnParser::createField(const GName& typeName)
{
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
    if (!scene)
        return false;
    // The scene decides what is supported; a refusal is posted here and also handed back to the
    // caller.
    const bool supported = scene->addComponent(name, level);
    if (!supported)
        SnReadError::post(this, SnReadErrorComponent, "COMPONENT %s not supported", name.getString());
    return supported;
}

bool SnParser::addMeta(const GString& name, const GString& content)
{
    return scene ? scene->addMeta(name, content) : false;
}

// ---- nodes

// Node types come from the prototypes in the name spaces and from the node factories; until
// those are present every type name is unknown here.
SnNode* SnParser::createInstance(const GName& typeName)
{
    SnReadError::post(this, SnReadErrorNode, "Unknown node class '%s'", typeName.getString());
    return nullptr;
}

// ---- IMPORT and EXPORT

// The scene keeps no import and export records yet: the statements are checked and answer false.
bool SnParser::addImport(const GName& inlineName, const GName&, const GName&)
{
    if (!findReference(inlineName))
        SnReadError::post(this, SnReadErrorImportExport, "IMPORT: node %s is not defined\n",
                          inlineName.getString());
    return false;
}

bool SnParser::addExport(const GName& localName, const GName&)
{
    if (!findReference(localName))
        SnReadError::post(this, SnReadErrorImportExport, "EXPORT: node %s is not defined\n",
                          localName.getString());
    return false;
}
