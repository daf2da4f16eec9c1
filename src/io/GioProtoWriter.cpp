// GioTraversal: writing PROTO and EXTERNPROTO declarations, their IS links and instances, and
// the EXTERNPROTO declarations of extension node types.

#include <cstdio>
#include <cstring>
#include <string>

#include "base/AStream.h"
#include "io/GioTraversal.h"
#include "scenegraph/SnExternProto.h"
#include "scenegraph/SnFactoryNames.h"
#include "scenegraph/SnField.h"
#include "scenegraph/SnFieldData.h"
#include "scenegraph/SnFieldEntry.h"
#include "scenegraph/SnFollowerNames.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnNode.h"
#include "scenegraph/SnProto.h"
#include "scenegraph/SnProtoConnection.h"
#include "scenegraph/SnProtoInstance.h"
#include "scenegraph/SnRoute.h"
#include "scenegraph/SnSFNode.h"

// The domains are those whose URNs the EXTERNPROTO reader resolves to built-in node classes.
const char* GioTraversal::extensionLibraryDomain = SnExternProto::generalUrnDomains[0];
// The two host constants supply the resolvable web addresses that DoProtoForNode lists after the
// URN, one for followers and one for the other extension types.
const char* GioTraversal::extensionLibraryHost = "http://www.orvane.org";
const char* GioTraversal::followerLibraryDomain = SnExternProto::followerUrnDomain;
const char* GioTraversal::followerLibraryHost = "http://followers.orvane.org";

namespace {

// Whether X3D defines the node type: every factory name but the browser's own extensions.
bool IsStandardX3DType(const char* type)
{
    // A linear search through the factory tables by exact, case-sensitive name. A name that stands
    // in a skipped group as well as in another one still counts as standard, because the other
    // group is searched too.
    for (int g = 0; g < SnFactoryNames::nodeGroupCount; g++) {
        const SnFactoryGroup& group = SnFactoryNames::nodeGroups[g];
        // Only a group tested by anyBitSet with a mask of exactly 0x08 is passed over. A group
        // whose mask merely includes that bit, such as 0x0C, is still searched.
        if (group.when == SnFactoryGroup::anyBitSet && group.mask == 0x08)
            continue;
        for (int i = 0; i < group.count; i++)
            if (std::strcmp(group.names[i].typeName, type) == 0)
                return true;
    }
    return false;
}

// Depth-first search through the type and its base classes, comparing class names as text. The
// bases array ends with a null pointer, and a type may have several bases, so each branch is
// followed until one matches. A null type matches nothing.
bool DerivesFrom(const TypeInfo* type, const char* const* names, int count)
{
    if (!type)
        return false;
    for (int i = 0; i < count; i++)
        if (std::strcmp(type->name, names[i]) == 0)
            return true;
    for (const TypeInfo** base = type->bases; base && *base; ++base)
        if (DerivesFrom(*base, names, count))
            return true;
    return false;
}

// Nodes that stand in fields other than children (appearance, geometry, textures, ...): an
// expansion of one such node is written in place of the instance.
bool StandsOutsideChildren(SnNode* node)
{
    // These are run-time class names that DerivesFrom compares as strings, so renaming one of the
    // classes needs the same change here; the compiler will not notice a mismatch.
    static const char* const bases[] = {
        "SnAppearanceNode", "SnAudioNode", "SnGeometryNode", "SnGeometryAttribute",
        "SnTexture",        "SnMaterial",  "SnAttribute",    "SnTextureTransformNode"};
    return DerivesFrom(node->Id().get(), bases, (int)(sizeof bases / sizeof bases[0]));
}

}  // namespace

// Appends to links the IS links of one field of the node, taken first from the field's own
// connections and then from the node's. fieldLinked may be null; it is only ever set to true here,
// so the caller must initialise it.
void GioTraversal::gatherIsLinks(SnNode* node, int index, std::vector<IsLink>& links,
                                 bool* fieldLinked)
{
    // Entries before start came from earlier calls and are left alone. With two entries present
    // and connections met in the order C, B, A, each is inserted at position 2, which leaves A, B,
    // C behind the old pair.
    const size_t start = links.size();
    auto add = [&](const GName& nodeField, const SnFieldEntry* entry) {
        // An interface index without an entry has no protoField name to write, so the link is
        // dropped.
        if (!entry)
            return;
        for (size_t i = start; i < links.size(); i++)
            if (links[i].nodeField == nodeField && links[i].protoField == entry->name)
                return;
        // Lists hold the newest link first: insert in front to keep reading order.
        links.insert(links.begin() + (long)start, IsLink {nodeField, entry->name});
    };
    // A field's own link: its value comes from an interface field.
    if (SnField* field = fieldAt(node, index)) {
        // Connections of other kinds share this list, so each is tested before the cast. A link
        // whose proto is null has no interface to name and is skipped.
        for (SnConnectionBase* c = field->getConnections(); c; c = c->next) {
            if (!c->IsA(SnProtoIsConnection::info))
                continue;
            auto* link = static_cast<SnProtoIsConnection*>(c);
            if (!link->proto)
                continue;
            add(node->getFieldName(index),
                link->proto->getInterface().getEntry(link->interfaceIndex));
            if (fieldLinked)
                *fieldLinked = true;
        }
    }
    // The node's own list mixes links for all its fields and events, hence the comparison with
    // index in both branches.
    for (SnConnectionBase* c = node->getConnections(); c; c = c->next) {
        SnProto* proto = nullptr;
        int interfaceIndex = -1;
        GName nodeField;
        if (c->IsA(SnProtoFieldIsConnection::info)) {
            auto* link = static_cast<SnProtoFieldIsConnection*>(c);
            if (link->nodeFieldIndex != index)
                continue;
            proto = link->proto;
            interfaceIndex = link->interfaceIndex;
            nodeField = node->getFieldName(index);
            if (fieldLinked)
                *fieldLinked = true;
        } else if (c->IsA(SnProtoEventIsConnection::info)) {
            auto* link = static_cast<SnProtoEventIsConnection*>(c);
            if (link->nodeFieldIndex != index)
                continue;
            proto = link->proto;
            interfaceIndex = link->interfaceIndex;
            // A one-way link names the event it carries; both ways name the field itself.
            if (link->routeIn && !link->routeOut)
                nodeField = node->getEventInName(index);
            else if (link->routeOut && !link->routeIn)
                nodeField = node->getEventOutName(index);
            // The field name also serves when no direction is set or the event name is empty. Only
            // a two-way link marks the field as linked, since a link for one event alone does not
            // supply the field's value.
            if (nodeField.isEmpty() || (link->routeIn && link->routeOut)) {
                nodeField = node->getFieldName(index);
                if (fieldLinked && link->routeIn && link->routeOut)
                    *fieldLinked = true;
            }
        } else {
            continue;
        }
        // A link without a proto passes a null entry, which add ignores.
        add(nodeField, proto ? proto->getInterface().getEntry(interfaceIndex) : nullptr);
    }
}

// Writes one connect element for each gathered link, in list order. An empty list writes nothing,
// so nodes without links get no empty IS element.
void GioTraversal::writeIsElement(const std::vector<IsLink>& links)
{
    if (links.empty())
        return;
    stream->BeginTag("IS", true);
    for (const IsLink& link : links) {
        stream->BeginTagOpen("connect", true);
        writeXMLAttribute("nodeField", GString(link.nodeField.getString()), '"');
        writeXMLAttribute("protoField", GString(link.protoField.getString()), '"');
        stream->EndTagClose();
    }
    stream->EndTag("IS", true);
    stream->SetNl();
}

// Writes the interface entries from index first onwards. PROTO passes withValues as true;
// EXTERNPROTO passes false, because its defaults come from the referenced definition. Returns 0
// when there is nothing to write from and 1 otherwise, even if no entry was left to write.
int GioTraversal::DoInterface(SnFieldData* data, bool withValues, int first)
{
    if (!isWriting() || !data)
        return 0;
    for (int i = first; i < data->getNumFields(); i++) {
        SnFieldEntry* entry = data->getEntry(i);
        // Defaults belong to fields only; events carry none.
        SnField* value = withValues &&
                (entry->kind == SnFieldKindField || entry->kind == SnFieldKindExposedField)
            ? entry->defaultValue
            : nullptr;
        if (!xmlEncoding) {
            stream->SetNl();
            // The access keyword depends on the version: VRML97 says exposedField where X3D says
            // inputOutput. The XML branch below passes true instead, as that encoding exists for
            // X3D alone.
            stream->w(entry->getFieldType(x3d));
            stream->w(entry->getType());
            stream->w(entry->name.getString());
            if (value)
                writeInterfaceDefault(value);
            continue;
        }
        // The value is written in XML too, so that the declaration's defaults read back.
        stream->BeginTagOpen("field", true);
        writeXMLAttribute("accessType", GString(entry->getFieldType(true)), '"');
        writeXMLAttribute("name", GString(entry->name.getString()), '"');
        writeXMLAttribute("type", GString(entry->getType()), '"');
        // Nodes cannot be held in an XML attribute, so a node-valued default becomes child
        // elements between the field tags. Any other default goes into the value attribute, and an
        // entry without one gets no such attribute.
        const SnFieldClass valueClass = value ? value->getFieldType() : SnNoFieldClass;
        if (valueClass == SnSFNodeClass || valueClass == SnMFNodeClass) {
            stream->Sep('>');
            stream->SetNl();
            // Cleared before and after the default, so that its nodes do not take up a container
            // field meant for a node outside the declaration, and none left over reaches the next
            // entry.
            pendingContainerField = nullptr;
            writeInterfaceDefault(value);
            pendingContainerField = nullptr;
            stream->EndTag("field", true);
        } else {
            if (value)
                writeValueAttribute("value", value);
            stream->EndTagClose();
        }
        stream->SetNl();
    }
    return 1;
}

// Marks the value as the default being written while its nodes are traversed, which is what
// sharedWithInstancesOnly consults. The previous mark is put back because a default can lead to
// another declaration with defaults of its own.
void GioTraversal::writeInterfaceDefault(SnField* value)
{
    SnField* const outer = defaultWritten;
    defaultWritten = value;
    DoFieldValue(value);
    defaultWritten = outer;
}

// Tells whether the node is a direct value of the default being written. Nodes deeper inside that
// default do not count, and with no default being written both casts give null and the answer is
// false.
bool GioTraversal::sharedWithInstancesOnly(SnNode* node) const
{
    if (auto* single = dynamic_cast<SnSFNode*>(defaultWritten))
        return single->getValue() == node;
    if (auto* list = dynamic_cast<SnMFNode*>(defaultWritten))
        for (int k = 0; k < list->getNum(); k++)
            if (list->get1(k) == node)
                return true;
    return false;
}

// Returns the entry's default only if it holds nodes, since only those can need declarations of
// their own. Events, missing defaults and plain values give null.
SnField* GioTraversal::interfaceDefault(SnFieldEntry* entry)
{
    if (entry->kind != SnFieldKindField && entry->kind != SnFieldKindExposedField)
        return nullptr;
    SnField* value = entry->defaultValue;
    const SnFieldClass type = value ? value->getFieldType() : SnNoFieldClass;
    return type == SnSFNodeClass || type == SnMFNodeClass ? value : nullptr;
}

// Collects the direct nodes of a single or multiple node field, leaving out null entries. Null or
// any other field type gives an empty list. The pointers own nothing, so the field must keep its
// nodes while the list is used.
std::vector<SnNode*> GioTraversal::nodesOf(SnField* value)
{
    std::vector<SnNode*> nodes;
    if (auto* single = dynamic_cast<SnSFNode*>(value)) {
        if (single->getValue())
            nodes.push_back(single->getValue());
    } else if (auto* list = dynamic_cast<SnMFNode*>(value)) {
        for (int k = 0; k < list->getNum(); k++)
            if (SnNode* node = list->get1(k))
                nodes.push_back(node);
    }
    return nodes;
}

// Claims a declaration name and returns false if it is already taken. The name is also noted in
// scopeProtos, when there is one, so that DoProto can release it at the end of the enclosing body.
bool GioTraversal::enterWrittenProto(const GName& name, SnNode* declaration)
{
    void* bound = nullptr;
    if (writtenProtos.find(SnDict::Key(name.getString()), bound))
        return false;
    writtenProtos.enter(SnDict::Key(name.getString()), declaration);
    if (scopeProtos)
        scopeProtos->push_back(name);
    return true;
}

// Dry-run counterpart of enterWrittenProto: it queues a declaration unless its name is already
// written or queued. The name is deliberately not entered in writtenProtos, or the real pass would
// take the declaration for written and omit it. gathering must not be null.
bool GioTraversal::gather(const GName& name, const Declaration& declaration)
{
    void* bound = nullptr;
    if (writtenProtos.find(SnDict::Key(name.getString()), bound))
        return false;
    for (const Declaration& known : *gathering) {
        // extensionType tells what the pointer really is: an ordinary node known by its output
        // type name, or an SnProto. The cast is valid only while callers set the flag to match.
        const GName knownName = known.extensionType
            ? GName(outputTypeName(known.node))
            : static_cast<SnProto*>(known.node)->getClassName();
        if (knownName == name)
            return false;
    }
    gathering->push_back(declaration);
    return true;
}

// Writes the declarations the given nodes need before the nodes themselves, in two passes: a
// traversal into a discarded stream collects them, then each is written to the real stream. This
// keeps declarations from landing in the middle of a node's fields. Null nodes are skipped.
void GioTraversal::declareAhead(const std::vector<SnNode*>& nodes)
{
    // Inside a dry run the outer level declares what this one needs.
    if (!isWriting() || gathering)
        return;
    // A dry run writes the nodes where nothing is kept: every declaration asked for on the way
    // is gathered in order, and the DEF names it wrote are forgotten again.
    AStream nowhere("/dev/null", "w");
    // The dry run copies the real stream's syntax and punctuation so that it formats its output
    // the same way.
    nowhere.syntax = stream->syntax;
    nowhere.commentChar = stream->commentChar;
    nowhere.quoteChar = stream->quoteChar;
    nowhere.blockOpen = stream->blockOpen;
    nowhere.blockClose = stream->blockClose;
    nowhere.listOpen = stream->listOpen;
    nowhere.listClose = stream->listClose;
    nowhere.listSep = stream->listSep;
    // If the null device cannot be opened, nothing is declared ahead; DoProtoInstance still asks
    // for its declaration when the instance is reached.
    if (!nowhere.isWriting())
        return;
    std::vector<Declaration> found;
    std::vector<GName> names;
    AStream* const real = stream;
    std::vector<GName>* const outerNames = scopeNames;
    const char* const container = pendingContainerField;
    // From here until the restore below, all output goes to a local stream and declarations are
    // only queued. These members must be reset before the function returns, because they point at
    // local variables.
    stream = &nowhere;
    scopeNames = &names;
    gathering = &found;
    for (SnNode* node : nodes) {
        pendingContainerField = nullptr;
        if (node)
            node->Traverse(*this);
    }
    // Has to be null again before the queue is written, otherwise DoProto and its siblings would
    // only gather once more.
    gathering = nullptr;
    stream = real;
    scopeNames = outerNames;
    pendingContainerField = container;
    // Without this, the real pass would find the names already used and refer to nodes whose
    // definitions went only to the discarded stream.
    for (const GName& name : names)
        writtenNames.remove(SnDict::Key(name.getString()));
    // Only the first level is queued, since a gathered PROTO returns before its body is visited.
    // If a node needs A and A's body uses B, found holds A alone; B is discovered when A is
    // written, and is declared inside A's body.
    for (const Declaration& declaration : found) {
        if (declaration.extensionType)
            DoProtoForNode(declaration.node);
        else
            declaration.node->Traverse(*this);
    }
    pendingContainerField = container;
}

// Returns 0 when not writing, 1 when the declaration was written or newly gathered, and 2 when its
// name was already known.
int GioTraversal::DoProto(SnProto* proto)
{
    if (!isWriting())
        return 0;
    const GName name = proto->getClassName();
    if (gathering)
        return gather(name, {proto, false}) ? 1 : 2;
    void* bound = nullptr;
    // Checked before the defaults are looked at, so a known PROTO causes no further declarations.
    // enterWrittenProto checks again afterwards, because declaring what the defaults need may have
    // written this same PROTO.
    if (writtenProtos.find(SnDict::Key(name.getString()), bound))
        return 2;
    // What the interface defaults need is declared at this level, before the statement: nothing
    // may stand between a declaration's brackets but its interface.
    SnFieldData& interface = proto->getInterface();
    for (int i = 0; i < interface.getNumFields(); i++)
        if (SnField* value = interfaceDefault(interface.getEntry(i))) {
            // Set for the dry run as well, so that sharedWithInstancesOnly gives the same answers
            // there as when the interface is really written.
            SnField* const outer = defaultWritten;
            defaultWritten = value;
            declareAhead(nodesOf(value));
            defaultWritten = outer;
        }
    // Entered first, so that an instance inside the body does not declare it again.
    if (!enterWrittenProto(name, proto))
        return 2;
    const char* container = pendingContainerField;
    pendingContainerField = nullptr;
    SnMFNode& body = proto->getBody();
    SnMFNode& routes = proto->getRoutes();
    std::vector<SnNode*> bodyNodes;
    for (int i = 0; i < body.getNum(); i++)
        bodyNodes.push_back(body.get1(i));
    // The body is a name scope of its own: its DEF names and declarations are forgotten after
    // it, so the world's nodes keep their names and the world declares what it needs itself.
    std::vector<GName> bodyNames;
    std::vector<GName>* outerNames = scopeNames;
    scopeNames = &bodyNames;
    std::vector<GName> bodyProtos;
    // The PROTO's own name was entered before this switch, so it belongs to the enclosing scope
    // and outlives the body. If P's body declares Q, Q is forgotten when P ends while P stays
    // known.
    std::vector<GName>* outerProtos = scopeProtos;
    scopeProtos = &bodyProtos;
    if (!xmlEncoding) {
        stream->SetNl();
        stream->w("PROTO");
        stream->w(name.getString());
        stream->w("");
        stream->BeginListTab();
        DoInterface(&proto->getInterface(), true, 0);
        stream->SetNl();
        stream->EndListTab();
        stream->SetNl();
        stream->BeginBlockTab();
        // Called after the block is opened, so these declarations fall inside the body and are
        // recorded in bodyProtos.
        declareAhead(bodyNodes);
        // The order of the body nodes must be kept: the first one determines where instances of
        // the PROTO may be used.
        for (int i = 0; i < body.getNum(); i++) {
            if (SnNode* node = body.get1(i)) {
                stream->SetNl();
                node->Traverse(*this);
            }
        }
        stream->SetNl();
        // Routes follow the nodes because a ROUTE can only name nodes whose DEF has already
        // appeared.
        for (int i = 0; i < routes.getNum(); i++) {
            if (SnNode* route = routes.get1(i))
                route->Traverse(*this);
        }
        stream->SetNl();
        stream->EndBlockTab();
        stream->SetNl();
    } else {
        stream->BeginTagOpen("ProtoDeclare", true);
        writeXMLAttribute("name", GString(name.getString()), '"');
        stream->Sep('>');
        stream->BeginTag("ProtoInterface", true);
        DoInterface(&proto->getInterface(), true, 0);
        stream->EndTag("ProtoInterface", true);
        stream->BeginTag("ProtoBody", true);
        declareAhead(bodyNodes);
        for (int i = 0; i < body.getNum(); i++) {
            if (SnNode* node = body.get1(i)) {
                // A body node stands in no parent field, so a container field left by the previous
                // node must not reach it.
                pendingContainerField = nullptr;
                node->Traverse(*this);
            }
        }
        for (int i = 0; i < routes.getNum(); i++)
            if (SnNode* route = routes.get1(i))
                route->Traverse(*this);
        stream->EndTag("ProtoBody", true);
        stream->EndTag("ProtoDeclare", true);
        stream->SetNl();
    }
    for (const GName& name : bodyNames)
        writtenNames.remove(SnDict::Key(name.getString()));
    scopeNames = outerNames;
    // Later uses outside this body must declare these types again, as a declaration inside a PROTO
    // body is not visible beyond it.
    for (const GName& name : bodyProtos)
        writtenProtos.remove(SnDict::Key(name.getString()));
    scopeProtos = outerProtos;
    // DoProtoInstance writes the declaration first and the instance's container field afterwards,
    // so the value pending on entry has to survive this call.
    pendingContainerField = container;
    return 1;
}

// Writes the interface without defaults, followed by the url if there is one. No body is written,
// so no new scope for names is opened. Return values are those of DoProto.
int GioTraversal::DoExternProto(SnProto* proto, SnField* url)
{
    if (!isWriting())
        return 0;
    const GName name = proto->getClassName();
    if (gathering)
        return gather(name, {proto, false}) ? 1 : 2;
    if (!enterWrittenProto(name, proto))
        return 2;
    const char* container = pendingContainerField;
    pendingContainerField = nullptr;
    if (!xmlEncoding) {
        stream->SetNl();
        stream->w("EXTERNPROTO");
        stream->w(name.getString());
        stream->w("");
        stream->BeginListTab();
        DoInterface(&proto->getInterface(), false, 0);
        stream->SetNl();
        stream->EndListTab();
        stream->SetNl();
        if (url)
            DoFieldValue(url);
        stream->SetNl();
    } else {
        stream->BeginTagOpen("ExternProtoDeclare", true);
        writeXMLAttribute("name", GString(name.getString()), '"');
        // In XML the url is an attribute and must precede the closing bracket of the start tag,
        // whereas the classic encoding places it after the interface list.
        if (url)
            writeValueAttribute("url", url);
        stream->Sep('>');
        stream->SetNl();
        DoInterface(&proto->getInterface(), false, 0);
        stream->EndTag("ExternProtoDeclare", true);
        stream->SetNl();
    }
    pendingContainerField = container;
    return 1;
}

// Builds an EXTERNPROTO for an extension node from the node's own field data, as there is no
// SnProto behind it. The XML encoding gets no such declaration and returns 0 before anything is
// gathered or entered.
int GioTraversal::DoProtoForNode(SnNode* node)
{
    if (!isWriting() || xmlEncoding)
        return 0;
    const GName type(outputTypeName(node));
    if (gathering)
        return gather(type, {node, true}) ? 1 : 2;
    if (!enterWrittenProto(type, node))
        return 2;
    stream->SetNl();
    stream->w("EXTERNPROTO");
    stream->w(type.getString());
    stream->w("");
    stream->BeginListTab();
    DoInterface(node->getFieldData(), false, 0);
    stream->SetNl();
    stream->EndListTab();
    stream->SetNl();
    // Browsers try the entries in order: the URN first, then the web address, then a file relative
    // to the world. For a non-follower type named Foo the last entry is nodes.wrl#Foo; the
    // fragment picks the PROTO within the file.
    std::string urls[3];
    const char* name = type.getString();
    if (IsFollowerNode(type, nullptr)) {
        urls[0] = std::string("urn:inet:") + followerLibraryDomain + ":node:" + name;
        urls[1] = std::string(followerLibraryHost) + "/Followers/Dampers.wrl#" + name;
        urls[2] = std::string("Dampers.wrl#") + name;
    } else {
        urls[0] = std::string("urn:inet:") + extensionLibraryDomain + ":node:" + name;
        urls[1] = std::string(extensionLibraryHost) + "/vrml/protos/nodes.wrl#" + name;
        urls[2] = std::string("nodes.wrl#") + name;
    }
    stream->Sep('[');
    for (int i = 0; i < 3; i++) {
        if (i)
            stream->Sep(',');
        stream->wstr(urls[i].c_str());
    }
    stream->Sep(']');
    stream->SetNl();
    return 1;
}

// The decision rests on the type name as it will be written, which may differ by output version,
// and is checked against the node set of that version.
bool GioTraversal::needsExternProto(SnNode* node) const
{
    const char* type = outputTypeName(node);
    if (x3d)
        return !IsStandardX3DType(type);
    return !SnNode::IsVrml97Node(type);
}

int GioTraversal::DoProtoInstance(SnProtoInstance* instance)
{
    if (!isWriting())
        return 0;
    SnProto* proto = instance->getDeclaration();
    // Expansion comes before the declaration step, so in this mode neither a PROTO nor an instance
    // of one is written from here.
    if (protosAsGroups)
        return writeProtoExpansion(instance);
    // Asked for on every instance; DoProto returns 2 without output once the name is known, which
    // is the normal case after declareAhead.
    if (writeProtos && proto)
        proto->Traverse(*this);
    // An instance without a declaration is still written, under its own type name.
    const char* type = proto ? proto->getClassName().getString() : instance->GetType();
    if (!xmlEncoding) {
        if (DoNodeDef(instance, false) == 2)
            return 2;
        stream->tok(type);
        stream->BeginBlockTab();
        DoNodeFields(instance, false);
        stream->EndBlockTab();
        return 1;
    }
    // X3D XML: a ProtoInstance element whose field values are fieldValue elements.
    stream->BeginTagOpen("ProtoInstance", true);
    writeXMLAttribute("name", GString(type), '"');
    writeContainerField(instance);
    // Called while the start tag is still open, since DEF and USE are attributes in XML. A result
    // of 2 means the node needs no content.
    if (DoNodeDef(instance, false) == 2)
        return 2;
    stream->Sep('>');
    stream->SetNl();
    writeFieldValues(instance);
    stream->EndTag("ProtoInstance", true);
    stream->SetNl();
    return 1;
}

// Writes the nodes an instance expands to instead of the instance. Returns 2 if the instance or
// its single replacement node reported 2, and 0 otherwise.
int GioTraversal::writeProtoExpansion(SnProtoInstance* instance)
{
    if (DoNodeDef(instance, false) == 2)
        return 2;
    // The nodes exist only after expansion, so an instance not yet expanded is expanded now,
    // before they are counted.
    if (!instance->isExpanded())
        instance->Instance(*this);
    SnMFNode& nodes = instance->getNodes();
    // Null entries are not counted. only ends up as the last node present, so it is meaningful
    // only when present is 1.
    int present = 0;
    SnNode* only = nullptr;
    for (int i = 0; i < nodes.getNum(); i++)
        if (SnNode* node = nodes.get1(i)) {
            present++;
            only = node;
        }
    // A Group cannot stand in an appearance or geometry field, so a lone Material, for example, is
    // written bare. Two such nodes, or a lone node of another kind, go into a Group.
    if (present == 1 && StandsOutsideChildren(only))
        return only->Traverse(*this) == 2 ? 2 : 0;
    if (xmlEncoding) {
        stream->BeginTagOpen("Group", true);
        writeContainerField(instance);
        stream->Sep('>');
        stream->SetNl();
        for (int i = 0; i < nodes.getNum(); i++)
            if (SnNode* node = nodes.get1(i)) {
                pendingContainerField = nullptr;
                node->Traverse(*this);
            }
        stream->EndTag("Group", true);
        stream->SetNl();
        return 0;
    }
    // An empty expansion still writes a node, so that the field or list holding the instance keeps
    // a value at this place.
    if (present == 0) {
        stream->w("Group{}");
        return 0;
    }
    stream->tok("Group");
    stream->BeginBlockTab();
    stream->w("children");
    stream->w("");
    stream->BeginListTab();
    // Each child starts on its own line; null entries are left out here as they were in the count.
    for (int i = 0; i < nodes.getNum(); i++)
        if (SnNode* node = nodes.get1(i)) {
            stream->SetNl();
            node->Traverse(*this);
        }
    stream->SetNl();
    stream->EndListTab();
    stream->SetNl();
    stream->EndBlockTab();
    return 0;
}
