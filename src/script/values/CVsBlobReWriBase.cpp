/*
 * Supplies the steps that reading and writing blobs by a format string have in common. The cursor
 * moves through the format one character at a time, and the parse methods turn the digits after a
 * word's letter into widths, counts or lengths. Arguments are evaluated one by one as words ask
 * for them. Other helpers convert values to and from the blob's byte order and expose a field's
 * numbers as a flat array. Failures are reported by storing a message in errorText and returning
 * false, which callers pass straight up.
 */
#include "script/values/CVsBlobReWriBase.h"

#include <cmath>
#include <cstdarg>
#include <cstring>

#include "base/Blob.h"
#include "base/math/Rotation.h"
#include "scenegraph/SnMFColor.h"
#include "scenegraph/SnMFNumber.h"
#include "scenegraph/SnMFRotation.h"
#include "scenegraph/SnMFVec.h"
#include "scenegraph/SnSFColor.h"
#include "scenegraph/SnSFRotation.h"
#include "scenegraph/SnSFVec.h"
#include "script/VsExpr.h"
#include "script/values/VsField.h"

const char* const CVsBlobReWriBase::cTooFewArgumentsString =
    "Less arguments passed than are described in the format string.";
const char* const CVsBlobReWriBase::cTooManyArgumentsString =
    "More arguments passed than are described in the format string.";
const char* const CVsBlobReWriBase::cLengthPrefixOnlyForMFString =
    "Length prefix 'l-' can be applied only to MF fields, i.e. it must be followed by an "
    "uppercase letter.";

// A null format becomes the empty string, so the cursor can be dereferenced at any time.
// firstArgument is the index in the argument list at which the values for the words begin.
CVsBlobReWriBase::CVsBlobReWriBase(Blob* b, const char* format, VsExprList* args, int firstArgument,
                                   VsContext* ctx)
    : blob(b), context(ctx), cursor(format ? format : ""), arguments(args),
      nextArgument(firstArgument)
{
}

int CVsBlobReWriBase::argumentCount() const
{
    return arguments ? arguments->getLength() : 0;
}

bool CVsBlobReWriBase::argumentsLeft() const
{
    return nextArgument < argumentCount();
}

void CVsBlobReWriBase::mfSkipBlanks()
{
    // The explicit test for NUL is needed because isBlank counts 0 as a blank too; without it the
    // loop would run beyond the string.
    while (*cursor && isBlank(*cursor))
        ++cursor;
    atEnd = *cursor == 0;
    lastWasBlank = isBlank(*cursor);
}

// Evaluation happens only when a word needs its argument, so the expressions run in format order
// and those after a failed word are not run. An empty slot in the list yields an undefined value
// instead of an error.
bool CVsBlobReWriBase::mfEvaluateArg(VsValue* out)
{
    if (!argumentsLeft()) {
        errorText = cTooFewArgumentsString;
        return false;
    }
    VsExpr* e = arguments->get(nextArgument++);
    if (e)
        e->evaluate(*out, context);
    else
        out->destruct();
    return true;
}

// At the NUL the cursor stays put, so repeated calls keep answering 0. Otherwise the character is
// consumed, even if the caller then rejects it.
char CVsBlobReWriBase::takeChar()
{
    const char c = *cursor;
    atEnd = c == 0;
    lastWasBlank = isBlank(c);
    if (c)
        ++cursor;
    return c;
}

// Always returns false, so a caller can report and leave in one statement. Messages longer than
// 511 characters are cut off by vsnprintf.
bool CVsBlobReWriBase::fail(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    errorText = text;
    return false;
}

// Reads "32" as 3, then 3 * 10 + 2 = 32. An empty word gives 0 and kDigitsEnd, and each caller
// decides what that means. With stop 0 no character ends the number early, and a '-' then counts
// as a non-digit.
CVsBlobReWriBase::DigitsResult CVsBlobReWriBase::readDigits(int64_t limit, int64_t& n, char stop)
{
    n = 0;
    while (!atWordEnd()) {
        const char c = takeChar();
        if (stop && c == stop)
            return kDigitsStop;
        if (c < '0' || c > '9')
            return kNoDigit;
        n = n * 10 + (c - '0');
        // Checked after every digit, so n never exceeds limit before the next multiplication; with
        // limits up to INT32_MAX the 64-bit product cannot overflow. For limit 64, "100" is
        // refused at its third digit.
        if (n > limit)
            return kDigitsTooLarge;
    }
    return kDigitsEnd;
}

// Only the upper bound is checked here: "i" gives 0 and "i7" gives 7, so whether a width is usable
// is left to the caller.
bool CVsBlobReWriBase::parseBits(bool isUnsigned, int& bits)
{
    const char* what = isUnsigned ? "unsigned integer" : "integer";
    int64_t n = 0;
    switch (readDigits(64, n)) {
    case kNoDigit:
        return fail("Non-numeric character in specification of %s.", what);
    case kDigitsTooLarge:
        return fail("Bit depths for %s larger than 64 bits not supported.", what);
    default:
        bits = int(n);
        return true;
    }
}

bool CVsBlobReWriBase::parseComponents(bool isDouble, int& count)
{
    const char* what = isDouble ? "double" : "float";
    // Tested before reading digits, because readDigits would give 0 for a bare "f", where one
    // component is meant. An explicit "f0" still gives 0.
    if (atWordEnd()) {
        count = 1;
        return true;
    }
    int64_t n = 0;
    switch (readDigits(INT32_MAX, n)) {
    case kNoDigit:
        return fail("Non-numeric character in specification of %s.", what);
    case kDigitsTooLarge:
        return fail("Number of components specified for %s is too large.", what);
    default:
        count = int(n);
        return true;
    }
}

bool CVsBlobReWriBase::parseBlobLength(int& bytes)
{
    int64_t n = 0;
    switch (readDigits(INT32_MAX, n)) {
    case kNoDigit:
        return fail("Non-numeric character in length specification of SFBlob.");
    case kDigitsTooLarge:
        return fail("Length specified for SFBlob is too large.");
    default:
        bytes = int(n);
        return true;
    }
}

// Unlike the other numbers, this one must end with '-': "l16-" gives 16, while "l16" followed by a
// blank or the end reaches the default branch and fails.
bool CVsBlobReWriBase::parseLengthBits(int& bits)
{
    int64_t n = 0;
    switch (readDigits(32, n, '-')) {
    case kDigitsStop:
        bits = int(n);
        return true;
    case kNoDigit:
        return fail("Non-numeric character in specification of array length.");
    case kDigitsTooLarge:
        return fail("Bit depths for array length larger than 32 bits not supported.");
    default:
        return fail("'l' Prefix not followed by a format specifier. Use '-' between the "
                    "prefix and the format specifier.");
    }
}

// Reversing bytes is its own inverse, so the same call serves reading and writing. For size 4,
// bytes 0 and 3 and then 1 and 2 change places.
void CVsBlobReWriBase::toBlobOrder(void* values, std::size_t count, int size) const
{
    if (!blob->reverseBytes || size < 2)
        return;
    auto* p = static_cast<unsigned char*>(values);
    for (std::size_t i = 0; i < count; ++i, p += size)
        for (int a = 0, b = size - 1; a < b; ++a, --b)
            std::swap(p[a], p[b]);
}

// Builds the number by shifting, so the host's own byte order plays no part. The bytes 01 02 give
// 258 in a big-endian blob and 513 in a little-endian one.
uint64_t CVsBlobReWriBase::decodeUnsigned(const unsigned char* bytes, int size) const
{
    uint64_t v = 0;
    if (blob->isBigEndian())
        for (int i = 0; i < size; ++i)
            v = v << 8 | bytes[i];
    else
        for (int i = size; i-- > 0;)
            v = v << 8 | bytes[i];
    return v;
}

// Takes the lowest byte first and places it last for big-endian order, so 258 in two bytes becomes
// 01 02. Bits beyond size bytes are dropped: 300 in one byte is stored as 44.
void CVsBlobReWriBase::encodeUnsigned(uint64_t v, unsigned char* bytes, int size) const
{
    const bool big = blob->isBigEndian();
    for (int i = 0; i < size; ++i, v >>= 8)
        bytes[big ? size - 1 - i : i] = static_cast<unsigned char>(v & 0xFF);
}

namespace {

template <class F> void* BlobSFData(SnField* field)
{
    return &static_cast<F*>(field)->editValue();
}

template <class F> void* BlobMFData(SnField* field, int& count)
{
    auto& values = static_cast<F*>(field)->editValues();
    // Borrowed storage must not be written through, so it is replaced by the field's own at
    // unchanged length. This has to come before getData, whose pointer would otherwise still lead
    // to the borrowed values.
    if (values.isBorrowed())
        values.Resize(values.getLength(), false, false);
    count = values.getLength();
    return values.getData();
}

}  // namespace

// The casts trust type, so it must be the field's real class; argumentField establishes that. SF
// types keep the count of 1 set here and MF types overwrite it: an MFVec3f with 5 values gives
// count 5 and components 3, 15 floats in all.
bool CVsBlobReWriBase::fieldComponents(SnField* field, SnFieldClass type, Components& out)
{
    out = Components();
    out.count = 1;
    switch (type) {
    case SnSFColorClass:
        out.data = BlobSFData<SnSFColor>(field), out.components = 3;
        break;
    case SnSFRotationClass:
        out.data = BlobSFData<SnSFRotation>(field), out.components = 4;
        break;
    case SnSFVec2fClass:
        out.data = BlobSFData<SnSFVec2f>(field), out.components = 2;
        break;
    case SnSFVec3fClass:
        out.data = BlobSFData<SnSFVec3f>(field), out.components = 3;
        break;
    case SnSFVec4fClass:
        out.data = BlobSFData<SnSFVec4f>(field), out.components = 4;
        break;
    case SnSFColorRGBAClass:
        out.data = BlobSFData<SnSFColorRGBA>(field), out.components = 4;
        break;
    case SnSFVec2dClass:
        out.data = BlobSFData<SnSFVec2d>(field), out.components = 2, out.isDouble = true;
        break;
    case SnSFVec3dClass:
        out.data = BlobSFData<SnSFVec3d>(field), out.components = 3, out.isDouble = true;
        break;
    case SnMFColorClass:
        out.data = BlobMFData<SnMFColor>(field, out.count), out.components = 3;
        break;
    case SnMFFloatClass:
        out.data = BlobMFData<SnMFFloat>(field, out.count), out.components = 1;
        break;
    case SnMFRotationClass:
        out.data = BlobMFData<SnMFRotation>(field, out.count), out.components = 4;
        break;
    case SnMFVec2fClass:
        out.data = BlobMFData<SnMFVec2f>(field, out.count), out.components = 2;
        break;
    case SnMFVec3fClass:
        out.data = BlobMFData<SnMFVec3f>(field, out.count), out.components = 3;
        break;
    case SnMFVec4fClass:
        out.data = BlobMFData<SnMFVec4f>(field, out.count), out.components = 4;
        break;
    case SnMFColorRGBAClass:
        out.data = BlobMFData<SnMFColorRGBA>(field, out.count), out.components = 4;
        break;
    case SnMFDoubleClass:
        out.data = BlobMFData<SnMFDouble>(field, out.count), out.components = 1;
        out.isDouble = true;
        break;
    case SnMFVec2dClass:
        out.data = BlobMFData<SnMFVec2d>(field, out.count), out.components = 2;
        out.isDouble = true;
        break;
    case SnMFVec3dClass:
        out.data = BlobMFData<SnMFVec3d>(field, out.count), out.components = 3;
        out.isDouble = true;
        break;
    default:
        return false;
    }
    return true;
}

// object is filled in even when the answer is null. A non-null answer implies a non-null object
// whose type matches the field, which lets callers check object's type and then cast the field.
SnField* CVsBlobReWriBase::argumentField(const VsValue& value, VsField*& object) const
{
    object = value.getFieldObject();
    SnField* field = object ? object->getField(context) : nullptr;
    return field && field->getFieldType() == object->getFieldType() ? field : nullptr;
}

void CVsBlobReWriBase::changed(SnField* field)
{
    // Cleared before the notification, so whatever OnChanged sets off already sees the field as
    // not default.
    field->setDefault(false);
    field->OnChanged();
}

// The vector (0, 0, 2) has length 2 and gives axis (0, 0, 1) with angle 2. The zero vector has no
// direction and is handled apart to avoid dividing by zero.
void gfRotationFrom3Floats(const float* v, Rotation* out)
{
    const float angle = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (angle != 0) {
        const float scale = 1 / angle;
        *out = Rotation(v[0] * scale, v[1] * scale, v[2] * scale, angle);
    } else {
        *out = Rotation(0, 0, 0, 0);
    }
}

// MF types not listed, such as MFNode and MFTime, are refused as targets of a length prefix.
bool CVsBlobReWriBase::isPackableMF(SnFieldClass type)
{
    switch (type) {
    case SnMFColorClass:
    case SnMFFloatClass:
    case SnMFInt32Class:
    case SnMFRotationClass:
    case SnMFStringClass:
    case SnMFVec2fClass:
    case SnMFVec3fClass:
    case SnMFVec4fClass:
    case SnMFBoolClass:
    case SnMFDoubleClass:
    case SnMFVec2dClass:
    case SnMFVec3dClass:
    case SnMFColorRGBAClass:
        return true;
    default:
        return false;
    }
}
