/*
 * Lets scripts fill, read and inspect a byte buffer. Each operation first gets the Blob inside the
 * field through blob(), and when there is none the member functions fall back to VsField. The
 * constructor, write and append all end in mfDoWrite, and read ends in mfDoRead; these run a
 * CVsBlobWriter or CVsBlobReader at the blob's current position, so successive calls depend on the
 * position left by the one before. Errors are reported with the script's context, and the script
 * gets a plain value back.
 */
#include "script/values/VsSFBlob.h"

#include <cmath>
#include <cstring>
#include <new>
#include <strings.h>

#include "base/Blob.h"
#include "scenegraph/SnNode.h"
#include "scenegraph/SnSFBlob.h"
#include "script/values/CVsBlobReader.h"
#include "script/values/CVsBlobWriter.h"
#include "script/values/VsSFComponents.h"
#include "script/values/VsSFString.h"

namespace {

// The largest length a script may give a blob in one assignment (as for script strings).
constexpr int kBlobMaxAssignedLength = vsMaxStringLength;

// Messages whose context text is not the last conversion: the context comes first here.
void BlobReport(VsContext* ctx, const char* format, const char* detail = "")
{
    // The context text goes in as the first format argument and detail as the second, so a format
    // with one %s shows only the context.
    GString where;
    vsContextText(ctx, where);
    if (GReporter* r = vsReporter(ctx))
        r->Error(format, where.getString(), detail);
}

}  // namespace

VsSFBlob* VsSFBlob::newField(SnField* field, Permission permission, int shared)
{
    // An object that is not shared gets a field of its own when none is given; with shared set, a
    // null field is passed on as it is.
    if (!field && !shared)
        field = new SnSFBlob;
    return new VsSFBlob(field, permission, shared);
}

Blob* VsSFBlob::blob(VsContext* ctx) const
{
    // The type code is tested before the cast, so a field of another class gives null. The pointer
    // leads into the field itself: changes made through it take effect at once, but do not notify
    // the field.
    SnField* f = getField(ctx);
    return f && f->getFieldType() == SnSFBlobClass ? &static_cast<SnSFBlob*>(f)->editValue()
                                                   : nullptr;
}

VsValue VsSFBlob::assign(const VsValue& value, VsContext* ctx)
{
    VsField* other = value.getFieldObject();
    // Only a writable object with another blob object on the right is handled here; a read-only
    // target goes to VsField::assign with all other cases.
    if (permission == ReadWrite && other && other->getFieldType() == SnSFBlobClass) {
        Blob* to = blob(ctx);
        const Blob* from = static_cast<VsSFBlob*>(other)->blob(ctx);
        if (to && from) {
            // Assigning a blob to itself skips the copy but still marks and notifies the field.
            if (to != from)
                *to = *from;
            getField(ctx)->setDefault(false);
            getField(ctx)->OnChanged();
        }
        return value;
    }
    return VsField::assign(value, ctx);
}

// Every path returns this object, so new gives the script a blob even when its arguments were bad
// and only a report was made.
VsValue VsSFBlob::initCall(VsContext* ctx, VsExprList* args)
{
    const int n = args ? args->getLength() : 0;
    if (n == 0)
        return VsValue(this);
    VsValue first;
    if (args->get(0))
        args->get(0)->evaluate(first, ctx);
    // A node is refused as first argument whether it is null or not; the two cases differ only in
    // the message.
    if (VsField* object = first.getFieldObject();
        object && object->getFieldType() == SnSFNodeClass) {
        SnNode* node = first.getNode(ctx);
        if (!node)
            BlobReport(ctx,
                       "Blob: Bad Argument for SFBlob constructor in %s: NULL node specified.");
        else
            BlobReport(ctx,
                       "Blob: Bad Argument for SFBlob constructor in %s: inappropriate node type "
                       "%s specified as first argument.",
                       node->GetType());
        return VsValue(this);
    }
    // A lone argument is the content itself, not a format, so it never reaches the writer.
    if (n == 1) {
        mfInitFromOneArg(ctx, first, -1);
        return VsValue(this);
    }
    GString format;
    // The format must already be a string: a number here is reported, not turned into text.
    if (!first.getStringNoConversion(ctx, format)) {
        BlobReport(ctx,
                   "Blob: Bad Argument for SFBlob constructor in %s: If multiple parameters "
                   "are given, first parameter (after the initializing node) must be a "
                   "format string");
        return VsValue(this);
    }
    GString error;
    // Values start at argument 1, because argument 0 is the format.
    if (!mfDoWrite(format, args, 1, ctx, &error))
        vsError(ctx, "Blob: Error writing values: %s in %s",
                error.getLength() ? error.getString() : "No reason specified.");
    return VsValue(this);
}

VsValue VsSFBlob::assignMember(const GName& name, const VsValue& value, VsContext* ctx)
{
    Blob* b = blob(ctx);
    if (b && vsNamed(name, "pos")) {
        if (!value.isNumber()) {
            vsError(ctx, "pos assignment, bad expression in %s");
            return VsValue::nothing;
        }
        const double p = std::trunc(value.getNumber());
        // The position is held within 0 to the length: in a blob of 10 bytes, -3 gives 0, 4.9
        // gives 4 and 99 gives 10. Writing the test as !(p > 0) sends NaN to 0 as well, and the
        // limits are applied before the cast so that int cannot overflow.
        b->setPosition(!(p > 0) ? 0 : p > b->getLength() ? b->getLength() : int(p));
        return VsValue(double(b->getPosition()));
    }
    if (b && vsNamed(name, "length")) {
        // A value that is not a number counts as 0, and 0 is refused together with negatives, NaN
        // and fractions below 1.
        const double n = value.isNumber() ? std::trunc(value.getNumber()) : 0;
        if (!(n > 0)) {
            vsError(ctx, "length assignment, bad expression in %s");
            return VsValue::nothing;
        }
        if (permission == ReadOnly) {
            vsError(ctx, "script error: can not assign to readonly variable in %s");
            return VsValue::nothing;
        }
        // Compared while still a double, so the cast to int below only sees values that fit.
        if (n > kBlobMaxAssignedLength) {
            vsError(ctx, "length assignment, more than %d bytes in %s", kBlobMaxAssignedLength);
            return VsValue::nothing;
        }
        // A length within the limit can still fail to allocate; the exception is turned into a
        // script error here and does not leave the call.
        try {
            b->setLength(int(n));
        } catch (const std::bad_alloc&) {
            vsError(ctx, "length assignment, out of memory in %s");
            return VsValue::nothing;
        }
        return VsValue(double(b->getLength()));
    }
    if (b && vsNamed(name, "order")) {
        GString text;
        if (value.getString(ctx, text)) {
            // Case is ignored on input, but the answer is the constant spelling, so a script reads
            // back one form. Text that names neither order is reported and the order stays as it
            // was.
            const bool little = strcasecmp(text.getString(), Blob::cLittleEndianString) == 0;
            if (little || strcasecmp(text.getString(), Blob::cBigEndianString) == 0) {
                b->setBigEndian(!little);
                VsValue answer;
                answer.setConstantText(little ? Blob::cLittleEndianString : Blob::cBigEndianString);
                return answer;
            }
            vsError(ctx, "order assignment, bad expression in %s");
            return VsValue::nothing;
        }
    }
    return VsField::assignMember(name, value, ctx);
}

VsValue VsSFBlob::evaluateMember(const GName& name, VsContext* ctx)
{
    if (Blob* b = blob(ctx)) {
        if (vsNamed(name, "pos"))
            return VsValue(double(b->getPosition()));
        if (vsNamed(name, "length"))
            return VsValue(double(b->getLength()));
        if (vsNamed(name, "order")) {
            VsValue answer;
            answer.setConstantText(b->isBigEndian() ? Blob::cBigEndianString
                                                    : Blob::cLittleEndianString);
            return answer;
        }
    }
    return VsField::evaluateMember(name, ctx);
}

VsValue VsSFBlob::callMember(const GName& name, VsExprList* args, VsContext* ctx)
{
    // These three share the format argument and its check, so they are told apart once and handled
    // in one block.
    const bool read = vsNamed(name, "read"), write = vsNamed(name, "write"),
               append = vsNamed(name, "append");
    Blob* b = blob(ctx);
    if (b && (read || write || append)) {
        GString format;
        VsValue first;
        if (args && args->getLength() > 0 && args->get(0))
            args->get(0)->evaluate(first, ctx);
        if (!first.getStringNoConversion(ctx, format)) {
            GString where;
            vsContextText(ctx, where);
            if (GReporter* r = vsReporter(ctx))
                r->Error("Blob: Bad Argument for function %s in %s: First parameter must be a "
                         "format string",
                         name.getString(), where.getString());
            return VsValue::nothing;
        }
        // Handled before the permission test, so a read-only blob can still be read.
        if (read) {
            GString error("no error specified.");
            VsValue result;
            bool hasResult = false, readPastEnd = false;
            // A read that yields no value of its own answers true on success and false on failure;
            // one that does answers that value, or null on failure.
            if (mfDoRead(format, args, 1, ctx, &error, &result, &hasResult, &readPastEnd))
                return hasResult ? result : VsValue::btrue;
            vsError(ctx, "Blob: Error reading values: %s In %s", error.getString());
            return hasResult ? VsValue::null : VsValue::bfalse;
        }
        if (permission == ReadOnly) {
            vsError(ctx, "script error: can not assign to readonly variable in %s");
            return VsValue::nothing;
        }
        // Append is a write after moving to the end. The old position is not restored, so a later
        // write carries on from where this one stopped. The move comes after the permission test,
        // which keeps a refused append from changing the position.
        if (append)
            b->setPosition(b->getLength());
        GString error;
        if (!mfDoWrite(format, args, 1, ctx, &error))
            vsError(ctx, "Blob: Error writing values: %s in %s",
                    error.getLength() ? error.getString() : "No reason specified.");
        // The answer is the same whether the write worked or not; a failure shows only in the
        // report.
        return VsValue::nothing;
    }
    if (b && vsNamed(name, "clear")) {
        if (permission == ReadOnly) {
            vsError(ctx, "script error: can not assign to readonly variable in %s");
            return VsValue::nothing;
        }
        b->clear();
        return VsValue::nothing;
    }
    if (b && vsNamed(name, "hexDump")) {
        GString text;
        b->hexDump(&text);
        // The length is passed along with the text, so the string does not depend on finding a
        // terminator.
        return VsValue(VsSFString::newString(text.getString(), text.getLength()));
    }
    return VsField::callMember(name, args, ctx);
}

// Blobs are equal when their bytes are; position and byte order are not compared, so two blobs
// with the same content read to different points still match.
bool VsSFBlob::isEqual(const VsField& other, VsContext* ctx) const
{
    if (isSameField(other, ctx))
        return true;
    // Must come before the cast below, which is valid only for a blob object.
    if (other.getFieldType() != SnSFBlobClass)
        return false;
    const Blob* a = blob(ctx);
    const Blob* c = static_cast<const VsSFBlob&>(other).blob(ctx);
    // Two objects without a blob are equal; one with and one without are not.
    if (!a || !c)
        return a == c;
    // Lengths are compared first, so memcmp stays inside both buffers, and empty blobs match
    // without their data pointers being used.
    return a->getLength() == c->getLength() &&
        (a->getLength() == 0 ||
         std::memcmp(a->getData(), c->getData(), size_t(a->getLength())) == 0);
}

bool VsSFBlob::mfDoWrite(const GString& format, VsExprList* arguments, int firstArgument,
                         VsContext* ctx, GString* error)
{
    Blob* b = blob(ctx);
    if (!b) {
        if (error)
            *error = "No SFBlob field.";
        return false;
    }
    // The writer gets a pointer into format, which therefore has to stay unchanged until Execute
    // returns.
    CVsBlobWriter writer(b, format.getString(), arguments, firstArgument, ctx);
    if (writer.Execute())
        return true;
    // The error text is set only on failure, and error may be null when the caller does not want
    // it.
    if (error)
        *error = writer.errorText;
    return false;
}

bool VsSFBlob::mfDoRead(const GString& format, VsExprList* arguments, int firstArgument,
                        VsContext* ctx, GString* error, VsValue* result, bool* hasResult,
                        bool* readPastEnd)
{
    Blob* b = blob(ctx);
    // Here *hasResult keeps the caller's value, so callMember, which starts it at false, answers
    // false.
    if (!b) {
        if (error)
            *error = "No SFBlob field.";
        return false;
    }
    CVsBlobReader reader(b, format.getString(), arguments, firstArgument, ctx);
    if (reader.Execute(hasResult, readPastEnd)) {
        // The value is swapped out because the reader is destroyed on return; without a result the
        // caller's value is left untouched.
        if (hasResult && *hasResult && result)
            std::swap(*result, reader.result);
        return true;
    }
    if (error)
        *error = reader.errorText;
    return false;
}
