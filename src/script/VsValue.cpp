/*
 * Carries out the parts of a script value that take more than copying eight plain bytes: counting
 * references, copying owned texts, and converting or comparing by tag. The header's inline code
 * handles undefined values, numbers and constant texts itself and calls copyPayload and release
 * only for the higher tags. Setters drop the old payload through destruct before storing the new
 * one, so tag and union member stay in step. The conversions switch on the tag and, for script
 * objects, on the field type as well; isEqual builds on getString and isNullLike.
 */
#include "script/VsValue.h"

#include <charconv>
#include <cstring>

#include "scenegraph/SnField.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnMField.h"
#include "scenegraph/SnNode.h"
#include "scenegraph/SnSFNode.h"
#include "script/values/VsField.h"
#include "script/values/VsSFNode.h"
#include "script/values/VsSFString.h"

namespace {
VsValue makeNumber(double d)
{
    VsValue v;
    v.setNumber(d);
    return v;
}
}  // namespace

const VsValue VsValue::nothing;
const VsValue VsValue::zero = makeNumber(0);
// Null and Error have no payload, and no public constructor yields those tags, hence the private
// tag-only one.
const VsValue VsValue::null(VsValue::Null, VsValue::TagOnly());
const VsValue VsValue::error(VsValue::Error, VsValue::TagOnly());
const VsValue VsValue::btrue = makeNumber(1);
const VsValue VsValue::bfalse = makeNumber(0);

// A null f still gives a FieldObject value, not a Null one. The other methods therefore test field
// before using it, and such a value converts to false and to the text "null".
VsValue::VsValue(VsField* f) : field(f), tag(FieldObject)
{
    if (f)
        f->ref();
}

VsValue& VsValue::operator=(VsField* f)
{
    if (f)
        f->ref();  // before the release: f may be the object this value holds
    destruct();
    tag = FieldObject;
    field = f;
    return *this;
}

// Expects tag to be set to other's tag already and any earlier payload to be released, because it
// overwrites the union without looking at it. Each value ends up with its own string or its own
// reference, which release later gives back.
void VsValue::copyPayload(const VsValue& other)
{
    switch (tag) {
    case OwnedText:
        string = other.string ? new GString(*other.string) : nullptr;
        break;
    case Node:
        node = other.node;
        if (node)
            node->AddRef();
        break;
    case FieldObject:
        field = other.field;
        if (field)
            field->ref();
        break;
    default:
        pointer = other.pointer;
        break;
    }
}

// Undoes exactly what copyPayload or a setter acquired. Resetting to Undefined afterwards keeps a
// second call, or the destructor, from releasing the same payload twice.
void VsValue::release()
{
    switch (tag) {
    case OwnedText:
        delete string;
        break;
    case Node:
        if (node)
            node->Release();
        break;
    case FieldObject:
        if (field)
            field->unref();
        break;
    default:
        break;
    }
    tag = Undefined;
    pointer = nullptr;
}

void VsValue::setConstantText(const char* t)
{
    destruct();
    tag = ConstantText;
    text = t;
}

// The copy is made before destruct, so t may point into the text this value holds now. A null t is
// replaced by the empty string.
void VsValue::setOwnedText(const char* t, int length)
{
    auto* s = new GString;
    s->Assign(t ? t : "", length);
    destruct();
    tag = OwnedText;
    string = s;
}

void VsValue::setNode(SnNode* n)
{
    // Referenced before the old payload goes, so setting the node already held cannot drop its
    // last reference.
    if (n)
        n->AddRef();
    destruct();
    tag = Node;
    node = n;
}

bool VsValue::isString() const
{
    return tag == ConstantText || tag == OwnedText ||
        (tag == FieldObject && field && field->getFieldType() == SnSFStringClass);
}

// getBool answers numbers itself and sends the remaining tags here. Texts are true when not empty,
// whatever they say: "0" and "false" are both true. Undefined, Null and Error end in the default
// branch as false.
bool VsValue::getBoolSlow(VsContext* ctx) const
{
    switch (tag) {
    case ConstantText:
        return text && *text;
    case OwnedText:
        return string && !string->isEmpty();
    case Node:
        return node != nullptr;
    case FieldObject:
        if (!field)
            return false;
        switch (field->getFieldType()) {
        case SnSFBoolClass:
        case SnSFNodeClass:
        case SnSFStringClass:
        case SnSFPathClass:
            return field->evaluateBool(ctx);
        case SnMFFloatClass:
        case SnMFInt32Class:
        case SnMFNodeClass:
        case SnMFRotationClass:
        case SnMFStringClass:
        case SnMFVec2fClass:
        case SnMFVec3fClass:
        case SnMFTimeClass:
        case SnMFVec4fClass:
        case SnMFBoolClass:
        case SnMFDoubleClass:
        case SnMFVec3dClass:
            // Multi-value fields are true when they hold at least one value, whatever that value
            // is.
            return field->getLength(ctx) > 0;
        default:
            return false;
        }
    default:
        return false;
    }
}

bool VsValue::getString(VsContext* ctx, GString& out) const
{
    switch (tag) {
    case Undefined:
        out = "undefined";
        return true;
    case Number: {
        // The form of printf's "%.16g", independent of the locale.
        char buffer[60];
        // Sixteen significant digits turn 0.1 into "0.1" and 1e20 into "1e+20". That form stays
        // far below 60 characters, so the error code is not looked at. to_chars writes no
        // terminating NUL, which is why the length is passed on.
        const auto r = std::to_chars(buffer, buffer + sizeof buffer - 1, number,
                                     std::chars_format::general, 16);
        out.Assign(buffer, int(r.ptr - buffer));
        return true;
    }
    case ConstantText:
        out = text ? text : "";
        return true;
    case OwnedText:
        out = string ? string->getString() : "";
        return true;
    case Node:
        return false;
    case FieldObject: {
        if (!field) {
            out = "null";
            return true;
        }
        SnField* f = field->getField(ctx);
        if (!f)
            return false;
        if (field->getFieldType() == SnSFStringClass) {
            out = *static_cast<VsSFString*>(field)->getString(ctx);
            return true;
        }
        if (field->getFieldType() == SnMFStringClass) {
            auto* mf = static_cast<SnMField*>(f);
            // A single-element MFString gives that element's bare text; with no or several
            // elements the field's general text form below is used.
            if (mf->getNum() == 1)
                return mf->get1String(out, 0), true;
        }
        f->get(out);
        return true;
    }
    case Null:
        out = "null";
        return true;
    case Error:
        out = "<error>";
        return true;
    default:
        return false;
    }
}

bool VsValue::getStringNoConversion(VsContext* ctx, GString& out) const
{
    if (tag == ConstantText || tag == OwnedText)
        return getString(ctx, out);
    const GString* s = nullptr;
    if (getStringByRef(ctx, s)) {
        out = *s;
        return true;
    }
    out = "";
    return false;
}

bool VsValue::getStringByRef(VsContext* ctx, const GString*& out) const
{
    if (tag != FieldObject || !field || field->getFieldType() != SnSFStringClass)
        return false;
    const GString* s = static_cast<VsSFString*>(field)->getString(ctx);
    if (!s)
        return false;
    out = s;
    return true;
}

// Gives null for whatever does not stand for one node. An MFNode counts only with exactly one
// element, so with zero or two the answer is null. For the Node tag no reference is added for the
// caller.
SnNode* VsValue::getNode(VsContext* ctx) const
{
    if (tag == Node)
        return node;
    if (tag != FieldObject || !field)
        return nullptr;
    SnField* f = field->getField(ctx);
    if (!f)
        return nullptr;
    if (field->getFieldType() == SnSFNodeClass)
        return static_cast<VsSFNode*>(field)->getNode(ctx);
    if (field->getFieldType() == SnMFNodeClass) {
        auto* mf = static_cast<SnMFNode*>(f);
        return mf->getNum() == 1 ? mf->get1(0) : nullptr;
    }
    return nullptr;
}

bool VsValue::isNullLike(VsContext* ctx) const
{
    switch (tag) {
    case Null:
        return true;
    case ConstantText:
    case OwnedText:
    case Node:
        // pointer shares the union with text, string and node, so one test covers all three tags.
        return pointer == nullptr;
    case FieldObject:
        if (!field)
            return true;
        if (field->getFieldType() == SnSFNodeClass) {
            SnField* f = field->getField(ctx);
            return !f || !static_cast<SnSFNode*>(f)->getValue();
        }
        return false;
    default:
        return false;
    }
}

// Equal tags compare by payload: numbers as doubles, so NaN differs from itself, and texts by
// content. Different tags compare as null first and as text last.
bool VsValue::isEqual(const VsValue& other, VsContext* ctx) const
{
    if (tag == other.tag) {
        switch (tag) {
        case Undefined:
        case Null:
        case Error:
            return true;
        case Number:
            return number == other.number;
        case ConstantText:
        case OwnedText: {
            GString a, b;
            getString(ctx, a);
            other.getString(ctx, b);
            return std::strcmp(a, b) == 0;
        }
        case Node:
            return node == other.node;
        case FieldObject:
            if (field == other.field)
                return true;
            // Two distinct objects need the same field type before the field's own comparison is
            // asked.
            return field && other.field && field->getFieldType() == other.field->getFieldType() &&
                field->isEqual(*other.field, ctx);
        default:
            return false;
        }
    }
    const bool a = isNullLike(ctx), b = other.isNullLike(ctx);
    if (a && b)
        return true;
    // Undefined equals null and null-like values, such as an SFNode object without a node.
    if ((a && other.tag == Undefined) || (b && tag == Undefined))
        return true;
    // What remains is compared by its text form: the number 1 equals the text "1" but not "1.0". A
    // constant and an owned text also meet here, since their tags differ.
    GString ta, tb;
    getString(ctx, ta);
    other.getString(ctx, tb);
    return std::strcmp(ta, tb) == 0;
}
