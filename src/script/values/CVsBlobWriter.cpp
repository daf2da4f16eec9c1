/*
 * Packs script values into an SFBlob by a format string, as the counterpart of CVsBlobReader.
 * Execute runs the format one word at a time; mfExecuteWord picks a method by the word's letter,
 * which evaluates its argument, converts it and hands the bytes to put, where the blob grows. A
 * length prefix writes an array's length and leaves the array in pendingArgument, so the array
 * word right behind it uses the same argument instead of evaluating the next. A failure stops the
 * run but does not take back what earlier words wrote.
 */
#include "script/values/CVsBlobWriter.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "base/Blob.h"
#include "base/math/Rotation.h"
#include "scenegraph/SnMFBool.h"
#include "scenegraph/SnMFNumber.h"
#include "scenegraph/SnMFString.h"
#include "scenegraph/SnSFBlob.h"
#include "scenegraph/SnSFNumber.h"
#include "scenegraph/SnSFRotation.h"
#include "script/values/CVsBlobReader.h"
#include "script/values/VsField.h"

namespace {

const double kBlobWritePi = 3.14159265358979323846;

// The rotation vector of a rotation: its unit axis times its angle; zero for a zero axis.
void BlobRotationVector(const Rotation& r, float* v)
{
    // Dividing by the length makes the result independent of the axis's scale: axis (0, 0, 2) with
    // angle 1 gives (0, 0, 1). The angle is not wrapped here.
    const float length = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
    const float scale = length != 0 ? r.angle / length : 0;
    v[0] = r.x * scale, v[1] = r.y * scale, v[2] = r.z * scale;
}

// The low 64 bits of a number's integer part; 0 for NaN, saturated outside the 64-bit ranges.
uint64_t BlobIntegerBits(double d)
{
    // Only NaN differs from itself.
    if (!(d == d))
        return 0;
    if (d < -9223372036854775808.0)
        return uint64_t(INT64_MIN);
    // Goes through the signed type because converting a negative double straight to unsigned is
    // undefined. -1 becomes all one bits, so its low bytes are right at every size.
    if (d < 0)
        return uint64_t(int64_t(d));
    if (d >= 18446744073709551616.0)
        return UINT64_MAX;
    return uint64_t(d);
}

// The 64-bit integer a number stands for in an integer word: truncated toward zero; for unsigned
// words the whole unsigned range converts. NaN and numbers outside the range give the top bit
// alone, unsigned numbers from 2^64 on give 0.
uint64_t BlobIntegerOf(double d, bool isUnsigned)
{
    constexpr uint64_t top = uint64_t(1) << 63;
    constexpr double two63 = 9223372036854775808.0;
    if (!(d == d))
        return top;
    if (isUnsigned && d >= 2 * two63)
        return 0;
    // A signed conversion cannot hold values from 2^63 on, so the lower part is converted alone
    // and the top bit added back: 2^63 + 2048 becomes 2048 with bit 63 set.
    if (isUnsigned && d >= two63)
        return uint64_t(int64_t(d - two63)) | top;
    if (d >= two63 || d < -two63)
        return top;
    // Negative numbers arrive here for unsigned words too and keep their two's complement bits, so
    // u8 writes -1 as 255.
    return uint64_t(int64_t(d));
}

// A colour component as an 8- or 16-bit integer: scaled in single precision, rounded, clamped.
long BlobColorInteger(float c, int width)
{
    const float scale = width == 8 ? 255.0f : 65535.0f;
    const double n = double(c * scale) + 0.5;
    // Written as a negated comparison so that NaN, like negative input, gives 0.
    if (!(n >= 0))
        return 0;
    // A component of 1 reaches 255.5 at 8 bits and is clamped to 255; 0.5 gives 127.5 + 0.5 = 128.
    return n > double(scale) ? long(scale) : long(n);
}

// The rotation vector with its angle wrapped into (-pi, pi]: an angle of 3 pi / 2 gives a vector
// of length pi / 2 against the axis.
void BlobRotationToNormalizedVector(const Rotation& r, float* v)
{
    const float length = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
    if (length == 0) {
        v[0] = v[1] = v[2] = 0;
        return;
    }
    // Counts the angle in turns and keeps the fraction, so 3 pi / 2 is 0.75 and then -0.25.
    // Exactly half a turn stays positive. The wrapped vector is never longer than about pi, which
    // is the range the packed integers cover.
    float t = float(double(r.angle) / (2 * kBlobWritePi));
    t = t - std::floor(t);
    if (t > 0.5f)
        t = t - 1;
    const float k = float(double(t) * 2 * kBlobWritePi / double(length));
    v[0] = k * r.x, v[1] = k * r.y, v[2] = k * r.z;
}

// Passed to fail as the format itself, so the text must stay free of percent signs.
const char* const kColorDepthMessage =
    "Only 8 and 16 are supported as bit depths for SFColor. (You can use floats if you want 32 "
    "bits).";

}  // namespace

bool CVsBlobWriter::Execute()
{
    try {
        for (;;) {
            if (!mfExecuteWord())
                return false;
            if (*cursor == 0) {
                // Surplus arguments are noticed only after every word has run, so the blob already
                // holds the data when this error is reported.
                if (argumentsLeft())
                    return fail("%s", cTooManyArgumentsString);
                return true;
            }
        }
    } catch (const std::bad_alloc&) {
        // Covers the temporary buffers of all the word methods, which therefore allocate without
        // handlers of their own.
        return fail("Out of memory writing to an SFBlob.");
    }
}

bool CVsBlobWriter::mfExecuteWord()
{
    // Blanks may separate words but not a length prefix from its array word: there the blank is
    // taken as the specifier and refused.
    if (!followsPrefix)
        mfSkipBlanks();
    followsPrefix = false;
    const char c = takeChar();
    if (c == 0)
        return true;
    // These words take single values, which have no array length to prefix.
    if (inLengthChain && (c == 'i' || c == 'u' || c == 'f' || c == 'd' || c == 's' || c == 'x'))
        return fail("%s", cLengthPrefixOnlyForMFString);
    bool ok;
    switch (c) {
    case 'B':
        ok = atWordEnd() ? mfWriteBool() : fail("Arguments are apeended to bool descriptor.");
        break;
    case 'i':
    case 'u':
        ok = mfWriteInteger(SF, c == 'u');
        break;
    case 'I':
    case 'U':
        ok = mfWriteInteger(MF, c == 'U');
        break;
    case 'f':
    case 'd':
        ok = mfWriteFloat(SF, c == 'd');
        break;
    case 'F':
    case 'D':
        ok = mfWriteFloat(MF, c == 'D');
        break;
    case 's':
    case 'S':
        ok = atWordEnd() ? mfWriteString(c == 's' ? SF : MF)
                         : fail("Arguments are apeended to string descriptor.");
        break;
    case 'x':
        ok = atWordEnd() ? mfWriteBlob() : fail("Arguments are apeended to blob descriptor.");
        break;
    case 'l':
        // Returns at once because the flags mfWriteLength has just set must survive until the next
        // word; the reset below would drop the pending argument.
        return mfWriteLength();
    default:
        return fail("Unsupported format specifier <%c> specified.", c);
    }
    argumentPending = followsPrefix = inLengthChain = false;
    return ok;
}

// Gives the array whose length was just written, so the argument expression is evaluated once and
// the prefix and data describe the same array. mfExecuteWord clears the flag after the word.
bool CVsBlobWriter::takeMFArgument(VsValue& out)
{
    if (argumentPending) {
        out = pendingArgument;
        return true;
    }
    return mfEvaluateArg(&out);
}

// The size is tested against the blob's limit before prepareWrite is asked for room. The source
// must not lie in this blob's own storage, which may move as it grows.
bool CVsBlobWriter::put(const void* bytes, std::size_t n)
{
    // Nothing to write counts as success, and it keeps the null pointer an empty vector may give
    // away from memcpy.
    if (n == 0)
        return true;
    unsigned char* at = n <= std::size_t(Blob::maxLength) ? blob->prepareWrite(n) : nullptr;
    if (!at)
        return fail("The SFBlob cannot grow by %llu bytes.", (unsigned long long)n);
    std::memcpy(at, bytes, n);
    return true;
}

// Keeps the low size bytes, so -2 in one byte is 0xFE. The callers pass lengths, colours and
// rotation components, which a double holds exactly.
bool CVsBlobWriter::putInteger(double value, int size)
{
    unsigned char bytes[8];
    encodeUnsigned(BlobIntegerBits(value), bytes, size);
    return put(bytes, std::size_t(size));
}

// Works on a copy because toBlobOrder changes the bytes in place and values may point straight
// into a field's array.
bool CVsBlobWriter::putValues(const void* values, std::size_t count, int size)
{
    std::vector<unsigned char> bytes(count * std::size_t(size));
    if (!bytes.empty())
        std::memcpy(bytes.data(), values, bytes.size());
    toBlobOrder(bytes.data(), count, size);
    return put(bytes.data(), bytes.size());
}

bool CVsBlobWriter::mfWriteLength()
{
    if (inLengthChain)
        return fail("More than one 'l-' prefix in a chain.");
    int bits = 0;
    if (!parseLengthBits(bits))
        return false;
    // Drops the argument an earlier prefix left behind before the member is used again.
    pendingArgument.destruct();
    if (!mfEvaluateArg(&pendingArgument))
        return false;
    argumentPending = true;
    VsField* object = nullptr;
    SnField* field = argumentField(pendingArgument, object);
    if (!field || !isPackableMF(object->getFieldType()))
        return fail("Type of Argument %d is not an MF field or cannot be written to an SFBlob.",
                    lastArgumentNumber());
    if (bits != 8 && bits != 16 && bits != 32)
        return fail("Bit depth not supported for length attribute.");
    const int count = static_cast<SnMField*>(field)->getNum();
    // Any bit left after the shift means overflow: 255 >> 8 is 0 and fits, 256 >> 8 is 1 and
    // fails. 32 bits are left out because every int fits and shifting by 32 would be undefined.
    if (bits < 32 && count >> bits != 0)
        return fail("The array length %d does not fit a %d bit length prefix.", count, bits);
    if (!putInteger(count, bits / 8))
        return false;
    followsPrefix = inLengthChain = true;
    return true;
}

// Writes one number, or a colour or rotation packed into integers. The argument may be a plain
// number or a field object; arrays are passed on once their argument is known.
bool CVsBlobWriter::mfWriteInteger(tSFMF kind, bool isUnsigned)
{
    int width = 0;
    if (!parseBits(isUnsigned, width))
        return false;
    VsValue argument;
    if (!(kind == MF ? takeMFArgument(argument) : mfEvaluateArg(&argument)))
        return false;
    if (kind == MF)
        return mfWriteIntegerArray(width, isUnsigned, argument);
    const bool plainWidth = width == 8 || width == 16 || width == 24 || width == 32 || width == 64;
    const int size = width == 24 ? 3 : width / 8;
    VsField* object = nullptr;
    SnField* field = argument.isNumber() ? nullptr : argumentField(argument, object);
    const SnFieldClass type = field ? object->getFieldType() : SnNoFieldClass;
    bool isNumber = argument.isNumber() || type == SnSFFloatClass || type == SnSFInt32Class ||
        type == SnSFDoubleClass;
    if (isNumber) {
        if (!plainWidth)
            return fail("Bit depth not supported.");
        uint64_t bits = 0;
        if (type == SnSFInt32Class)
            bits = uint64_t(int64_t(static_cast<SnSFInt32*>(field)->getValue()));
        else if (type == SnSFFloatClass)
            bits = BlobIntegerOf(static_cast<SnSFFloat*>(field)->getValue(), isUnsigned);
        else if (type == SnSFDoubleClass)
            bits = BlobIntegerOf(static_cast<SnSFDouble*>(field)->getValue(), isUnsigned);
        else
            bits = BlobIntegerOf(argument.getNumber(), isUnsigned);
        unsigned char bytes[8];
        // There is no range check: the low bytes are written, so u8 turns 300 into 44 and i16
        // turns 70000 into 4464.
        encodeUnsigned(bits, bytes, size);
        return put(bytes, std::size_t(size));
    }
    if (type == SnSFColorClass || type == SnSFColorRGBAClass) {
        if (!isUnsigned)
            return fail("Only unsigned is support for writing colors in integral form. Use u8 or "
                        "u16.");
        if (width != 8 && width != 16)
            return fail(kColorDepthMessage);
        Components source;
        fieldComponents(field, type, source);
        // Components go out one by one, so a failure part way leaves the earlier ones in the blob.
        for (int i = 0; i < source.components; ++i)
            if (!putInteger(BlobColorInteger(static_cast<float*>(source.data)[i], width), size))
                return false;
        return true;
    }
    if (type == SnSFRotationClass && !isUnsigned) {
        if (width != 8 && width != 16 && width != 10)
            return fail("Only 8 and 16 is supported as bit depths for SFRotation. (Use f3 or f4 "
                        "for more precision).");
        float v[3];
        BlobRotationToNormalizedVector(static_cast<SnSFRotation*>(field)->getValue(), v);
        // The scales are 127, 32767 and 511 divided by pi, the inverse of those the reader
        // multiplies by. At 8 bits an angle of 1 about z becomes 40, which reads back as about
        // 0.989.
        const float scale = width == 8 ? 40.425354f : width == 16 ? 10430.06f : 162.65636f;
        const long limit = width == 8 ? 127 : width == 16 ? 32767 : 511;
        long k[3];
        for (int i = 0; i < 3; ++i) {
            const double n = std::floor(double(v[i] * scale) + 0.5);
            // Clamping comes before the conversion to long, so the cast stays in range; NaN ends
            // up at -limit.
            k[i] = !(n >= double(-limit)) ? -limit : n > double(limit) ? limit : long(n);
        }
        if (width == 10) {
            // The low bytes, then bits 8 and 9 of each component packed into one byte.
            unsigned char bytes[4];
            for (int i = 0; i < 3; ++i)
                bytes[i] = static_cast<unsigned char>(k[i] & 0xFF);
            // The masks keep two's complement bits: for components 1, -300 and 511 the high pairs
            // are 0, 2 and 1, giving 0 + 8 + 16 = 24. The top two bits stay zero.
            bytes[3] = static_cast<unsigned char>(((k[0] >> 8) & 3) | (((k[1] >> 8) & 3) << 2) |
                                                  (((k[2] >> 8) & 3) << 4));
            return put(bytes, 4);
        }
        for (long c : k)
            if (!putInteger(double(c), size))
                return false;
        return true;
    }
    return fail(CVsBlobReader::cInvalidArgTypeString, lastArgumentNumber(), isUnsigned ? 'u' : 'i',
                isUnsigned ? "unsigned integer" : "signed integer");
}

// Writes the elements only, without a count; a reader learns the length from a prefix or from the
// size of its own array.
bool CVsBlobWriter::mfWriteIntegerArray(int width, bool isUnsigned, const VsValue& argument)
{
    VsField* object = nullptr;
    SnField* field = argumentField(argument, object);
    const SnFieldClass type = field ? object->getFieldType() : SnNoFieldClass;
    const bool knownWidth = width == 8 || width == 16 || width == 24 || width == 32 || width == 64;
    if (type == SnMFRotationClass)
        return fail(isUnsigned ? "Only signed is support for writing colors in integral form. "
                                 "Use I16."
                               : "Only 16 is supported as bit depths for SFRotation. (You can "
                                 "use F3 or F4 if you want more precision).");
    if (type == SnMFColorClass || type == SnMFColorRGBAClass) {
        if (!isUnsigned)
            return fail("Only unsigned is support for writing colors in integral form. Use U8 or "
                        "U16.");
        if (width != 8 && width != 16)
            return fail(kColorDepthMessage);
        Components source;
        fieldComponents(field, type, source);
        const std::size_t n = std::size_t(source.count) * std::size_t(source.components);
        for (std::size_t i = 0; i < n; ++i)
            if (!putInteger(BlobColorInteger(static_cast<float*>(source.data)[i], width),
                            width / 8))
                return false;
        return true;
    }
    // The one integer array written without conversion; putValues copies it, so the field is not
    // touched.
    if (type == SnMFInt32Class && width == 32) {
        const auto& values = static_cast<SnMFInt32*>(field)->getArray();
        return putValues(values.getData(), std::size_t(values.getLength()), 4);
    }
    // The same pairs that CVsBlobReader refuses with an empty reason.
    if ((type == SnMFInt32Class || type == SnMFFloatClass || type == SnMFDoubleClass) && knownWidth)
        return fail("%s", "");
    return fail(CVsBlobReader::cInvalidArgTypeString, lastArgumentNumber(), isUnsigned ? 'U' : 'I',
                "MFInt32, MFFloat or MFDouble");
}

// Writes k floats or doubles per value. Single values are handled first because they may be plain
// numbers with no field behind them.
bool CVsBlobWriter::mfWriteFloat(tSFMF kind, bool isDouble)
{
    const char* what = isDouble ? "double" : "float";
    int k = 1;
    if (!parseComponents(isDouble, k))
        return false;
    VsValue argument;
    if (!(kind == MF ? takeMFArgument(argument) : mfEvaluateArg(&argument)))
        return false;
    if (k < 1 || k > 4)
        return fail("The number of components for a %s must be between 1 or 4.", what);
    const int size = isDouble ? 8 : 4;
    const char letter = kind == SF ? (isDouble ? 'd' : 'f') : (isDouble ? 'D' : 'F');
    const char* typeText = kind == SF ? "numeric SF data type" : "numeric MF data type";
    if (kind == SF && k == 1) {
        double d = 0;
        if (argument.isNumber()) {
            d = argument.getNumber();
        } else {
            VsField* number = nullptr;
            SnField* from = argumentField(argument, number);
            // 0 matches none of the cases below, so an argument without a field ends in the type
            // error.
            const int code = from ? number->getFieldType() : 0;
            if (code == 6)
                d = static_cast<SnSFFloat*>(from)->getValue();
            else if (code == 8)
                d = static_cast<SnSFInt32*>(from)->getValue();
            else if (code == 33)
                d = static_cast<SnSFDouble*>(from)->getValue();
            else if (code == 3)
                d = static_cast<SnSFTime*>(from)->getValue();
            else
                return fail(CVsBlobReader::cInvalidArgTypeString, lastArgumentNumber(), letter,
                            typeText);
        }
        const float f = float(d);
        // d and f are both ready; the word decides which one's bytes are written, and size matches
        // that choice.
        return putValues(isDouble ? static_cast<const void*>(&d) : &f, 1, size);
    }
    VsField* object = nullptr;
    SnField* field = argumentField(argument, object);
    const SnFieldClass type = field ? object->getFieldType() : SnNoFieldClass;
    if (kind == MF && k == 1 &&
        (type == SnMFInt32Class || (type == SnMFFloatClass && isDouble) ||
         (type == SnMFDoubleClass && !isDouble)))
        return fail("%s", "");
    // These two lists match the ones in the reader's number words; a type added on one side only
    // could be written but not read back, or the reverse.
    const bool isSF = type == SnSFColorClass || type == SnSFRotationClass ||
        type == SnSFVec2fClass || type == SnSFVec3fClass || type == SnSFVec4fClass ||
        type == SnSFVec2dClass || type == SnSFVec3dClass || type == SnSFColorRGBAClass;
    const bool isMF = type == SnMFColorClass || type == SnMFFloatClass ||
        type == SnMFRotationClass || type == SnMFVec2fClass || type == SnMFVec3fClass ||
        type == SnMFVec4fClass || type == SnMFDoubleClass || type == SnMFVec2dClass ||
        type == SnMFVec3dClass;
    Components source;
    bool ok = field && (kind == SF ? isSF : isMF) && fieldComponents(field, type, source);
    const bool rotationVector = type == (kind == SF ? 12 : 13) && k == 3;
    // The three-component vector form of a rotation exists in float only; all other types must be
    // written with their full component count.
    ok = ok && (rotationVector ? !isDouble : source.components == k);
    if (!ok)
        return fail(CVsBlobReader::cInvalidArgTypeString, lastArgumentNumber(), letter, typeText);

    const std::size_t n = std::size_t(source.count) * std::size_t(k);
    // Doubles serve as the common form because they hold every float exactly, so float data comes
    // out of the narrowing below unchanged.
    std::vector<double> components(n);
    for (std::size_t i = 0; i < std::size_t(source.count); ++i) {
        // The unwrapped vector is used here, so an angle of 3 pi / 2 keeps its length, unlike in
        // the packed integer forms.
        if (rotationVector) {
            float v[3];
            BlobRotationVector(static_cast<Rotation*>(source.data)[i], v);
            for (int c = 0; c < 3; ++c)
                components[i * 3 + std::size_t(c)] = v[c];
            continue;
        }
        for (std::size_t c = i * std::size_t(k); c < (i + 1) * std::size_t(k); ++c)
            components[c] = source.isDouble ? static_cast<double*>(source.data)[c]
                                            : static_cast<float*>(source.data)[c];
    }
    if (isDouble)
        return putValues(components.data(), n, 8);
    std::vector<float> floats(components.begin(), components.end());
    return putValues(floats.data(), n, 4);
}

bool CVsBlobWriter::mfWriteString(tSFMF kind)
{
    VsValue argument;
    if (kind == SF) {
        if (!mfEvaluateArg(&argument))
            return false;
        GString text;
        if (!argument.getString(context, text))
            return fail(CVsBlobReader::cInvalidArgTypeString, lastArgumentNumber(), 's', "string");
        // The added byte is the terminating zero, which marks the end of the string since no
        // length is written.
        return put(text.getString(), std::size_t(text.getLength()) + 1);
    }
    if (!takeMFArgument(argument))
        return false;
    VsField* object = nullptr;
    SnField* field = argumentField(argument, object);
    if (!field || object->getFieldType() != SnMFStringClass)
        return fail(CVsBlobReader::cInvalidArgTypeString, lastArgumentNumber(), 'S', "MFString");
    const auto* strings = static_cast<SnMFString*>(field);
    // Each string carries its own terminator, so "ab" followed by an empty string takes 3 + 1 = 4
    // bytes.
    for (int i = 0; i < strings->getNum(); ++i) {
        const GString& text = (*strings)[i];
        if (!put(text.getString(), std::size_t(text.getLength()) + 1))
            return false;
    }
    return true;
}

bool CVsBlobWriter::mfWriteBool()
{
    VsValue argument;
    if (!takeMFArgument(argument))
        return false;
    VsField* object = nullptr;
    SnField* field = argumentField(argument, object);
    if (!field || object->getFieldType() != SnMFBoolClass)
        return fail(CVsBlobReader::cInvalidArgTypeString, lastArgumentNumber(), 'B', "MFBool");
    const auto* values = static_cast<SnMFBool*>(field);
    const int n = values->getNum();
    // Rounds up to whole bytes: 9 values take 2 bytes, none take 0. Clearing the buffer leaves the
    // spare bits zero.
    std::vector<unsigned char> packed((std::size_t(n) + 7) / 8, 0);
    // The first value goes into the lowest bit, so true at indexes 0 and 9 gives the bytes 0x01
    // and 0x02.
    for (int i = 0; i < n; ++i)
        if ((*values)[i])
            packed[std::size_t(i / 8)] |= static_cast<unsigned char>(1 << (i % 8));
    return put(packed.data(), packed.size());
}

bool CVsBlobWriter::mfWriteBlob()
{
    VsValue argument;
    if (!mfEvaluateArg(&argument))
        return false;
    VsField* object = nullptr;
    SnField* field = argumentField(argument, object);
    if (!field || object->getFieldType() != SnSFBlobClass)
        return fail(CVsBlobReader::cInvalidArgTypeString, lastArgumentNumber(), 'x', "SFBlob");
    // A copy: the source may be the blob being written.
    const Blob& source = static_cast<SnSFBlob*>(field)->getValue();
    // Takes all of the source's bytes, whatever its current position, and writes no length with
    // them.
    std::vector<unsigned char> bytes(source.getData(), source.getData() + source.getLength());
    return put(bytes.data(), bytes.size());
}
