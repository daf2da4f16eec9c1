/*
 * Unpacks bytes from a blob as directed by a format string, filling the fields passed as arguments
 * or producing a single return value. Execute runs one word at a time; mfExecuteWord picks the
 * handler by letter, the mfExecute methods check and parse the rest of the word, and the mfRead
 * methods move the data. A length prefix is a word of its own that resizes its argument and leaves
 * it in pendingArgument for the MF word directly behind it. The first failing word ends the run,
 * with its message in errorText.
 */
#include "script/values/CVsBlobReader.h"

#include <cstdio>
#include <new>

#include "base/Blob.h"
#include "scenegraph/SnMFBool.h"
#include "scenegraph/SnMFString.h"
#include "scenegraph/SnSFBlob.h"
#include "script/VsExpr.h"
#include "script/values/VsField.h"

const char* const CVsBlobReader::cReadPastTheEndString =
    "Read past the end trying to read a%s %s.%s";
const char* const CVsBlobReader::cInvalidArgTypeString =
    "Type of Argument %d does not match format '%c'. Must be a %s.";
const char* const CVsBlobReader::cOnlyCertainTypesAsArgString =
    "Only %s can be specified as an argument if the format code is %s. Primitive data types like "
    "a single number must be collected from the return value of the .read() function.";
const char* const CVsBlobReader::cTerminating0MessageString =
    " Maybe the terminating 0 was not found.";
const char* const CVsBlobReader::cCouldNotAllocateInternalBufferString =
    "Could not allocate internal buffer for reading an %s with %d elements. Was a length prefix "
    "read from the SFBlob where no length prefix was written?";

// hadArguments is settled here because nextArgument moves on as words take their arguments. It
// later tells a call that passed fields from one that expects a return value.
CVsBlobReader::CVsBlobReader(Blob* b, const char* format, VsExprList* args, int firstArgument,
                             VsContext* ctx)
    : CVsBlobReWriBase(b, format, args, firstArgument, ctx),
      hadArguments(firstArgument < (args ? args->getLength() : 0))
{
}

// Either output pointer may be null; the object's own flags then stand in, so the rest of the code
// can write through them unconditionally. The prefix state is reset as well, since an earlier
// failed run may have left it set.
bool CVsBlobReader::Execute(bool* hasResult, bool* readPastEnd)
{
    hasResultOut = hasResult ? hasResult : &ownHasResult;
    readPastEndOut = readPastEnd ? readPastEnd : &ownReadPastEnd;
    *hasResultOut = *readPastEndOut = false;
    argumentPending = followsPrefix = inLengthChain = false;
    for (;;) {
        if (!mfExecuteWord())
            return false;
        // The end is looked for after a word, so an empty format passes through mfExecuteWord once
        // and succeeds if no arguments were given. Arguments that no word took make the whole call
        // fail, although the words before have already stored their data.
        if (*cursor == 0) {
            if (argumentsLeft())
                return fail("%s", cTooManyArgumentsString);
            return true;
        }
    }
}

bool CVsBlobReader::mfExecuteWord()
{
    // No blanks are skipped behind a prefix, so the MF word must touch the '-': in "l16- I32" the
    // blank is taken as the specifier and refused.
    if (!followsPrefix)
        mfSkipBlanks();
    followsPrefix = false;
    const char c = takeChar();
    if (c == 0)
        return true;
    bool ok;
    switch (c) {
    case 'B':
        ok = atWordEnd() ? mfReadBool() : fail("Arguments are apeended to bool descriptor.");
        break;
    case 'i':
    case 'u':
        ok = mfExecuteInteger(SF, c == 'u');
        break;
    case 'I':
    case 'U':
        ok = mfExecuteInteger(MF, c == 'U');
        break;
    case 'f':
    case 'd':
        ok = mfExecuteFloat(SF, c == 'd');
        break;
    case 'F':
    case 'D':
        ok = mfExecuteFloat(MF, c == 'D');
        break;
    case 's':
        ok = mfExecuteString(SF);
        break;
    case 'S':
        ok = mfExecuteString(MF);
        break;
    case 'l':
        // Returns at once because the reset below would wipe the state the prefix has just set for
        // the next word.
        return mfExecuteLength();
    case 'x':
        return mfExecuteBlob();
    default:
        return fail("Unsupported format specifier <%c> specified.", c);
    }
    // The word has used up any prefix, so the next one starts with a fresh argument.
    argumentPending = followsPrefix = inLengthChain = false;
    return ok;
}

// After a prefix the argument was already evaluated to resize the field. Using the stored value
// keeps its expression from running twice and makes sure the resized field is the one filled.
bool CVsBlobReader::takeMFArgument(VsValue& out)
{
    if (argumentPending) {
        out = pendingArgument;
        return true;
    }
    return mfEvaluateArg(&out);
}

// Raises a flag besides the message, so the caller can tell running out of data from a faulty
// format. article turns "a" into "an", as in "an SFBlob".
bool CVsBlobReader::readPastEnd(bool article, const char* item, bool terminatingHint)
{
    *readPastEndOut = true;
    return fail(cReadPastTheEndString, article ? "n" : "", item,
                terminatingHint ? cTerminating0MessageString : "");
}

// Divides the remaining bytes instead of multiplying count by size, which could overflow. With 10
// bytes left and size 4, two values fit and three do not.
bool CVsBlobReader::enoughLeft(std::size_t count, int size) const
{
    const uint64_t left = uint64_t(blob->getLength() - blob->getPosition());
    return uint64_t(count) <= left / uint64_t(size);
}

// Reads as many whole values as fit and converts them to host order, even when it then returns
// false. Asked for three 4-byte values with 10 bytes left, it stores two, skips the last 2 bytes
// by moving to the end, and fails.
bool CVsBlobReader::readValues(void* dst, std::size_t count, int size)
{
    const uint64_t left = uint64_t(blob->getLength() - blob->getPosition());
    const uint64_t whole = std::min<uint64_t>(count, left / uint64_t(size));
    blob->read(static_cast<unsigned char*>(dst), (unsigned long)(whole * uint64_t(size)));
    toBlobOrder(dst, std::size_t(whole), size);
    if (whole < count) {
        blob->setPosition(blob->getLength());
        return false;
    }
    return true;
}

bool CVsBlobReader::mfExecuteLength()
{
    // Still set only when the previous word was a prefix too, as in "l8-l16-I32".
    if (inLengthChain)
        return fail("More than one 'l-' prefix in a chain.");
    int bits = 0;
    if (!parseLengthBits(bits))
        return false;
    return mfReadLength(bits);
}

// Reads the element count from the blob and resizes the argument's field to it. For "l16-" the
// bytes 00 03 in a big-endian blob give three elements, which the next word then fills.
bool CVsBlobReader::mfReadLength(int bits)
{
    pendingArgument.destruct();
    if (!mfEvaluateArg(&pendingArgument))
        return false;
    argumentPending = true;
    // The parser lets through any width up to 32, including 0 for a bare "l-". Only whole 1, 2 and
    // 4 byte counts pass here, which also keeps the read within bytes.
    if (bits != 8 && bits != 16 && bits != 32) {
        pendingArgument.destruct();
        return fail("Bit depth not supported for length attribute.");
    }
    const int size = bits / 8;
    unsigned char bytes[4];
    // Read as single bytes so that readValues leaves their order alone; decodeUnsigned applies the
    // blob's order afterwards.
    if (!readValues(bytes, std::size_t(size), 1)) {
        char item[32];
        std::snprintf(item, sizeof item, "%d bit length prefix", bits);
        return readPastEnd(bits == 8, item);
    }
    const uint64_t count = decodeUnsigned(bytes, size);
    VsField* object = nullptr;
    SnField* field = argumentField(pendingArgument, object);
    if (!field || !isPackableMF(object->getFieldType())) {
        pendingArgument.destruct();
        return fail("Type of Argument %d is not an MF field or cannot be read from an SFBlob.",
                    lastArgumentNumber());
    }
    // The count comes from the data, so it is held against the limit before any memory is
    // requested. A negative limit acts as 0 and admits only empty arrays.
    const uint64_t limit = blob->arrayLengthLimit < 0 ? 0 : uint64_t(blob->arrayLengthLimit);
    if (count > limit)
        return fail("Have read the array length %llu. This is larger than the array length limit "
                    "set to %d.",
                    (unsigned long long)count, blob->arrayLengthLimit);
    try {
        // New values are zero until the next word fills them, so a failed word leaves no
        // undefined bytes behind.
        static_cast<SnMField*>(field)->makeRoom(int(count), true);
    } catch (const std::bad_alloc&) {
        pendingArgument.destruct();
        return fail("Have read the array length %d. Had problems allocating an array of that size.",
                    int(count));
    }
    // followsPrefix ties the next word to this one, and inLengthChain makes a second prefix or a
    // single-value word such as 's' or 'x' fail.
    followsPrefix = inLengthChain = true;
    return true;
}

// A single string has no field to go into and becomes the return value, so it is refused when
// arguments were passed. The array form takes its MFString from the arguments.
bool CVsBlobReader::mfExecuteString(tSFMF kind)
{
    if (kind == SF) {
        if (inLengthChain)
            return fail("%s", cLengthPrefixOnlyForMFString);
        if (hadArguments)
            return fail("Primitive data types like %s can be read only one at a time, as a return "
                        "value.",
                        "string");
    }
    if (!atWordEnd())
        return fail("Arguments are apeended to string descriptor.");
    return mfReadString(kind);
}

bool CVsBlobReader::mfReadString(tSFMF kind)
{
    try {
        if (kind == SF) {
            *hasResultOut = true;
            GString text;
            if (!blob->readString(&text))
                return readPastEnd(false, "string", true);
            // The length is passed along with the text, and the copy lets result outlive the local
            // string.
            result.setOwnedText(text.getString(), text.getLength());
            return true;
        }
        VsValue argument;
        if (!takeMFArgument(argument))
            return false;
        VsField* object = nullptr;
        SnField* field = argumentField(argument, object);
        if (!field || object->getFieldType() != SnMFStringClass)
            return fail(cInvalidArgTypeString, lastArgumentNumber(), 'S', "MFString");
        auto& strings = static_cast<SnMFString*>(field)->editValues();
        if (strings.isBorrowed())
            strings.Resize(strings.getLength(), false, false);
        // The field's present length decides how many strings are read, whether a prefix or the
        // script set it. An empty field reads none and succeeds.
        const unsigned long n = (unsigned long)strings.getLength();
        if (blob->readStringArray(strings.getData(), n) != n)
            return readPastEnd(false, "string array", true);
        changed(field);
        return true;
    } catch (const std::bad_alloc&) {
        return fail("Could not allocate memory reading a string.");
    }
}

// Unpacks one bit per value, as many as the field holds at this moment. The data is checked before
// the field is written, so a blob that is too short leaves the values as they were.
bool CVsBlobReader::mfReadBool()
{
    VsValue argument;
    if (!takeMFArgument(argument))
        return false;
    VsField* object = nullptr;
    SnField* field = argumentField(argument, object);
    if (!field || object->getFieldType() != SnMFBoolClass)
        return fail(cInvalidArgTypeString, lastArgumentNumber(), 'B', "MFBool");
    auto& values = static_cast<SnMFBool*>(field)->editValues();
    const int n = values.getLength();
    // Rounds up to whole bytes: 10 values need (10 + 7) / 8 = 2.
    const std::size_t bytes = (std::size_t(n) + 7) / 8;
    if (!enoughLeft(bytes, 1)) {
        blob->setPosition(blob->getLength());
        return readPastEnd(false, "bool array");
    }
    unsigned char* packed = nullptr;
    // This form of read hands back a pointer instead of filling a buffer, and nothing here frees
    // it. Value 9 is then found in byte 1, bit 1, counting from the lowest bit.
    blob->read(&packed, (unsigned long)bytes);
    if (values.isBorrowed())
        values.Resize(n, false, false);
    for (int i = 0; i < n; ++i)
        values[i] = (packed[i / 8] >> (i % 8) & 1) != 0;
    changed(field);
    return true;
}

bool CVsBlobReader::mfExecuteBlob()
{
    if (inLengthChain)
        return fail("%s", cLengthPrefixOnlyForMFString);
    int bytes = 0;
    if (!parseBlobLength(bytes))
        return false;
    return mfReadBlob(bytes);
}

// Evaluates its argument directly, because mfExecuteBlob has already refused a prefix and none can
// be pending. A plain "x" arrives as 0 bytes and leaves the target empty.
bool CVsBlobReader::mfReadBlob(int bytes)
{
    VsValue argument;
    if (!mfEvaluateArg(&argument))
        return false;
    VsField* object = nullptr;
    SnField* field = argumentField(argument, object);
    if (!field || object->getFieldType() != SnSFBlobClass)
        return fail(cInvalidArgTypeString, lastArgumentNumber(), 'x', "SFBlob");
    Blob& target = static_cast<SnSFBlob*>(field)->editValue();
    // Emptied first: a target that is the source itself then has nothing left to give.
    target.clear();
    // Checked before the read, so a length the blob cannot supply fails without copying anything;
    // the target has been emptied by then.
    if (!enoughLeft(std::size_t(bytes), 1)) {
        blob->setPosition(blob->getLength());
        return readPastEnd(true, "SFBlob");
    }
    unsigned char* source = nullptr;
    blob->read(&source, (unsigned long)bytes);
    try {
        target.write(source, (unsigned long)bytes);
    } catch (const std::bad_alloc&) {
        // Emptied again, so a write that ran out of memory leaves no partial content behind.
        target.clear();
        return fail("Had problems reading %d bytes into an SFBlob.", bytes);
    }
    return true;
}
