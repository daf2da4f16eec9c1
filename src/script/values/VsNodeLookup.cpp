/*
 * Finds nodes for scripts and turns script values into new list fields. A path is cut at its
 * commas, and getSubNode resolves each step among the children of the node found so far, choosing
 * the kind of lookup by the step's first character. The list builders allocate a field, fill it
 * from the value's kind, and mark it as changed only when the value was usable; on a bad value
 * they report and still return a list, so callers get a pointer they own either way.
 */
#include "script/values/VsNodeLookup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/GName.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnMFString.h"
#include "scenegraph/SnMFVec.h"
#include "scenegraph/SnNameSpace.h"
#include "scenegraph/SnSFNode.h"
#include "scenegraph/SnSFNumber.h"
#include "scenegraph/SnSFString.h"
#include "script/values/VsField.h"
#include "script/values/VsSFNode.h"

namespace {

SnMFNode* childrenOf(SnNode* node)
{
    // A null node and a "children" field of another type both give null, so callers have one case
    // to test.
    return node ? dynamic_cast<SnMFNode*>(node->getField("children")) : nullptr;
}

// The list of one text or a copy of a list of texts; false for any other value.
bool fillTexts(SnMFString& list, const VsValue& value, VsContext* ctx)
{
    // An object must be a string or a string list; any other field type is refused, not converted
    // to text.
    if (VsField* object = value.getFieldObject()) {
        SnField* field = object->getField(ctx);
        const int type = object->getFieldType();
        if (!field || (type != SnMFStringClass && type != SnSFStringClass))
            return false;
        if (type == SnMFStringClass)
            static_cast<SnField&>(list).set(field);
        else {
            list.makeRoom(1, true);
            list.set1String(static_cast<SnSFString*>(field)->getValue().getString(), 0);
        }
        return true;
    }
    if (value.tag == VsValue::Error)
        return true;  // its text, as for any plain value
    // A plain value is converted to text and becomes the only element.
    GString text;
    value.getString(ctx, text);
    list.makeRoom(1, true);
    list.set1String(text.getString(), 0);
    return true;
}

// Builds either text list class. An error value is handled first and kept as its text, so it does
// not raise a second report through message.
template <class List> List* newTextList(const VsValue& value, VsContext* ctx, const char* message)
{
    auto* list = new List;
    if (value.tag == VsValue::Error) {
        GString text;
        value.getString(ctx, text);
        list->makeRoom(1, true);
        list->set1String(text.getString(), 0);
    } else if (!fillTexts(*list, value, ctx)) {
        vsError(ctx, message);
        return list;
    }
    // Reached only with a usable value; the early return above leaves the default flag alone and
    // sends no change notice.
    list->setDefault(false);
    list->OnChanged();
    return list;
}

}  // namespace

GString NameOfPointer(const void* pointer)
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%p", pointer);
    return GString(buffer);
}

SnNode* getNodeByName(SnMFNode& list, const GName& name)
{
    // Null entries in the list are skipped, not taken as the end.
    for (int i = 0; i < list.getNum(); i++)
        if (SnNode* node = list.get1(i); node && node->getName() == name)
            return node;
    return nullptr;
}

SnNode* getNodeById(SnMFNode& list, const char* id)
{
    // A node whose "id" is not an SFString fails the cast and is passed over. The comparison is
    // case-sensitive, and id must not be null.
    for (int i = 0; i < list.getNum(); i++) {
        SnNode* node = list.get1(i);
        auto* field = node ? dynamic_cast<SnSFString*>(node->getField("id")) : nullptr;
        if (field && std::strcmp(field->getValue().getString(), id) == 0)
            return node;
    }
    return nullptr;
}

SnNode* getSubNode(SnNode* node, const char* step)
{
    SnMFNode* children = childrenOf(node);
    if (!children || !step || !*step)
        return nullptr;
    // "#12" looks for the number 12. Text that is no number, as in "#abc", reads as 0 and so
    // matches a child whose id is 0.
    if (*step == '#') {
        const int id = std::atoi(step + 1);
        for (int i = 0; i < children->getNum(); i++) {
            SnNode* child = children->get1(i);
            SnField* field = child ? child->getField("id") : nullptr;
            if (field && field->IsA(SnSFInt32::info) &&
                static_cast<SnSFInt32*>(field)->getValue() == id)
                return child;
        }
        return nullptr;
    }
    // "3" gives the fourth child. The first digit decides, so "3rd" is also index 3, and a text id
    // that starts with a digit cannot be reached by a step.
    if (*step >= '0' && *step <= '9') {
        const int index = std::atoi(step);
        return index >= 0 && index < children->getNum() ? children->get1(index) : nullptr;
    }
    if (*step == '@')
        return getNodeByName(*children, GName(step + 1));
    return getNodeById(*children, step);
}

SnNode* getSubNodeById(SnNode* node, const char* path)
{
    if (!path)
        return nullptr;
    std::string rest(path);
    // For "2,@Lamp,#7" the steps are "2", then "@Lamp" among that child's children, then "#7"
    // below that. An empty step, from an empty path or a trailing comma, finds nothing and so
    // gives null for the whole path.
    while (node) {
        const size_t comma = rest.find(',');
        node = getSubNode(node, rest.substr(0, comma).c_str());
        if (comma == std::string::npos)
            return node;
        rest.erase(0, comma + 1);
    }
    return nullptr;
}

VsValue NameSpace_MethodEvaluate(SnNameSpace* names, const GName& name, VsExprList& args,
                                 VsContext* ctx)
{
    const char* method = name.getString();
    // The argument count is part of the match: getNode with none or two arguments ends in the bad
    // method report.
    if (std::strcmp(method, "getNode") == 0 && args.getLength() == 1) {
        VsValue v;
        if (args.get(0))
            args.get(0)->evaluate(v, ctx);
        GString text;
        v.getString(ctx, text);
        // The script gets an SFNode object even when the name is unknown; its node is then simply
        // not set.
        VsSFNode* object = VsSFNode::newField(nullptr, VsField::ReadWrite, 0);
        if (SnNode* found = names ? names->findNode_NoHashTableInsert(text.getString()) : nullptr)
            static_cast<SnSFNode*>(object->getField(ctx))->set(found, true);
        return VsValue(object);
    }
    if (std::strcmp(method, "listAllNodes") == 0 && args.getLength() == 0) {
        VsField* object = VsField::create(SnMFStringClass, VsField::ReadWrite, nullptr, 0);
        if (names)
            names->listAllNodes(static_cast<SnMFString*>(object->getField(ctx)));
        return VsValue(object);
    }
    vsError(ctx, "script error: Bad method call on NameSpace object: %s in %s", method);
    return VsValue::nothing;
}

SnMFUrl* newMFUrl(const VsValue& value, VsContext* ctx)
{
    return newTextList<SnMFUrl>(value, ctx, "script error: Bad MFUrl expression in %s");
}

SnMFString* newMFString(const VsValue& value, VsContext* ctx)
{
    return newTextList<SnMFString>(value, ctx, "script error: Bad MFString expression in %s");
}

// A single node becomes a one-element list, and a node list is copied whole.
SnMFNode* newMFNode(const VsValue& value, VsContext* ctx)
{
    auto* list = new SnMFNode;
    if (VsField* object = value.getFieldObject()) {
        SnField* field = object->getField(ctx);
        if (field && object->getFieldType() == SnSFNodeClass)
            list->append(static_cast<VsSFNode*>(object)->getNode(ctx));
        else if (field && object->getFieldType() == SnMFNodeClass)
            static_cast<SnField*>(list)->set(field);
        else {
            vsError(ctx, "script error: Bad MFNode expression in %s");
            return list;
        }
    } else if (value.tag == VsValue::Node) {
        list->append(value.getNode(ctx));
    } else if (value.tag == VsValue::Undefined || value.tag == VsValue::Null) {
        // Undefined and null give a list of length 1 holding a null node, unlike a bad value,
        // which gives an empty list.
        list->append(nullptr);
    } else {
        vsError(ctx, "vrmlscript:Bad MFNode expression in %s");
        return list;
    }
    list->setDefault(false);
    list->OnChanged();
    return list;
}

SnMFVec3f* newMFVec3f(const BBox3<float>& box, VsContext*)
{
    auto* list = new SnMFVec3f;
    char text[160];
    // Nine significant digits carry a float through text unchanged. Each number takes at most 15
    // characters, so six of them with the punctuation, about 100, fit the buffer.
    std::snprintf(text, sizeof text, "[ %.9g %.9g %.9g, %.9g %.9g %.9g ]", box.min.x, box.min.y,
                  box.min.z, box.max.x, box.max.y, box.max.z);
    list->set(text);
    list->setDefault(false);
    return list;
}
