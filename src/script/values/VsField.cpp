/*
 * Wraps scene graph fields as objects that scripts can read, assign and call. A wrapper either
 * holds a field pointer, marked by index -1, or holds the number of an interface field, which
 * getField looks up in the context's script node at each use. The two create functions build the
 * wrapper class for a field type in one form or the other, and boundTo turns the numbered form
 * into the pointer form. Assignment, comparison and the member calls go through getField and have
 * to cope with a null result. Element and property access only report an error here, so classes
 * that offer them override those methods.
 */
#include "script/values/VsField.h"

#include "scenegraph/SnField.h"
#include "scenegraph/SnNode.h"
#include "script/SnScript.h"
#include "script/values/VsArray.h"
#include "script/values/VsDate.h"
#include "script/values/VsMFClasses.h"
#include "script/values/VsSFBlob.h"
#include "script/values/VsSFBool.h"
#include "script/values/VsSFImage.h"
#include "script/values/VsSFMatrix.h"
#include "script/values/VsSFNode.h"
#include "script/values/VsSFNumber.h"
#include "script/values/VsSFPath.h"
#include "script/values/VsSFRotation.h"
#include "script/values/VsSFString.h"
#include "script/values/VsSFVec.h"

#include <cstring>

// Pointer form. With s equal to 0 the wrapper owns f and deletes it; otherwise the field belongs
// to someone else.
VsField::VsField(SnField* f, Permission p, int s)
    : permission(p), shared(s), field(f), index(-1) { }

// Numbered form. It owns nothing, and i must not be -1, since that value marks the pointer form.
VsField::VsField(int i, Permission p) : permission(p), shared(0), field(nullptr), index(i) { }

VsField::~VsField()
{
    if (index == -1 && !shared)
        delete field;
}

// The numbered form has no field of its own, so without a context or a script the result is null.
// The pointer form ignores the context.
SnField* VsField::getField(VsContext* ctx) const
{
    if (index == -1)
        return field;
    return ctx && ctx->script ? getField(static_cast<SnNode*>(ctx->script)) : nullptr;
}

SnField* VsField::getField(SnNode* node) const
{
    if (index == -1)
        return field;
    SnField* f = node ? node->getField(index) : nullptr;
    // Another Script node's field of that number may be of another type: never cast it.
    if (f && static_cast<int>(f->getFieldType()) != getFieldType())
        return nullptr;
    return f;
}

void VsField::holdNode(SnNode* node)
{
    holder = node;
}

// Gives a wrapper that stays with this node's field whatever context it is later used in. The
// pointer form is already fixed and returns itself. Otherwise a new wrapper is made with shared
// set to 1, because the node owns the field and the wrapper must not delete it. The result is null
// when the node has no field of that number and type, or when create knows no class for the type.
VsField* VsField::boundTo(SnNode* node)
{
    if (index == -1)
        return this;
    SnField* f = getField(node);
    VsField* bound = f ? create(getFieldType(), permission, f, 1) : nullptr;
    if (bound)
        bound->holdNode(node);
    return bound;
}

// Replaces a numbered field in value by one bound to script. If binding fails the value is
// emptied, because a number left in it would be looked up later in whatever script is then
// running.
void vsBindToScript(VsValue& value, SnNode* script)
{
    VsField* object = value.getFieldObject();
    if (!object || !object->isInterfaceField())
        return;
    if (VsField* bound = object->boundTo(script))
        value = bound;
    else
        value.destruct();
}

void VsField::setField(SnField* f, int s)
{
    // The old field is deleted only if this wrapper owns it and it is not f itself, so passing the
    // same pointer just changes who owns it. The test needs the old index and shared, so it must
    // come before the assignments below. Afterwards the wrapper is in pointer form, even if it was
    // numbered before.
    if (index == -1 && !shared && field && field != f)
        delete field;
    field = f;
    index = -1;
    shared = s;
}

void VsField::evaluate(VsValue& out, VsContext* ctx)
{
    // The value is set from the wrapper itself, not from a reading of the field's contents; assign
    // gets back to the field through getFieldObject.
    out = this;
}

VsVar* VsField::evaluateVar(VsContext* ctx, VsValue& tmp)
{
    tmp = this;
    return this;
}

// Accepts text, which the field parses, or a field object of exactly the same type; anything else
// is an error. On success it returns the assigned value, so that assignments can be chained, and
// on an error it returns nothing. A field that cannot be found is no error here: the copy is
// skipped and the value is still returned.
VsValue VsField::assign(const VsValue& value, VsContext* ctx)
{
    if (permission == ReadOnly) {
        vsError(ctx, "script error: can not assign to readonly variable in %s");
        return VsValue::nothing;
    }
    SnField* f = getField(ctx);
    if (value.tag == VsValue::ConstantText || value.tag == VsValue::OwnedText) {
        GString text;
        if (f && value.getString(ctx, text))
            f->set(text);
        return value;
    }
    if (VsField* other = value.getFieldObject()) {
        // The types are compared on the wrappers, before either field is looked up, so a mismatch
        // is reported even when a field is missing.
        if (other->getFieldType() != getFieldType()) {
            vsError(ctx, "script error: Variable Assigment, type mismatch in %s");
            return VsValue::nothing;
        }
        SnField* from = other->getField(ctx);
        if (f && from)
            f->set(from);
        return value;
    }
    vsError(ctx, "script error: Variable Assigment, bad expression in %s");
    return VsValue::nothing;
}

// Element form, which initCall uses for each of several arguments; a class whose getLength lets
// that loop run has to override it.
VsValue VsField::assign(const VsValue&, int, VsContext* ctx)
{
    vsError(ctx, "script error: Unimplemented property array assign in %s");
    return VsValue::nothing;
}

void VsField::evaluate(VsValue& out, int, VsContext* ctx)
{
    vsError(ctx, "script error: Unimplemented array in %s");
    // Empties the result so that the caller does not go on with a value left from earlier.
    out.destruct();
}

VsValue VsField::assignMember(const GName& name, const VsValue&, VsContext* ctx)
{
    vsError(ctx, "script error: Unimplemented property assign %s in %s", name.getString());
    return VsValue::nothing;
}

VsValue VsField::evaluateMember(const GName& name, VsContext* ctx)
{
    vsError(ctx, "script error: Unimplemented property %s in %s", name.getString());
    return VsValue::nothing;
}

bool VsField::isSameField(const VsField& other, VsContext* ctx) const
{
    if (this == &other)
        return true;
    SnField* a = getField(ctx);
    // Two wrappers count as the same when they reach one field, even if one holds a pointer and
    // the other a number. The test for null keeps two wrappers that both lack a field from being
    // taken as the same.
    return a && a == other.getField(ctx);
}

// Equality is identity unless a class compares contents, as VsDate does with its seconds.
bool VsField::isEqual(const VsField& other, VsContext* ctx) const
{
    return isSameField(other, ctx);
}

// Makes the pointer form; field and shared are passed on to the class chosen by type. Callers must
// check for null, which is the answer for a type without a case. A new field type needs a case
// here and, if scripts can declare it as an interface field, one in the numbered form below.
VsField* VsField::create(SnFieldClass type, Permission permission, SnField* field, int shared)
{
    switch (type) {
    case SnSFBoolClass:
        return VsSFBool::newField(field, permission, shared);
    case SnSFImageClass:
        return VsSFImage::newField(field, permission, shared);
    case SnSFColorClass:
        return VsSFColor::newField(field, permission, shared);
    case SnSFRotationClass:
        return VsSFRotation::newField(field, permission, shared);
    case SnSFVec2fClass:
        return VsSFVec2f::newField(field, permission, shared);
    case SnSFVec3fClass:
        return VsSFVec3f::newField(field, permission, shared);
    case SnSFVec4fClass:
        return VsSFVec4f::newField(field, permission, shared);
    case SnSFVec2dClass:
        return VsSFVec2d::newField(field, permission, shared);
    case SnSFVec3dClass:
        return VsSFVec3d::newField(field, permission, shared);
    case SnSFColorRGBAClass:
        return VsSFColorRGBA::newField(field, permission, shared);
    case SnSFTimeClass:
        return vsNewNumberObject<VsSFTime, SnSFTime>(field, permission, shared);
    case SnSFFloatClass:
        return vsNewNumberObject<VsSFFloat, SnSFFloat>(field, permission, shared);
    case SnSFInt32Class:
        return vsNewNumberObject<VsSFInt32, SnSFInt32>(field, permission, shared);
    case SnSFNodeClass:
        return VsSFNode::newField(field, permission, shared);
    case SnSFStringClass:
        return VsSFString::newField(field, permission, shared);
    case SnSFDoubleClass:
        return vsNewNumberObject<VsSFDouble, SnSFDouble>(field, permission, shared);
    case SnMFColorClass:
        return VsMFColor::newField(field, permission, shared);
    case SnMFFloatClass:
        return VsMFFloat::newField(field, permission, shared);
    case SnMFInt32Class:
        return VsMFInt32::newField(field, permission, shared);
    case SnMFNodeClass:
        return VsMFNode::newField(field, permission, shared);
    case SnMFRotationClass:
        return VsMFRotation::newField(field, permission, shared);
    case SnMFStringClass:
        return VsMFString::newField(field, permission, shared);
    case SnMFVec2fClass:
        return VsMFVec2f::newField(field, permission, shared);
    case SnMFVec3fClass:
        return VsMFVec3f::newField(field, permission, shared);
    case SnMFTimeClass:
        return VsMFTime::newField(field, permission, shared);
    case SnMFVec4fClass:
        return VsMFVec4f::newField(field, permission, shared);
    case SnMFBoolClass:
        return VsMFBool::newField(field, permission, shared);
    case SnMFDoubleClass:
        return VsMFDouble::newField(field, permission, shared);
    case SnMFVec2dClass:
        return VsMFVec2d::newField(field, permission, shared);
    case SnMFVec3dClass:
        return VsMFVec3d::newField(field, permission, shared);
    case SnSFMatrixClass:
        return VsSFMatrix::newField(field, permission, shared);
    // Date and Array have cases only in this function; asking for either by index gives null.
    case SnScriptDateClass:
        return VsDate::newField(field, permission, shared);
    case SnScriptArrayClass:
        return VsArray::newField(field, permission, shared);
    case SnSFBlobClass:
        return VsSFBlob::newField(field, permission, shared);
    case SnSFPathClass:
        return VsSFPath::newField(field, permission, shared);
    default:
        return nullptr;
    }
}

// Makes the numbered form. No field is touched here: whether the script has one of that number and
// type is found out by getField at each use.
VsField* VsField::create(SnFieldClass type, Permission permission, int index)
{
    switch (type) {
    case SnSFBoolClass:
        return new VsSFBool(index, permission);
    case SnSFImageClass:
        return new VsSFImage(index, permission);
    case SnSFColorClass:
        return new VsSFColor(index, permission);
    case SnSFRotationClass:
        return new VsSFRotation(index, permission);
    case SnSFVec2fClass:
        return new VsSFVec2f(index, permission);
    case SnSFVec3fClass:
        return new VsSFVec3f(index, permission);
    case SnSFVec4fClass:
        return new VsSFVec4f(index, permission);
    case SnSFVec2dClass:
        return new VsSFVec2d(index, permission);
    case SnSFVec3dClass:
        return new VsSFVec3d(index, permission);
    case SnSFColorRGBAClass:
        return new VsSFColorRGBA(index, permission);
    case SnSFTimeClass:
        return new VsSFTime(index, permission);
    case SnSFFloatClass:
        return new VsSFFloat(index, permission);
    case SnSFInt32Class:
        return new VsSFInt32(index, permission);
    case SnSFNodeClass:
        return new VsSFNode(index, permission);
    case SnSFStringClass:
        return new VsSFString(index, permission);
    case SnSFDoubleClass:
        return new VsSFDouble(index, permission);
    case SnMFColorClass:
        return new VsMFColor(index, permission);
    case SnMFFloatClass:
        return new VsMFFloat(index, permission);
    case SnMFInt32Class:
        return new VsMFInt32(index, permission);
    case SnMFNodeClass:
        return new VsMFNode(index, permission);
    case SnMFRotationClass:
        return new VsMFRotation(index, permission);
    case SnMFStringClass:
        return new VsMFString(index, permission);
    case SnMFVec2fClass:
        return new VsMFVec2f(index, permission);
    case SnMFVec3fClass:
        return new VsMFVec3f(index, permission);
    case SnMFTimeClass:
        return new VsMFTime(index, permission);
    case SnMFVec4fClass:
        return new VsMFVec4f(index, permission);
    case SnMFBoolClass:
        return new VsMFBool(index, permission);
    case SnMFDoubleClass:
        return new VsMFDouble(index, permission);
    case SnMFVec2dClass:
        return new VsMFVec2d(index, permission);
    case SnMFVec3dClass:
        return new VsMFVec3d(index, permission);
    case SnSFMatrixClass:
        return new VsSFMatrix(index, permission);
    case SnSFBlobClass:
        return new VsSFBlob(index, permission);
    case SnSFPathClass:
        return new VsSFPath(index, permission);
    default:
        return nullptr;
    }
}

VsValue VsField::initCall(VsContext* ctx, VsExprList* args)
{
    const int length = getLength(ctx);
    const int given = args ? args->getLength() : 0;
    // With a length of 3 and two arguments, elements 0 and 1 are assigned and element 2 keeps its
    // value. With a length of 1, three arguments count as one.
    const int n = given < length ? given : length;  // later arguments are never evaluated
    // One argument may describe the whole field, as text or as an object of the same type, so it
    // does not go straight to element 0.
    if (n == 1 && args->get(0)) {
        VsValue v;
        args->get(0)->evaluate(v, ctx);
        mfInitFromOneArg(ctx, v, length);
        return VsValue(this);
    }
    for (int i = 0; i < n; i++) {
        // A missing argument leaves its element alone; those after it keep their positions.
        if (!args->get(i))
            continue;
        VsValue v;
        args->get(i)->evaluate(v, ctx);
        assign(v, i, ctx);
    }
    return VsValue(this);
}

// Tries the readings of a single argument in order: an object of the same type is copied whole,
// text is parsed, any other object is left to assign to accept or refuse, and a plain value goes
// to the field or its first element. Text comes before the other objects because VsField::assign
// refuses an object of another type.
void VsField::mfInitFromOneArg(VsContext* ctx, const VsValue& value, int length)
{
    VsField* other = value.getFieldObject();
    if (other && other->getFieldType() == getFieldType()) {
        assign(value, ctx);
        return;
    }
    if (value.isString()) {
        GString text;
        value.getString(ctx, text);
        SnField* f = getField(ctx);
        // Parsing is done here rather than through assign, which ignores the result of set, so
        // that text the field rejects is reported.
        if (f && !f->set(text))
            vsError(ctx, "script error: init by string '%s' in %s", text.getString());
        return;
    }
    if (other) {
        assign(value, ctx);
        return;
    }
    // A negative length means the caller does not know it; initCall passes the one it has already
    // read.
    if (length < 0)
        length = getLength(ctx);
    // A field of length 1 takes the value as a whole. For any other length only element 0 is set:
    // one number given to a field of length 3 leaves elements 1 and 2 as they were.
    if (length == 1)
        assign(value, ctx);
    else
        assign(value, 0, ctx);
}

// Holds the calls shared by the field classes; an override should end here for names it does not
// know, as VsDate::callMember does, or its objects lose them.
VsValue VsField::callMember(const GName& name, VsExprList* args, VsContext* ctx)
{
    const char* n = name.getString();
    if (std::strcmp(n, "toString") == 0) {
        GString text;
        SnField* f = getField(ctx);
        // Without a field the text stays empty and the script still receives a string.
        if (f)
            f->get(text);
        return VsValue(VsSFString::newString(text, text.getLength()));
    }
    if (std::strcmp(n, "getType") == 0)
        return VsValue(VsSFString::newString(getFieldTypeName(), -1));
    if (std::strcmp(n, "flushRoute") == 0) {
        // Lets a change made while the field's own routes fire travel along them again.
        SnField* f = getField(ctx);
        if (!f)
            return VsValue::nothing;
        // Read before the flag is set, because the script is told the earlier state: 1 if the
        // field could already notify, 0 if this call opened it.
        const bool wasOpen = (f->getFlags() & SnField::mayNotify) != 0;
        f->setFlags(SnField::mayNotify);
        return VsValue(wasOpen ? 1.0 : 0.0);
    }
    return VsVar::callMember(name, args, ctx);
}
