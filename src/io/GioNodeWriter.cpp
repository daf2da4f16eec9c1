// GioTraversal: writing nodes, DEF/USE names, fields and routes.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "base/AStream.h"
#include "base/Ref.h"
#include "base/TypeInfo.h"
#include "base/XMLQuote.h"
#include "io/GioStringStream.h"
#include "io/GioTraversal.h"
#include "io/X3DContainerFields.h"
#include "scenegraph/ISceneScope.h"
#include "scenegraph/SnFactoryNames.h"
#include "scenegraph/SnField.h"
#include "scenegraph/SnFieldData.h"
#include "scenegraph/SnFieldEntry.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnMFString.h"
#include "scenegraph/SnMField.h"
#include "scenegraph/SnNode.h"
#include "scenegraph/SnRoute.h"
#include "scenegraph/SnSFNode.h"
#include "scenegraph/SnSFString.h"

namespace {

// The length of the well-formed UTF-8 sequence at p that XML 1.0 can carry, or 0: overlong
// forms, surrogates, code points above U+10FFFF and U+FFFE/U+FFFF are not characters of XML.
int XMLCharLength(const unsigned char* p)
{
    // The tail tests run left to right and stop at the first byte that is not a continuation byte.
    // The terminating zero is not one, so a sequence cut off by the end of the text is not read
    // past it.
    const unsigned char c = p[0];
    // Control characters count as length 1 here; XMLEscape sorts them out itself.
    if (c < 0x80)
        return 1;
    auto tail = [p](int i) { return (p[i] & 0xC0) == 0x80; };
    // The bytes C0 and C1 could only start overlong forms of ASCII, so two-byte sequences begin at
    // C2.
    if (c >= 0xC2 && c <= 0xDF)
        return tail(1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (!tail(1) || !tail(2))
            return 0;
        // E0 with a second byte below A0 would encode a value under U+0800, which fits in two
        // bytes; ED A0 80 would be U+D800, the first surrogate.
        if ((c == 0xE0 && p[1] < 0xA0) || (c == 0xED && p[1] >= 0xA0))
            return 0;
        if (c == 0xEF && p[1] == 0xBF && (p[2] == 0xBE || p[2] == 0xBF))
            return 0;
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (!tail(1) || !tail(2) || !tail(3))
            return 0;
        // F0 needs a second byte of at least 90 to reach U+10000, and F4 90 80 80 would already be
        // U+110000.
        if ((c == 0xF0 && p[1] < 0x90) || (c == 0xF4 && p[1] >= 0x90))
            return 0;
        return 4;
    }
    return 0;
}

// What XML 1.0 cannot carry in any form (control characters other than tab, line feed and
// carriage return, and bytes that are not UTF-8) is written as U+FFFD, the replacement
// character, one per byte. With exactBlanks, tabs and line ends are written as character
// references: a reader turns literal ones in an attribute value into spaces.
bool XMLEscape(const char* text, char* out, unsigned long& size, bool exactBlanks)
{
    // On entry size is the room in out, on success the length written without the terminating
    // zero. On failure size is unchanged and out holds an unfinished text.
    static const char replacement[] = "\xEF\xBF\xBD";
    unsigned long n = 0;
    for (const unsigned char* p = (const unsigned char*)text; *p;) {
        // The longest piece added in one pass is six bytes, as for a quote, so nine free bytes
        // cover it and the terminating zero. As n cannot pass size, the unsigned subtraction does
        // not wrap.
        if (size - n < 9)
            return false;
        const char* entity = nullptr;
        switch (*p) {
        case '&':
            entity = "&amp;";
            break;
        case '<':
            entity = "&lt;";
            break;
        case '>':
            entity = "&gt;";
            break;
        case '"':
            entity = "&quot;";
            break;
        case '\'':
            entity = "&apos;";
            break;
        case '\t':
            entity = exactBlanks ? "&#x9;" : nullptr;
            break;
        case '\n':
            entity = exactBlanks ? "&#xA;" : nullptr;
            break;
        case '\r':
            entity = exactBlanks ? "&#xD;" : nullptr;
            break;
        default:
            break;
        }
        const int length = XMLCharLength(p);
        if (entity) {
            std::memcpy(out + n, entity, std::strlen(entity));
            n += std::strlen(entity);
            ++p;
        } else if (length == 0 || (*p < 0x20 && *p != '\n' && *p != '\t' && *p != '\r')) {
            // Moving on by a single byte lets the next one be judged afresh: the surrogate ED A0
            // 80 gives three replacement characters, and a valid character after a stray byte is
            // kept.
            std::memcpy(out + n, replacement, 3);
            n += 3;
            ++p;
        } else {
            std::memcpy(out + n, p, size_t(length));
            n += (unsigned long)length;
            p += length;
        }
    }
    // A pass leaves at least three bytes free, so this fails only for an empty text with no room
    // at all.
    if (size - n < 1)
        return false;
    out[n] = 0;
    size = n;
    return true;
}

bool XMLTextEscape(const char* text, char* out, unsigned long& size)
{
    return XMLEscape(text, out, size, false);
}

// String values keep every blank as it was.
bool XMLStringEscape(const char* text, char* out, unsigned long& size)
{
    return XMLEscape(text, out, size, true);
}

// Fields that VRML97 and X3D name differently on the nodes whose meaning changed in X3D.
const char* const renamedFields[][3] = {
    {"LOD", "level", "children"},
    {"Switch", "choice", "children"},
    {"Collision", "collide", "enabled"},
};

// Grouping nodes keep their fields on lines of their own even when only one is set.
bool IsGrouping(SnNode* node)
{
    // Judged by the field and not by a list of classes: a node with a node list named children
    // counts as grouping.
    SnField* children = node->getField("children");
    return children && children->getFieldType() == SnMFNodeClass;
}

// The field names of the class that the X3D node set makes of a VRML97 LOD, Switch or
// Collision, in that class's order (empty for other nodes, or when the class is not built).
const std::vector<std::string>& X3DFieldOrder(SnNode* node)
{
    // The orders are worked out once per class and shared by all writers. The returned reference
    // stays good after the lock is released, because a std::map does not move its elements and a
    // finished list is not changed again.
    static std::mutex lock;
    static std::map<std::string, std::vector<std::string>> orders;
    static const std::vector<std::string> none;
    const char* className = SnFactoryNames::x3dClassName(node->GetType());
    // A node that already has the X3D class writes its fields in its own order.
    if (!className || std::strcmp(className, node->ClassName()) == 0)
        return none;
    std::lock_guard<std::mutex> hold(lock);
    auto known = orders.find(className);
    if (known != orders.end())
        return known->second;
    // The entry is made before the search, so a class that is not found leaves an empty list
    // behind and is not searched for again.
    std::vector<std::string>& names = orders[className];
    for (const TypeInfo* type = TypeInfo::root; type; type = type->next) {
        if (std::strcmp(type->name, className) != 0 || !type->IsA(&SnNode::info))
            continue;
        // The field names are read from an instance, so one is created for the purpose; the Ref
        // lets it go when this pass ends.
        Ref<SnNode> sample(static_cast<SnNode*>(TypeId(type).New()));
        const SnFieldData* data = sample ? sample->getFieldData() : nullptr;
        for (int i = 0; data && i < data->getNumFields(); i++)
            names.push_back(data->getEntry(i)->name.getString());
        break;
    }
    return names;
}

bool IsNodeField(const SnField* field)
{
    const SnFieldClass type = field->getFieldType();
    return type == SnSFNodeClass || type == SnMFNodeClass;
}

}  // namespace

const char* GioTraversal::outputFieldName(SnNode* node, const SnFieldEntry* entry) const
{
    // A node read from one encoding keeps its class when written in the other: its fields take
    // the names the other encoding's reader knows.
    const char* name = entry->name.getString();
    SnFieldData* data = node->getFieldData();
    // Tells whether the node itself stores a value under the other name. Renaming is then left
    // out, since two fields would be written under one name.
    auto stored = [data](const char* field) {
        const int index = data->getFieldIndex(field);
        const SnFieldEntry* e = index >= 0 ? data->getEntry(index) : nullptr;
        return e && (e->kind == SnFieldKindField || e->kind == SnFieldKindExposedField);
    };
    for (const auto& row : renamedFields) {
        if (std::strcmp(node->GetType(), row[0]) != 0)
            continue;
        // A LOD with level but no stored children field writes level as children in X3D; the test
        // below turns children back into level for the other encoding.
        if (x3d && std::strcmp(name, row[1]) == 0 && !stored(row[2]))
            return row[2];
        if (!x3d && std::strcmp(name, row[2]) == 0 && !stored(row[1]))
            return row[1];
    }
    return name;
}

void GioTraversal::writeComment(const char* text)
{
    // A comment is written at once: the line in progress ends first, so that nothing after
    // the comment on that line is lost and the comment does not swallow what follows.
    if (!xmlEncoding)
        stream->nl();
    stream->comment(text);
}

int GioTraversal::CheckNodeName(SnNode* node)
{
    if (node->getName().isEmpty()) {
        char buffer[255];
        // Names made here are not unique: two shared nodes of type Shape both become "_Shape".
        // DoNodeDef resolves the clash when it writes the second one, which becomes "_Shape_1".
        std::snprintf(buffer, sizeof buffer, "_%s", node->GetType());
        node->setName(GName(buffer));
    }
    return 1;
}

int GioTraversal::DoNode(SnNode* node)
{
    if (!isWriting())
        return 0;
    // Inline, scene root and Script have writers of their own; everything else takes the generic
    // form. A node named SnScene that yields no scene scope goes on to the tests below.
    const char* type = node->GetType();
    if (std::strcmp(type, "Inline") == 0)
        return DoInline(node);
    // The scene root class is the player's: known by name, as an inline's world is not one.
    if (std::strcmp(node->Id().getName(), "SnScene") == 0)
        if (ISceneScope* scene = ISceneScope::From(node))
            return DoScene(scene);
    if (std::strcmp(type, "Script") == 0)
        return DoScript(node);
    return writeGenericNode(node);
}

const char* GioTraversal::outputTypeName(SnNode* node) const
{
    // Only X3D output looks up a standard name; without one, the node's own type name is written.
    const char* standard = x3d ? SnFactoryNames::x3dTypeName(node->ClassName()) : nullptr;
    return standard ? standard : node->GetType();
}

int GioTraversal::writeGenericNode(SnNode* node)
{
    const char* type = outputTypeName(node);
    // The remark goes out before the node is begun, since a comment cannot stand inside an open
    // XML tag.
    if (mpeg4 && node->GetNodeCode() < 0) {
        std::string text = std::string("Error: NOT an MPEG-4 Node ") + type;
        writeComment(text.c_str());
    }
    if (!xmlEncoding) {
        // The answer 2 means that a USE was written in place of the node, so neither type nor
        // fields may follow.
        if (DoNodeDef(node, true) == 2)
            return 2;
        stream->tok(type);
        stream->BeginBlockTab();
        DoNodeFields(node, false);
        stream->EndBlockTab();
        return 1;
    }
    stream->BeginTagOpen(type, true);
    // Must come before DoNodeDef: for a USE that call closes the tag, and an attribute written
    // later would fall outside it.
    writeContainerField(node);
    if (DoNodeDef(node, true) == 2)
        return 2;
    // XML takes two passes over the fields: this one writes plain values as attributes while the
    // tag is open, the one after the closing bracket writes node fields as child elements.
    DoNodeFields(node, false);
    stream->Sep('>');
    stream->SetNl();
    DoNodeFields(node, true);
    stream->EndTag(type, true);
    stream->SetNl();
    return 1;
}

void GioTraversal::writeContainerField(SnNode* node)
{
    if (!pendingContainerField)
        return;
    // "children", and a node in its type's usual field, leave the container implicit.
    const char* usual = X3DUsualContainerField(node->GetType());
    // With no usual field known for the type, any container other than children is spelled out.
    const bool implicit = std::strcmp(pendingContainerField, "children") == 0 ||
        (usual && std::strcmp(pendingContainerField, usual) == 0);
    if (!implicit)
        writeXMLAttribute("containerField", GString(pendingContainerField), '"');
    // Cleared once used, or the first node below this one would take the container name for its
    // own.
    pendingContainerField = nullptr;
}

int GioTraversal::DoNodeDef(SnNode* node, bool declareExtension)
{
    // Answers 0 when nothing was named, 1 after a DEF and 2 after a USE, when the caller must
    // write no more of the node.
    if (!isWriting())
        return 0;
    // The prototype declaration has to precede the DEF, as nothing may stand between a DEF name
    // and its node.
    if (declareExtension && writeExternProtos && !xmlEncoding && needsExternProto(node))
        DoProtoForNode(node);
    // An unnamed node with several holders needs a name for later USEs to refer to, unless
    // prototype instances account for the sharing.
    if (node->getName().isEmpty() && node->getRefCount() > 1 && !sharedWithInstancesOnly(node))
        CheckNodeName(node);
    if (node->getName().isEmpty())
        return 0;

    void* bound = nullptr;
    if (writtenNames.find(SnDict::Key(node->getName().getString()), bound)) {
        // The name is bound to this very node, so it has been written before and a reference is
        // enough. A name bound to a different node falls through to renaming.
        if (bound == node) {
            if (xmlEncoding) {
                writeXMLAttribute("USE", GString(node->getName().getString()), '"');
                stream->EndTagClose();
                stream->SetNl();
            } else {
                stream->w("USE");
                stream->w(node->getName().getString());
            }
            return 2;
        }
        if (mpeg4)
            writeComment("Warning duplicate definition of node name ");
        // A name taken by another node: "name_N" with the first free N.
        std::string base = node->getName().getString();
        // A number at the end is counted on: "Box_3" tries "Box_4" first, while "Box_a" becomes
        // "Box_a_1" and "Box_0" becomes "Box_0_1".
        long number = 1;
        const size_t cut = base.rfind('_');
        if (cut != std::string::npos && cut + 1 < base.size()) {
            char* end = nullptr;
            const long n = std::strtol(base.c_str() + cut + 1, &end, 10);
            // strtol also accepts blanks and a sign, so the digits are checked separately;
            // "Box_+3" keeps its ending and gets a number added.
            if (*end == 0 && n >= 1 &&
                base.find_first_not_of("0123456789", cut + 1) == std::string::npos) {
                number = n + 1;
                base.resize(cut);
            }
        }
        for (;; ++number) {
            const GName candidate((base + "_" + std::to_string(number)).c_str());
            if (!writtenNames.find(SnDict::Key(candidate.getString()), bound)) {
                // The node itself is renamed, so later uses and routes, which ask it for its name,
                // follow along.
                node->setName(candidate);
                break;
            }
        }
    }
    if (xmlEncoding) {
        writeXMLAttribute("DEF", GString(node->getName().getString()), '"');
    } else {
        stream->w("DEF");
        stream->w(node->getName().getString());
    }
    // Entered after renaming, under the name that was written, so the next visit finds the node
    // and writes USE.
    writtenNames.enter(SnDict::Key(node->getName().getString()), node);
    if (scopeNames)
        scopeNames->push_back(node->getName());
    return 1;
}

int GioTraversal::DoNodeName(SnNode* node)
{
    if (!isWriting())
        return 0;
    // Unlike DoNodeDef, this neither looks in writtenNames nor enters the name there.
    if (node->getName().isEmpty() && node->getRefCount() > 1)
        CheckNodeName(node);
    stream->w(node->getName().getString());
    return 1;
}

int GioTraversal::DoNodeClass(SnNode* node)
{
    return isWriting() ? stream->tok(node->GetType()) : 0;
}

int GioTraversal::DoNodeBegin()
{
    return isWriting() ? stream->BeginBlockTab() : 0;
}

int GioTraversal::DoNodeEnd()
{
    return isWriting() ? stream->EndBlockTab() : 0;
}

bool GioTraversal::qualifies(const SnFieldEntry* entry, SnField* field) const
{
    // Handler eventIns are refused outright, other events unless writeEventFields is set. The null
    // test comes last, so a true answer promises the caller a usable field.
    if (entry->kind == SnFieldKindEventInHandler)
        return false;
    if ((entry->kind == SnFieldKindEventIn || entry->kind == SnFieldKindEventOut) &&
        !writeEventFields)
        return false;
    if ((entry->flags & SnFieldEntry::x3dOnly) && !x3d)
        return false;
    return field != nullptr;
}

bool GioTraversal::isDefault(SnField* field) const
{
    // A node set into a node field is written even while the flag is set; a NULL SFNode never
    // unless all fields are written.
    if (auto* single = dynamic_cast<SnSFNode*>(field))
        return single->getValue() == nullptr;
    // An empty list whose default flag is cleared does not count as default and is written as an
    // empty list.
    if (auto* list = dynamic_cast<SnMFNode*>(field))
        return field->isDefaultValue() && list->getNum() == 0;
    return field->isDefaultValue();
}

bool GioTraversal::fieldWanted(SnNode* node, int index, bool linked)
{
    SnFieldEntry* entry = node->getFieldEntry(index);
    SnField* field = node->getField(index);
    if (!entry || !qualifies(entry, field))
        return false;
    // Fields are checked on MPEG-4 nodes only: a node outside the MPEG-4 set has been marked
    // as such and is written whole, so nothing of it is lost.
    if (mpeg4 && !linked && node->GetNodeCode() >= 0 && entry->defId < 0 && entry->inId < 0 &&
        entry->outId < 0) {
        std::string text = std::string("Error: NOT an MPEG-4 Field:") + entry->name.getString();
        writeComment(text.c_str());
        return false;
    }
    if (linked || writeAllFields)
        return true;
    // A prototype instance's node field that still holds its interface default's very nodes
    // takes the default: written again it would read back as copies of them.
    if (entry->defaultValue && entry->defaultValue != field && IsNodeField(field) &&
        field->getFieldType() == entry->defaultValue->getFieldType()) {
        if (auto* single = dynamic_cast<SnSFNode*>(field))
            if (single->getValue() &&
                single->getValue() == static_cast<SnSFNode*>(entry->defaultValue)->getValue())
                return false;
        if (auto* list = dynamic_cast<SnMFNode*>(field)) {
            auto* fallback = static_cast<SnMFNode*>(entry->defaultValue);
            // Entries are compared by identity and in order, so a list of equal copies, or the
            // same nodes in another order, is written. Two empty lists do not count as the same
            // here and are left to isDefault.
            bool same = list->getNum() > 0 && list->getNum() == fallback->getNum();
            for (int k = 0; same && k < list->getNum(); k++)
                same = list->get1(k) == fallback->get1(k);
            if (same)
                return false;
        }
    }
    return !isDefault(field);
}

int GioTraversal::DoNodeFields(SnNode* node, bool nodeFieldPass)
{
    SnFieldData* data = node->getFieldData();
    if (!data)
        return 0;
    const int count = data->getNumFields();
    // IS links of a PROTO body node: a field linked as a whole takes its value from the
    // interface, so only the link is written.
    std::vector<IsLink> links;
    std::vector<char> linked((size_t)count, 0);
    for (int i = 0; i < count; i++) {
        bool whole = false;
        // Links gather in one list for all fields, while the flag tells whether this field is
        // linked as a whole and has to be skipped below.
        gatherIsLinks(node, i, links, &whole);
        linked[(size_t)i] = whole;
    }
    bool multiLine = false;
    if (!xmlEncoding) {
        int set = 0;
        for (int i = 0; i < count; i++) {
            SnFieldEntry* entry = data->getEntry(i);
            SnField* field = node->getField(i);
            // The layout is counted with tests of its own, as calling fieldWanted here could
            // already write its MPEG-4 remark.
            if (qualifies(entry, field) && field != suppressedField && !field->isDefaultValue() &&
                (!mpeg4 || node->GetNodeCode() < 0 || entry->defId >= 0))
                set++;
        }
        // Two set fields go on separate lines, a single one stays beside the braces unless the
        // node is grouping; an IS link also forces separate lines.
        multiLine = set > 1 || (set == 1 && IsGrouping(node)) || !links.empty();
        for (const IsLink& link : links) {
            stream->SetNl();
            stream->w(link.nodeField.getString());
            stream->w("IS");
            stream->w(link.protoField.getString());
        }
    }
    // A VRML97 LOD, Switch or Collision in X3D output writes its fields in the order of the
    // class it reads back as, so that the written file writes again unchanged.
    std::vector<int> order;
    std::vector<char> placed((size_t)count, 0);
    if (x3d) {
        // Matching is by output name, so the level of a LOD takes the position children has in the
        // X3D class. The placed flags keep a field from being listed twice.
        for (const std::string& name : X3DFieldOrder(node))
            for (int i = 0; i < count; i++)
                if (!placed[(size_t)i] && name == outputFieldName(node, data->getEntry(i))) {
                    order.push_back(i);
                    placed[(size_t)i] = 1;
                }
    }
    // Fields unknown to that class follow in their own order, so none is lost; without an X3D
    // order this lists all fields as they stand.
    for (int i = 0; i < count; i++)
        if (!placed[(size_t)i])
            order.push_back(i);
    // Links count as written, so a node with nothing but IS lines still ends its last line.
    int written = (int)links.size();
    for (int i : order) {
        SnField* field = node->getField(i);
        if (linked[(size_t)i] || !field || field == suppressedField)
            continue;
        // Tested before fieldWanted, so a field is judged, and a remark about it written, only in
        // the pass it belongs to.
        if (xmlEncoding && IsNodeField(field) != nodeFieldPass)
            continue;
        if (!fieldWanted(node, i, false))
            continue;
        if (multiLine || (!xmlEncoding && field->getFieldType() == SnMFNodeClass))
            stream->SetNl();
        written += DoField(node, i, false);
    }
    // The links become one element among the children, so they wait for the second pass, when the
    // start tag is closed.
    if (xmlEncoding && nodeFieldPass)
        writeIsElement(links);
    if (multiLine && written)
        stream->SetNl();
    return written;
}

void GioTraversal::writeFieldValues(SnNode* instance)
{
    // Writes the set fields of a prototype instance as fieldValue elements. Linked fields are
    // skipped here and appear in the IS element at the end.
    SnFieldData* data = instance->getFieldData();
    const int count = data ? data->getNumFields() : 0;
    std::vector<IsLink> links;
    std::vector<char> linked((size_t)count, 0);
    for (int i = 0; i < count; i++) {
        bool whole = false;
        gatherIsLinks(instance, i, links, &whole);
        linked[(size_t)i] = whole;
    }
    for (int i = 0; i < count; i++) {
        SnField* field = instance->getField(i);
        if (linked[(size_t)i] || !field || !fieldWanted(instance, i, false))
            continue;
        const char* name = data->getEntry(i)->name.getString();
        stream->BeginTagOpen("fieldValue", true);
        writeXMLAttribute("name", GString(name), '"');
        if (IsNodeField(field)) {
            stream->Sep('>');
            stream->SetNl();
            // The enclosing fieldValue already names the field, so its nodes must not write a
            // containerField left over from outside.
            pendingContainerField = nullptr;
            DoFieldValue(field);
            pendingContainerField = nullptr;
            stream->EndTag("fieldValue", true);
        } else {
            writeValueAttribute("value", field);
            stream->EndTagClose();
        }
        stream->SetNl();
    }
    writeIsElement(links);
}

SnField* GioTraversal::fieldAt(SnNode* node, int index) const
{
    // A field the node does not hold itself is represented by the default of its entry, or by null
    // when there is none.
    if (SnField* field = node->getField(index))
        return field;
    SnFieldEntry* entry = node->getFieldEntry(index);
    return entry ? entry->defaultValue : nullptr;
}

int GioTraversal::DoField(SnNode* node, int index, bool asValue)
{
    SnFieldEntry* entry = node->getFieldEntry(index);
    SnField* field = fieldAt(node, index);
    if (!entry || !field || !isWriting())
        return 0;
    if ((entry->flags & SnFieldEntry::x3dOnly) && !x3d)
        return 0;
    const char* fieldName = outputFieldName(node, entry);
    // asValue changes the name only for an XML attribute; the text encoding and node fields keep
    // the field's own name.
    const char* name = asValue ? "value" : fieldName;
    if (!xmlEncoding) {
        stream->w(fieldName);
        DoFieldValue(field);
        return 1;
    }
    if (IsNodeField(field)) {
        // The name reaches the child's start tag through this member. It is cleared again
        // afterwards because an empty node field writes nothing and would pass its name on to the
        // next node.
        pendingContainerField = fieldName;
        DoFieldValue(field);
        pendingContainerField = nullptr;
        return 1;
    }
    writeValueAttribute(name, field);
    return 1;
}

void GioTraversal::writeValueAttribute(const char* name, SnField* field)
{
    // Only strings and string lists ask for exact blanks. In other values line ends merely
    // separate numbers, so a reader may turn them into spaces.
    if (auto* text = dynamic_cast<SnSFString*>(field))
        writeXMLAttribute(name, text->getValue(), '"', true);
    else
        writeXMLAttribute(name, valueText(field), '\'',
                          dynamic_cast<SnMFString*>(field) != nullptr);
}

int GioTraversal::DoFieldValue(SnField* field)
{
    if (!isWriting())
        return 0;
    if (auto* single = dynamic_cast<SnSFNode*>(field)) {
        // An empty node field is written as NULL in the text encoding; in XML the missing child
        // element says the same.
        if (single->getValue())
            single->getValue()->Traverse(*this);
        else if (!xmlEncoding)
            stream->w("NULL");
        return 1;
    }
    if (auto* list = dynamic_cast<SnMFNode*>(field)) {
        writeNodeList(list);
        return 1;
    }
    if (dynamic_cast<SnMField*>(field)) {
        writeMultiValue(field);
        return 1;
    }
    // A negative result from the value writer is reported as 0, nothing written.
    return field->ioValue(*stream) < 0 ? 0 : 1;
}

void GioTraversal::writeNodeList(SnMFNode* list)
{
    const int n = list->getNum();
    int present = 0;
    // Null entries are skipped in both encodings, so the layout depends on the nodes really there
    // and not on the length of the list.
    for (int i = 0; i < n; i++)
        present += list->get1(i) != nullptr;
    if (xmlEncoding) {
        const char* container = pendingContainerField;
        for (int i = 0; i < n; i++) {
            if (SnNode* node = list->get1(i)) {
                // Each node clears the pending name when it writes its tag, so it is set again for
                // every entry; otherwise only the first would carry its containerField.
                pendingContainerField = container;
                node->Traverse(*this);
            }
        }
        return;
    }
    // One node, or none, stays on the line of its brackets; from two on, each node starts a line
    // in an indented list.
    if (present <= 1) {
        stream->Sep('[');
        for (int i = 0; i < n; i++)
            if (SnNode* node = list->get1(i))
                node->Traverse(*this);
        stream->w("]");
        return;
    }
    stream->w("");
    stream->BeginListTab();
    for (int i = 0; i < n; i++) {
        if (SnNode* node = list->get1(i)) {
            stream->SetNl();
            node->Traverse(*this);
        }
    }
    stream->SetNl();
    stream->EndListTab();
    stream->SetNl();
}

void GioTraversal::writeMultiValue(SnField* field)
{
    auto* multi = static_cast<SnMField*>(field);
    const int n = multi->getNum();
    if (n == 0) {
        stream->w("[]");
        return;
    }
    // A single value needs no brackets in the text encoding.
    if (n == 1) {
        multi->io1Value(*stream, 0);
        return;
    }
    stream->w("");
    stream->BeginListTab();
    // Up to four values follow the bracket directly. With six, the list starts on a new line, four
    // values fill it and the other two go on the next.
    if (n > 4)
        stream->SetNl();
    for (int i = 0; i < n; i++) {
        multi->io1Value(*stream, i);
        if (i + 1 < n)
            stream->ListSep();
        if (i % 4 == 3)
            stream->SetNl();
    }
    stream->EndListTab();
}

GString GioTraversal::valueText(SnField* field) const
{
    // The value is written to a separate stream in classic syntax, whatever the encoding of the
    // output, and comes back as plain text for the attribute. Lists get no brackets here.
    GioStringStream text;
    text.syntax = AStream::syntaxClassic;
    text.quoteChar = '"';
    if (auto* multi = dynamic_cast<SnMField*>(field)) {
        const int n = multi->getNum();
        for (int i = 0; i < n; i++) {
            multi->io1Value(text, i);
            if (i + 1 < n)
                text.Sep(',');
            // Long lists are broken after every fourth value: 15 values stay on one line, 16 are
            // spread over four.
            if (n >= 16 && i % 4 == 3)
                text.wsep("\n");
        }
    } else {
        field->ioValue(text);
    }
    // Value writers leave a separator blank behind some values ("FALSE ").
    GString value = text.getText();
    std::string trimmed(value.getString());
    while (!trimmed.empty() && trimmed.back() == ' ')
        trimmed.pop_back();
    return GString(trimmed.c_str());
}

void GioTraversal::writeXMLAttribute(const char* name, const GString& value, char quote,
                                     bool exactBlanks)
{
    GStringT<char> escaped;
    // The escape function decides whether tabs and line ends survive as character references. Both
    // kinds of quote are escaped either way, so the value cannot end the attribute early,
    // whichever delimiter is used.
    XMLQuote(value, escaped, exactBlanks ? XMLStringEscape : XMLTextEscape);
    stream->w(name);
    stream->Sep('=');
    // After the delimiter no blank is pending, so the quoted value follows the "=" directly.
    std::string quoted(1, quote);
    quoted += escaped.getString();
    quoted += quote;
    stream->w(quoted.c_str());
}

int GioTraversal::DoRoute(const GName& fromNode, const GStringT<char>& fromEvent,
                          const GName& toNode, const GStringT<char>& toEvent)
{
    if (!isWriting())
        return 0;
    // The names are written as given, without a check that such nodes were defined; both encodings
    // answer 0.
    if (xmlEncoding) {
        stream->BeginTagOpen("ROUTE", true);
        writeXMLAttribute("fromNode", GString(fromNode.getString()), '"');
        writeXMLAttribute("fromField", fromEvent, '"');
        writeXMLAttribute("toNode", GString(toNode.getString()), '"');
        writeXMLAttribute("toField", toEvent, '"');
        stream->EndTagClose();
    } else {
        stream->w("ROUTE");
        stream->w(fromNode.getString());
        stream->Sep('.');
        stream->w(fromEvent.getString());
        stream->w("TO");
        stream->w(toNode.getString());
        stream->Sep('.');
        stream->w(toEvent.getString());
    }
    stream->SetNl();
    return 0;
}

int GioTraversal::DoRoute(SnRoute* route)
{
    // A route that has lost one of its ends is left out without a remark.
    if (!route->getFrom() || !route->getTo())
        return 0;
    return DoRoute(route->getFrom(), route->getFromIndex(), route->getTo(), route->getToIndex());
}

int GioTraversal::DoRoute(SnNode* from, int fromIndex, SnNode* to, int toIndex)
{
    // The real event names: a renamed eventOut ("cycleTime_changed") would not read back.
    const GName fromEvent = SnRoute::FileEventOutName(from, fromIndex);
    const GName toEvent = to->getEventInName(toIndex);
    // The node names are read at this moment. Since DoNodeDef may name or rename a node, a route
    // has to be written after both of its nodes, or it would refer to a name the output does not
    // define.
    DoRoute(from->getName(), GString(fromEvent.getString()), to->getName(),
            GString(toEvent.getString()));
    if (!xmlEncoding && isWriting())
        stream->nl();
    return 0;
}
