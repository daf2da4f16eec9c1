// The integer and float words of CVsBlobReader: numbers, colours, rotations and vectors.

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "base/Blob.h"
#include "base/math/Rotation.h"
#include "scenegraph/SnMFNumber.h"
#include "scenegraph/SnSFRotation.h"
#include "script/values/CVsBlobReader.h"
#include "script/values/VsField.h"

namespace {

// Packed rotation scales: pi/127, pi/511 and pi/32767 in single precision.
const float kBlobRotationScale8 = float(3.14159265358979323846 / 127);
const float kBlobRotationScale10 = float(3.14159265358979323846 / 511);
const float kBlobRotationScale16 = float(3.14159265358979323846 / 32767);

// Lists the multi-component single types that f and d words can fill; mfReadFloat refuses every
// other type before it reads any data. Scalar types are absent because a lone f or d takes no
// argument and gives the call's result instead.
bool BlobIsSFNumericTarget(SnFieldClass type)
{
    switch (type) {
    case SnSFColorClass:
    case SnSFRotationClass:
    case SnSFVec2fClass:
    case SnSFVec3fClass:
    case SnSFVec4fClass:
    case SnSFVec2dClass:
    case SnSFVec3dClass:
    case SnSFColorRGBAClass:
        return true;
    default:
        return false;
    }
}

// The array counterpart of the list above. MFFloat and MFDouble belong here because F and D with
// one component do fill an array, unlike their lower-case forms.
bool BlobIsMFNumericTarget(SnFieldClass type)
{
    switch (type) {
    case SnMFColorClass:
    case SnMFFloatClass:
    case SnMFRotationClass:
    case SnMFVec2fClass:
    case SnMFVec3fClass:
    case SnMFVec4fClass:
    case SnMFDoubleClass:
    case SnMFVec2dClass:
    case SnMFVec3dClass:
        return true;
    default:
        return false;
    }
}

// The index counts components, not bytes, so a double at index 2 starts at byte 16. memcpy is used
// because a byte buffer promises neither the alignment nor the type a direct read would need.
// Floats widen to double without loss, so one return type serves both precisions.
double BlobComponentAt(const unsigned char* values, std::size_t i, bool isDouble)
{
    if (isDouble) {
        double d;
        std::memcpy(&d, values + i * 8, 8);
        return d;
    }
    float f;
    std::memcpy(&f, values + i * 4, 4);
    return f;
}

}  // namespace

bool CVsBlobReader::mfExecuteInteger(tSFMF kind, bool isUnsigned)
{
    if (kind == SF && inLengthChain)
        return fail("%s", cLengthPrefixOnlyForMFString);
    int width = 0;
    if (!parseBits(isUnsigned, width))
        return false;
    return mfReadInteger(kind, width, isUnsigned);
}

// Sorts the word by kind and width. Arrays go to mfReadIntegerArray and plain numbers to
// mfReadIntegerResult; only 8, 16 and signed 10 bit words unpack into a colour or rotation here.
bool CVsBlobReader::mfReadInteger(tSFMF kind, int width, bool isUnsigned)
{
    if (kind == MF)
        return mfReadIntegerArray(width, isUnsigned);
    VsValue argument;
    const bool consumed = argumentsLeft();
    if (consumed)
        mfEvaluateArg(&argument);
    else
        *hasResultOut = true;
    // Colours and rotations have no packed form at these widths, so the data is decoded as one
    // plain integer.
    if (width == 24 || width == 32 || width == 64)
        return mfReadIntegerResult(width, isUnsigned, consumed ? &argument : nullptr);
    const bool packedRotation = width == 10 && !isUnsigned;
    if (width != 8 && width != 16 && !packedRotation)
        return fail("Bit depth not supported.");
    if (*hasResultOut) {
        if (packedRotation)
            return fail("Bit depth not supported.");
        return mfReadIntegerResult(width, isUnsigned, nullptr);
    }

    VsField* object = nullptr;
    SnField* field = argumentField(argument, object);
    const SnFieldClass type = field ? object->getFieldType() : SnNoFieldClass;
    const char* code = isUnsigned ? (width == 8 ? "u8" : "u16")
                                  : (width == 8        ? "i8"
                                         : width == 10 ? "i10"
                                                       : "i16");
    if (isUnsigned) {
        if (type != SnSFColorClass && type != SnSFColorRGBAClass)
            return fail(cOnlyCertainTypesAsArgString, "SFColorRGBA", code);
        Components target;
        fieldComponents(field, type, target);
        const int size = width / 8;
        unsigned char packed[8];
        // The bytes go to a local buffer first, so data that runs out leaves the colour as it was.
        if (!readValues(packed, std::size_t(target.components), size)) {
            char item[64];
            std::snprintf(item, sizeof item, "%s from %d bit values", object->getFieldTypeName(),
                          width);
            return readPastEnd(true, item);
        }
        auto* components = static_cast<float*>(target.data);
        for (int i = 0; i < target.components; ++i) {
            uint16_t n = packed[i];
            if (size == 2)
                std::memcpy(&n, packed + 2 * i, 2);
            // The largest integer maps to exactly 1: a byte of 255 gives 1.0 and a byte of 51
            // gives 0.2.
            components[i] = float(n / (size == 1 ? 255.0 : 65535.0));
        }
        changed(field);
        return true;
    }

    if (type != SnSFRotationClass)
        return fail(cOnlyCertainTypesAsArgString, "SFRotation", code);
    // The three integers form a rotation vector, axis times angle, in which the largest positive
    // integer stands for pi.
    float v[3];
    if (width == 8) {
        unsigned char packed[3];
        if (!readValues(packed, 3, 1))
            return readPastEnd(true, "SFRotation");
        // The cast to int8_t restores the sign: byte 0x81 is 129 unsigned but -127 signed, which
        // scales to -pi.
        for (int i = 0; i < 3; ++i)
            v[i] = float(int8_t(packed[i])) * kBlobRotationScale8;
    } else if (width == 10) {
        unsigned char packed[4];
        if (!readValues(packed, 4, 1))
            return readPastEnd(true, "SFRotation");
        for (int i = 0; i < 3; ++i) {
            // The first three bytes hold the low eight bits of each component; the fourth holds
            // bits 8 and 9, two bits per component from the bottom up. With low byte 0xD4 and high
            // bits 2, n is 212 + 512 = 724.
            int n = packed[i] | (packed[3] >> (2 * i) & 3) << 8;
            // Bit 9 is the sign bit, so 724 becomes 724 - 1024 = -300, or about -1.844 after
            // scaling.
            if (n & 0x200)
                n -= 0x400;
            v[i] = float(n) * kBlobRotationScale10;
        }
    } else {
        int16_t packed[3];
        if (!readValues(packed, 3, 2))
            return readPastEnd(true, "SFRotation");
        for (int i = 0; i < 3; ++i)
            v[i] = float(packed[i]) * kBlobRotationScale16;
    }
    Rotation r;
    gfRotationFrom3Floats(v, &r);
    static_cast<SnSFRotation*>(field)->editValue() = r;
    changed(field);
    return true;
}

// Decodes one integer into result. The argument serves only to word the error when the data runs
// out; nothing is stored in it.
bool CVsBlobReader::mfReadIntegerResult(int width, bool isUnsigned, VsValue* argument)
{
    const int size = width == 24 ? 3 : width / 8;
    unsigned char bytes[8];
    if (!readValues(bytes, std::size_t(size), 1)) {
        const char* sign = isUnsigned ? "unsigned " : "";
        char item[96];
        VsField* object = argument ? argument->getFieldObject() : nullptr;
        if (*hasResultOut || !argument) {
            std::snprintf(item, sizeof item, "%d bit %sinteger", width, sign);
            return readPastEnd(width == 8, item);
        }
        if (object && object->getFieldType() == SnSFRotationClass)
            return readPastEnd(true, "SFRotation");
        if (object) {
            std::snprintf(item, sizeof item, "%s from %d bit values", object->getFieldTypeName(),
                          width);
            return readPastEnd(true, item);
        }
        std::snprintf(item, sizeof item, "%d bit %sintegers into a value of type %d", width, sign,
                      int(argument->tag));
        return readPastEnd(false, item);
    }
    uint64_t n = decodeUnsigned(bytes, size);
    // Script numbers are doubles, so a 64 bit value above 2^53 may be rounded.
    if (isUnsigned) {
        result.setNumber(double(n));
        return true;
    }
    // Sign extension for the narrower widths: the 24 bit value 0xFFFFFE has bit 23 set, and
    // filling the bits above it gives -2. A 64 bit value is already complete, and shifting by 64
    // would be undefined.
    if (width < 64 && (n >> (width - 1) & 1))
        n |= ~uint64_t(0) << width;
    result.setNumber(double(int64_t(n)));
    return true;
}

// Fills the array at the size it already has: nothing here resizes it, so its current length
// decides how many values are read.
bool CVsBlobReader::mfReadIntegerArray(int width, bool isUnsigned)
{
    VsValue argument;
    if (!takeMFArgument(argument))
        return false;
    const char letter = isUnsigned ? 'U' : 'I';
    VsField* object = nullptr;
    SnField* field = argumentField(argument, object);
    const SnFieldClass type = field ? object->getFieldType() : SnNoFieldClass;
    const bool knownWidth = width == 8 || width == 16 || width == 24 || width == 32 || width == 64;
    const char* sign = isUnsigned ? "unsigned " : "";
    char item[64];
    std::snprintf(item, sizeof item, "%d bit %sinteger array", width, sign);

    if (type == SnMFColorClass || type == SnMFColorRGBAClass) {
        if (!isUnsigned || (width != 8 && width != 16))
            return fail(type == SnMFColorClass
                            ? "MFColor values can only be packed via U8, U16 or F3 formats."
                            : "MFColorRGBA values can only be packed via U8, U16 or F4 "
                              "formats.");
        Components target;
        fieldComponents(field, type, target);
        const std::size_t n = std::size_t(target.count) * std::size_t(target.components);
        const int size = width / 8;
        // Checking first means that a large array against short data fails without allocating. The
        // position still moves to the end, as it does when readValues runs out, and the colours
        // keep their old values.
        if (!enoughLeft(n, size)) {
            blob->setPosition(blob->getLength());
            return readPastEnd(width == 8, item);
        }
        std::vector<unsigned char> packed;
        try {
            packed.resize(n * std::size_t(size));  // no more than the bytes the blob holds
        } catch (const std::bad_alloc&) {
            return fail(cCouldNotAllocateInternalBufferString, object->getFieldTypeName(),
                        target.count);
        }
        // The result needs no test because enoughLeft has already confirmed the bytes.
        readValues(packed.data(), n, size);
        auto* components = static_cast<float*>(target.data);
        for (std::size_t i = 0; i < n; ++i) {
            uint16_t v = packed[i];
            if (size == 2)
                std::memcpy(&v, packed.data() + 2 * i, 2);
            components[i] = float(v / (size == 1 ? 255.0 : 65535.0));
        }
        changed(field);
        return true;
    }
    if (type == SnMFInt32Class && width == 32) {
        // Reads straight into the values; borrowed storage is copied first so that it is never
        // written.
        auto& values = static_cast<SnMFInt32*>(field)->editValues();
        if (values.isBorrowed())
            values.Resize(values.getLength(), false, false);
        if (!readValues(values.getData(), std::size_t(values.getLength()), 4))
            return readPastEnd(width == 8, item);
        changed(field);
        return true;
    }
    // A numeric array with a valid width but no direct copy, such as I16 into MFInt32, fails with
    // an empty reason. The type message below is for other arguments and for unknown widths.
    if ((type == SnMFInt32Class || type == SnMFFloatClass || type == SnMFDoubleClass) && knownWidth)
        return fail("%s", "");
    return fail(cInvalidArgTypeString, lastArgumentNumber(), letter,
                "MFInt32, MFFloat or MFDouble");
}

bool CVsBlobReader::mfExecuteFloat(tSFMF kind, bool isDouble)
{
    if (kind == SF && inLengthChain)
        return fail("%s", cLengthPrefixOnlyForMFString);
    int count = 1;
    if (!parseComponents(isDouble, count))
        return false;
    return mfReadFloat(kind, count, isDouble);
}

// Reads k floats or doubles per value. A lone f or d becomes the call's result, data of the
// field's own precision is read straight into it, and the rest goes through a buffer to be
// converted. The order of the checks decides which error is reported.
bool CVsBlobReader::mfReadFloat(tSFMF kind, int k, bool isDouble)
{
    const char* what = isDouble ? "double" : "float";
    const int size = isDouble ? 8 : 4;
    VsValue argument;
    if (kind == SF) {
        if (k == 1) {
            *hasResultOut = true;
            unsigned char bytes[8];
            if (!readValues(bytes, 1, size))
                return readPastEnd(false, what);
            result.setNumber(BlobComponentAt(bytes, 0, isDouble));
            return true;
        }
        if (!mfEvaluateArg(&argument))
            return false;
    } else if (!takeMFArgument(argument)) {
        return false;
    }
    VsField* object = nullptr;
    SnField* field = argumentField(argument, object);
    const SnFieldClass type = field ? object->getFieldType() : SnNoFieldClass;
    const char letter = kind == SF ? (isDouble ? 'd' : 'f') : (isDouble ? 'D' : 'F');
    const char* typeText = kind == SF ? "numeric SF data type" : "numeric MF data type";
    if (kind == MF && !field)
        return fail(cInvalidArgTypeString, lastArgumentNumber(), letter, typeText);
    if (k < 1 || k > 4 || (kind == SF && k == 1))
        return fail("The number of components for a %s must be between 1 or 4.", what);
    // One-component arrays are not converted between element types: D into MFFloat fails with an
    // empty reason, while D3 into MFVec3f is narrowed further down.
    if (kind == MF && k == 1 &&
        (type == SnMFInt32Class || (type == SnMFFloatClass && isDouble) ||
         (type == SnMFDoubleClass && !isDouble)))
        return fail("%s", "");

    Components target;
    bool ok = field && (kind == SF ? BlobIsSFNumericTarget(type) : BlobIsMFNumericTarget(type)) &&
        fieldComponents(field, type, target);
    const bool rotationVector = type == (kind == SF ? 12 : 13) && k == 3;
    // A rotation vector comes as floats only. Everything else must ask for as many components as
    // the type stores, so f3 into SFVec2f is refused.
    if (rotationVector)
        ok = ok && !isDouble;
    else
        ok = ok && target.components == k;
    if (!ok)
        return fail(cInvalidArgTypeString, lastArgumentNumber(), letter, typeText);

    char item[64];
    if (kind == SF)
        std::snprintf(item, sizeof item, "value consisting of %d %ss", k, what);
    else
        std::snprintf(item, sizeof item, "array value consisting of %d %ss each", k, what);
    const std::size_t n = std::size_t(target.count) * std::size_t(k);
    // The data and the field have the same precision, so no buffer is needed. If the data runs
    // out, the numbers that arrived stay in the field, and a vector may be partly updated.
    if (!rotationVector && target.isDouble == isDouble) {
        if (!readValues(target.data, n, size))
            return readPastEnd(kind == MF, item);
        changed(field);
        return true;
    }
    // From here on the values need converting, so they are staged in a buffer. Short data is
    // detected before allocating and leaves the field unchanged.
    if (!enoughLeft(n, size)) {
        blob->setPosition(blob->getLength());
        return readPastEnd(kind == MF, item);
    }
    std::vector<unsigned char> values;
    try {
        values.resize(n * std::size_t(size));  // no more than the bytes the blob holds
    } catch (const std::bad_alloc&) {
        return fail(cCouldNotAllocateInternalBufferString, object->getFieldTypeName(),
                    target.count);
    }
    readValues(values.data(), n, size);
    if (rotationVector) {
        auto* rotations = static_cast<Rotation*>(target.data);
        for (int i = 0; i < target.count; ++i) {
            float v[3];
            for (int c = 0; c < 3; ++c)
                v[c] = float(BlobComponentAt(values.data(), std::size_t(i) * 3 + c, isDouble));
            gfRotationFrom3Floats(v, &rotations[i]);
        }
    } else if (target.isDouble) {
        // Float data widens exactly into a double field; in the branch below, double data is
        // rounded to single precision.
        auto* components = static_cast<double*>(target.data);
        for (std::size_t i = 0; i < n; ++i)
            components[i] = BlobComponentAt(values.data(), i, isDouble);
    } else {
        auto* components = static_cast<float*>(target.data);
        for (std::size_t i = 0; i < n; ++i)
            components[i] = float(BlobComponentAt(values.data(), i, isDouble));
    }
    changed(field);
    return true;
}
