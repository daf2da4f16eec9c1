// Unpacking SFBlob bytes by format strings: the grammar, integer, float, string, bool and nested
// blob words, length prefixes, byte order, truncated data and the checks on counts read from it.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/Blob.h"
#include "scenegraph/SnField.h"
#include "scenegraph/SnMField.h"
#include "scenegraph/SnSFBlob.h"
#include "script/VsOperators.h"
#include "script/VsTestProgram.h"
#include "script/values/CVsBlobReader.h"
#include "script/values/VsField.h"
#include "script/values/VsSFBlob.h"

namespace {

// An argument after the format string: a number (type 0) or a new field object of a type code,
// set from its text when one is given.
struct BlobArg {
    // 0 makes a plain number constant; any other value is handed to SnFieldClass to pick the field
    // class.
    int type;
    // For type 0 this goes straight to atof, so it must not be null there. For a field, null or an
    // empty text keeps the state it was created with.
    const char* init;
};

struct BlobReadCase {
    // Digits are taken in pairs once the blanks are gone, so blanks may group bytes freely.
    const char* bytes;  // hex, blanks ignored
    bool bigEndian;
    const char* format;
    std::vector<BlobArg> args;
    bool ok;
    // Compared only when ok is false. An empty text then means that the read fails without any
    // message.
    const char* error;  // the exact message on failure
    // Looked at only when ok is true; failing cases carry NAN just to fill the place.
    double result;      // NAN: no result expected
    // Checked for failures too, which shows how much was consumed before the read gave up.
    int position;       // where the run leaves the blob
    bool readPastEnd;
    // Needs at least one field object among the arguments, since the first one created is the one
    // that is read back.
    const char* field;  // the text of argument 1's field afterwards, or null
};

std::vector<unsigned char> BlobHex(const char* text)
{
    std::vector<unsigned char> out;
    std::string digits;
    // Blanks go first, so that pairing below does not depend on where they stood: "02 6100"
    // becomes 02, 61, 00.
    for (const char* p = text; *p; ++p)
        if (*p != ' ')
            digits += *p;
    // The bound i + 1 drops an odd last digit instead of reading it as half a byte.
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back((unsigned char)std::strtol(digits.substr(i, 2).c_str(), nullptr, 16));
    return out;
}

// Runs one read over a blob holding the case's bytes and checks every outcome.
void RunBlobRead(const BlobReadCase& c)
{
    // One loop runs many cases through this function, so the trace is what tells which of them a
    // failed check belongs to.
    SCOPED_TRACE(std::string("format '") + c.format + "' on " + c.bytes);
    SnSFBlob field;
    // The blob belongs to field and is used by reference, so field has to outlive the reader.
    Blob& blob = field.editValue();
    const std::vector<unsigned char> bytes = BlobHex(c.bytes);
    blob.write(bytes.data(), bytes.size());
    // Reading starts at the current position, so the blob is rewound to its first byte after the
    // write.
    blob.setPosition(0);
    blob.setBigEndian(c.bigEndian);

    VsExprList args;
    // The reader is told below to start at argument 1, so index 0 must be occupied or every
    // argument would shift by one.
    args.append(new VsConstant(VsValue::nothing));  // the format string's place
    // Holds a reference to each field object until the end of the run, so the text check can still
    // read what the reader stored. Numbers are not entered here, so index 0 is the first field,
    // not necessarily the first argument.
    std::vector<VsRef<VsField>> objects;
    for (const BlobArg& a : c.args) {
        if (a.type == 0) {
            args.append(new VsConstant(std::atof(a.init)));
            continue;
        }
        VsField* object = VsField::create(SnFieldClass(a.type), VsField::ReadWrite, nullptr, 0);
        // ASSERT leaves only this function; the loop in the calling test goes on with its next
        // case.
        ASSERT_NE(object, nullptr) << a.type;
        objects.emplace_back(object);
        // The starting text matters for words that overwrite only part of a field, or that take
        // the number of elements from the field itself.
        if (a.init && *a.init)
            object->getField(static_cast<VsContext*>(nullptr))->set(a.init);
        args.append(new VsConstant(VsValue(object)));
    }

    CVsBlobReader reader(&blob, c.format, &args, 1, nullptr);
    // Both flags start as true, so a false found afterwards shows that Execute cleared them.
    bool hasResult = true, pastEnd = true;
    EXPECT_EQ(reader.Execute(&hasResult, &pastEnd), c.ok) << reader.errorText.getString();
    if (!c.ok) {
        EXPECT_STREQ(reader.errorText.getString(), c.error);
    }
    // NAN never compares equal to itself, so the marker has to be recognised with isnan and not
    // with ==.
    if (c.ok && std::isnan(c.result)) {
        EXPECT_FALSE(hasResult);
    } else if (c.ok) {
        EXPECT_TRUE(hasResult);
        EXPECT_TRUE(reader.result.isNumber());
        // An exact comparison works because the expected results, such as 255, 1.5 or 2 to the
        // power of 64, are all exact doubles.
        EXPECT_EQ(reader.result.getNumber(), c.result);
    }
    // Position and past-end flag are checked whether or not the read succeeded.
    EXPECT_EQ(blob.getPosition(), c.position);
    EXPECT_EQ(pastEnd, c.readPastEnd);
    if (c.field) {
        GString text;
        // at() throws if a case names a field text without passing a field object.
        objects.at(0)->getField(static_cast<VsContext*>(nullptr))->get(text);
        EXPECT_STREQ(text.getString(), c.field);
    }
}

const double kNoResult = NAN;

}  // namespace

// Words run from left to right, separated by blanks, tabs or the byte A0. A word that finds no
// argument left supplies the result, and a later one replaces it: "u8 u8" on 01 02 gives 2. In the
// last case the first u8 fills the color from FF 00 00, and the second returns 1 and ends at
// position 4. The position also tells when a word was refused: a bad bit depth stops at 0, while
// "l8-i8" stops at 1 because the prefix byte was already read.
TEST(VsBlobReader, FormatGrammar)
{
    // clang-format off
    const BlobReadCase cases[] = {
        {"", false, "", {}, true, "", kNoResult, 0, false, nullptr},
        {"", false, " \t ", {}, true, "", kNoResult, 0, false, nullptr},
        {"", false, "", {{0, "1"}}, false, "More arguments passed than are described in the format string.", kNoResult, 0, false, nullptr},
        {"0102", false, "u8  u8", {}, true, "", 2, 2, false, nullptr},
        {"0102", false, "u8\tu8", {}, true, "", 2, 2, false, nullptr},
        {"0102", false, "u8\xA0u8", {}, true, "", 2, 2, false, nullptr},
        {"0102", false, "u8u8", {}, false, "Non-numeric character in specification of unsigned integer.", kNoResult, 0, false, nullptr},
        {"0102", false, "i32,", {}, false, "Non-numeric character in specification of integer.", kNoResult, 0, false, nullptr},
        {"", false, "i65", {}, false, "Bit depths for integer larger than 64 bits not supported.", kNoResult, 0, false, nullptr},
        {"", false, "U64", {{9, ""}}, false, "", kNoResult, 0, false, nullptr},
        {"", false, "l33-F", {}, false, "Bit depths for array length larger than 32 bits not supported.", kNoResult, 0, false, nullptr},
        {"", false, "l16 F", {}, false, "'l' Prefix not followed by a format specifier. Use '-' between the prefix and the format specifier.", kNoResult, 0, false, nullptr},
        {"", false, "l1x-F", {}, false, "Non-numeric character in specification of array length.", kNoResult, 0, false, nullptr},
        {"00", false, "l8-i8", {{5, ""}}, false, "Length prefix 'l-' can be applied only to MF fields, i.e. it must be followed by an uppercase letter.", kNoResult, 1, false, nullptr},
        {"0000", false, "l8-l8-F", {{7, ""}}, false, "More than one 'l-' prefix in a chain.", kNoResult, 1, false, nullptr},
        {"0000803F", false, "F", {{7, "5"}}, true, "", kNoResult, 4, false, "1"},
        {"0000803F", false, "F1", {{7, "5"}}, true, "", kNoResult, 4, false, "1"},
        {"", false, "f0", {{18, ""}}, false, "The number of components for a float must be between 1 or 4.", kNoResult, 0, false, nullptr},
        {"", false, "f99999999999", {}, false, "Number of components specified for float is too large.", kNoResult, 0, false, nullptr},
        {"", false, "x", {{44, ""}}, true, "", kNoResult, 0, false, nullptr},
        {"", false, "x99999999999", {{44, ""}}, false, "Length specified for SFBlob is too large.", kNoResult, 0, false, nullptr},
        {"", false, "x4k", {{44, ""}}, false, "Non-numeric character in length specification of SFBlob.", kNoResult, 0, false, nullptr},
        {"", false, "q", {}, false, "Unsupported format specifier <q> specified.", kNoResult, 0, false, nullptr},
        {"", false, "Bx", {{31, ""}}, false, "Arguments are apeended to bool descriptor.", kNoResult, 0, false, nullptr},
        {"", false, "Sx", {{15, ""}}, false, "Arguments are apeended to string descriptor.", kNoResult, 0, false, nullptr},
        {"", false, "B", {}, false, "Less arguments passed than are described in the format string.", kNoResult, 0, false, nullptr},
        {"FF0000 01", false, "u8 u8", {{4, ""}}, true, "", 1, 4, false, "1 0 0"},
    };
    // clang-format on
    for (const BlobReadCase& c : cases)
        RunBlobRead(c);
}

// Bytes 01 02 03 read as u24 give 0x030201 in little-endian order and 0x010203 in big-endian.
// Unsigned color parts are divided by their largest value, so FF becomes 1. A rotation is stored
// as a signed vector whose length is a fraction of pi: 7F is 127/127 and gives 3.14159, while the
// i10 cases give 256/511 and 512/511 of pi. The largest u64 is expected as 2 to the power of 64,
// since a double cannot hold one less. "l8-I32" takes its count 1 and then 02 03 04 05, which is
// 0x05040302 or 84148994.
TEST(VsBlobReader, IntegerWords)
{
    // clang-format off
    const BlobReadCase cases[] = {
        {"FF", false, "u8", {}, true, "", 255, 1, false, nullptr},
        {"FF", false, "i8", {}, true, "", -1, 1, false, nullptr},
        {"010203", false, "u24", {}, true, "", 0x030201, 3, false, nullptr},
        {"010203", true, "u24", {}, true, "", 0x010203, 3, false, nullptr},
        {"FFFFFF", false, "i24", {}, true, "", -1, 3, false, nullptr},
        {"0001", true, "u16", {}, true, "", 1, 2, false, nullptr},
        {"0001", false, "u16", {}, true, "", 256, 2, false, nullptr},
        {"FEFFFFFF", false, "i32", {}, true, "", -2, 4, false, nullptr},
        {"FFFFFFFF", false, "u32", {}, true, "", 4294967295.0, 4, false, nullptr},
        {"FFFFFFFFFFFFFFFF", false, "u64", {}, true, "", 18446744073709551616.0, 8, false, nullptr},
        {"FFFFFFFFFFFFFFFF", false, "i64", {}, true, "", -1, 8, false, nullptr},
        {"01000200", false, "u16 u16", {}, true, "", 2, 4, false, nullptr},
        {"01020304", false, "i32", {{0, "7"}}, true, "", kNoResult, 4, false, nullptr},
        {"FFFF0000FFFF0000", false, "u16", {{39, ""}}, true, "", kNoResult, 8, false, "1 0 1 0"},
        {"FF0000", false, "u8", {{4, ""}}, true, "", kNoResult, 3, false, "1 0 0"},
        {"0102", false, "u16", {{0, "1"}}, false, "Only SFColorRGBA can be specified as an argument if the format code is u16. Primitive data types like a single number must be collected from the return value of the .read() function.", kNoResult, 0, false, nullptr},
        {"7F0000", false, "i8", {{12, ""}}, true, "", kNoResult, 3, false, "1 0 0 3.14159"},
        {"000000", false, "i8", {{12, ""}}, true, "", kNoResult, 3, false, "0 0 0 0"},
        {"00000001", false, "i10", {{12, ""}}, true, "", kNoResult, 4, false, "1 0 0 1.57387"},
        {"00000002", false, "i10", {{12, ""}}, true, "", kNoResult, 4, false, "-1 0 0 3.14774"},
        {"FF7F00000000", false, "i16", {{12, ""}}, true, "", kNoResult, 6, false, "1 0 0 3.14159"},
        {"00000001", false, "i10", {}, false, "Bit depth not supported.", kNoResult, 0, false, nullptr},
        {"00000001", false, "u10", {}, false, "Bit depth not supported.", kNoResult, 0, false, nullptr},
        {"00", false, "i12", {}, false, "Bit depth not supported.", kNoResult, 0, false, nullptr},
        {"", false, "i", {}, false, "Bit depth not supported.", kNoResult, 0, false, nullptr},
        {"0102", false, "i8", {{18, ""}}, false, "Only SFRotation can be specified as an argument if the format code is i8. Primitive data types like a single number must be collected from the return value of the .read() function.", kNoResult, 0, false, nullptr},
        {"01020304050607", false, "l8-I32", {{9, ""}}, true, "", kNoResult, 5, false, "84148994"},
        {"02FF00FF00FF00", false, "l8-U8", {{5, ""}}, true, "", kNoResult, 7, false, "[1 0 1, 0 1 0]"},
        {"", false, "I16", {{9, ""}}, false, "", kNoResult, 0, false, nullptr},
        {"", false, "I12", {{9, ""}}, false, "Type of Argument 1 does not match format 'I'. Must be a MFInt32, MFFloat or MFDouble.", kNoResult, 0, false, nullptr},
        {"", false, "I8", {{5, ""}}, false, "MFColor values can only be packed via U8, U16 or F3 formats.", kNoResult, 0, false, nullptr},
    };
    // clang-format on
    for (const BlobReadCase& c : cases)
        RunBlobRead(c);
}

// Without a prefix, an uppercase word fills as many elements as the field already has: two vectors
// under F3 take 24 bytes. With "l8-" the count comes from the data and the field is resized first,
// so the refused "l8-F4" still leaves two zero colors behind. Floats are stored as they arrive: f3
// over "7 8 9" with only two floats present leaves "1 2 9". A read that runs out moves to the end
// of the blob, as with position 3 for a three-byte f. Three floats for a rotation give axis and
// angle together, so 1 0 0 becomes "1 0 0 1"; four give them separately.
TEST(VsBlobReader, FloatWords)
{
    // clang-format off
    const BlobReadCase cases[] = {
        {"0000C03F", false, "f", {}, true, "", 1.5, 4, false, nullptr},
        {"3FC00000", true, "f", {}, true, "", 1.5, 4, false, nullptr},
        {"000000000000F83F", false, "d", {}, true, "", 1.5, 8, false, nullptr},
        {"0000803F 00000040 00004040", false, "f3", {{37, ""}}, true, "", kNoResult, 12, false, "1 2 3"},
        {"000000000000F03F 0000000000000040 0000000000000840", false, "d3", {{37, ""}}, true, "", kNoResult, 24, false, "1 2 3"},
        {"000000000000F03F 0000000000000040", false, "d2", {{16, ""}}, true, "", kNoResult, 16, false, "1 2"},
        {"0000803F 00000000 00000000", false, "f3", {{12, ""}}, true, "", kNoResult, 12, false, "1 0 0 1"},
        {"00000000 0000803F 00000000 0000003F", false, "f4", {{12, ""}}, true, "", kNoResult, 16, false, "0 1 0 0.5"},
        {"", false, "d3", {{12, ""}}, false, "Type of Argument 1 does not match format 'd'. Must be a numeric SF data type.", kNoResult, 0, false, nullptr},
        {"", false, "f3", {{0, "1"}}, false, "Type of Argument 1 does not match format 'f'. Must be a numeric SF data type.", kNoResult, 0, false, nullptr},
        {"", false, "f5", {{18, ""}}, false, "The number of components for a float must be between 1 or 4.", kNoResult, 0, false, nullptr},
        {"", false, "f3,", {}, false, "Non-numeric character in specification of float.", kNoResult, 0, false, nullptr},
        {"", false, "Dx", {}, false, "Non-numeric character in specification of double.", kNoResult, 0, false, nullptr},
        {"000000", false, "f", {}, false, "Read past the end trying to read a float.", kNoResult, 3, true, nullptr},
        {"00000000000000", false, "d", {}, false, "Read past the end trying to read a double.", kNoResult, 7, true, nullptr},
        {"0000803F 00000040", false, "f3", {{18, "7 8 9"}}, false, "Read past the end trying to read a value consisting of 3 floats.", kNoResult, 8, true, "1 2 9"},
        {"3F800000 40000000 40400000 40800000 40A00000 40C00000", true, "F3", {{19, "[0 0 0, 0 0 0]"}}, true, "", kNoResult, 24, false, "[1 2 3, 4 5 6]"},
        {"0000803F 00000040 00004040 0000803F 00000040", false, "F3", {{19, "[0 0 0, 0 0 0]"}}, false, "Read past the end trying to read an array value consisting of 3 floats each.", kNoResult, 20, true, "[1 2 3, 1 2 0]"},
        {"01 0000803F 00000040 00004040", false, "l8-D3", {{19, ""}}, false, "Read past the end trying to read an array value consisting of 3 doubles each.", kNoResult, 13, true, "0 0 0"},
        {"01 000000000000F03F 0000000000000040 0000000000000840", false, "l8-D3", {{38, ""}}, true, "", kNoResult, 25, false, "1 2 3"},
        {"02 0000803F 00000040", false, "l8-F", {{34, ""}}, false, "", kNoResult, 1, false, nullptr},
        {"01 0000803F 00000040", false, "l8-F2", {{36, ""}}, true, "", kNoResult, 9, false, "1 2"},
        {"01 00000000 00000000 0000803F", false, "l8-F3", {{13, ""}}, true, "", kNoResult, 13, false, "0 0 1 1"},
        {"01", false, "l8-D3", {{13, ""}}, false, "Type of Argument 1 does not match format 'D'. Must be a numeric MF data type.", kNoResult, 1, false, nullptr},
        {"02", false, "l8-F4", {{5, ""}}, false, "Type of Argument 1 does not match format 'F'. Must be a numeric MF data type.", kNoResult, 1, false, "[0 0 0, 0 0 0]"},
        {"", false, "F5", {{19, ""}}, false, "The number of components for a float must be between 1 or 4.", kNoResult, 0, false, nullptr},
    };
    // clang-format on
    for (const BlobReadCase& c : cases)
        RunBlobRead(c);
}

// Bools are packed eight to a byte, lowest bit first: a count of 10 takes two bytes, and 02 yields
// FALSE, then TRUE. A count is checked against 1048576 before the field is resized; 01 00 10 00 is
// 0x00100001 or 1048577, one too many, and the field stays empty. A prefix with nothing after its
// dash only sets the size, so 03 gives three zeros. The word x2 takes two bytes, shown as "AQI=",
// and leaves the third for u8. When x4 runs short, the target blob loses its earlier content.
TEST(VsBlobReader, LengthPrefixesStringsBoolsAndNestedBlobs)
{
    // clang-format off
    const BlobReadCase cases[] = {
        {"02 6100 626300", false, "l8-S", {{15, ""}}, true, "", kNoResult, 6, false, "[a, bc]"},
        {"03 6100", false, "l8-S", {{15, ""}}, false, "Read past the end trying to read a string array. Maybe the terminating 0 was not found.", kNoResult, 3, true, "[a]"},
        {"000A FF02", true, "l16-B", {{31, ""}}, true, "", kNoResult, 4, false, "[TRUE, TRUE, TRUE, TRUE, TRUE, TRUE, TRUE, TRUE, FALSE, TRUE]"},
        {"", false, "B", {{31, ""}}, true, "", kNoResult, 0, false, "[]"},
        {"09 FF01", false, "l8-B", {{31, ""}}, true, "", kNoResult, 3, false, nullptr},
        {"09 FF", false, "l8-B", {{31, ""}}, false, "Read past the end trying to read a bool array.", kNoResult, 2, true, nullptr},
        {"01001000", false, "l32-F3", {{19, ""}}, false, "Have read the array length 1048577. This is larger than the array length limit set to 1048576.", kNoResult, 4, false, "[]"},
        {"FFFFFFFF", false, "l32-F3", {{19, ""}}, false, "Have read the array length 4294967295. This is larger than the array length limit set to 1048576.", kNoResult, 4, false, nullptr},
        {"0100", false, "l32-F3", {{19, ""}}, false, "Read past the end trying to read a 32 bit length prefix.", kNoResult, 2, true, nullptr},
        {"", false, "l8-F3", {{19, ""}}, false, "Read past the end trying to read an 8 bit length prefix.", kNoResult, 0, true, nullptr},
        {"6162", false, "s", {}, false, "Read past the end trying to read a string. Maybe the terminating 0 was not found.", kNoResult, 2, true, nullptr},
        {"616200", false, "s", {{0, "1"}}, false, "Primitive data types like string can be read only one at a time, as a return value.", kNoResult, 0, false, nullptr},
        {"0102", false, "x4", {{44, "AQID"}}, false, "Read past the end trying to read an SFBlob.", kNoResult, 2, true, ""},
        {"010203", false, "x2 u8", {{44, ""}}, true, "", 3, 3, false, "AQI="},
        {"03", false, "l8-", {{7, ""}}, true, "", kNoResult, 1, false, "[0, 0, 0]"},
        {"", false, "l0-F", {{7, ""}}, false, "Bit depth not supported for length attribute.", kNoResult, 0, false, nullptr},
        {"01", false, "l8-I32", {{10, ""}}, false, "Type of Argument 1 is not an MF field or cannot be read from an SFBlob.", kNoResult, 1, false, nullptr},
        {"01", false, "l8-F", {{0, "3"}}, false, "Type of Argument 1 is not an MF field or cannot be read from an SFBlob.", kNoResult, 1, false, nullptr},
        {"00", false, "l8-x", {{7, ""}}, false, "Length prefix 'l-' can be applied only to MF fields, i.e. it must be followed by an uppercase letter.", kNoResult, 1, false, nullptr},
        {"", false, "S", {{0, "1"}}, false, "Type of Argument 1 does not match format 'S'. Must be a MFString.", kNoResult, 0, false, nullptr},
        {"", false, "B", {{15, ""}}, false, "Type of Argument 1 does not match format 'B'. Must be a MFBool.", kNoResult, 0, false, nullptr},
    };
    // clang-format on
    for (const BlobReadCase& c : cases)
        RunBlobRead(c);
}

TEST(VsBlobReader, ALoneStringIsTheResult)
{
    SnSFBlob field;
    Blob& blob = field.editValue();
    // The word s succeeds only if it finds a terminating 0, so writeString has to store one after
    // the text.
    blob.writeString("hello");
    blob.setPosition(0);
    VsExprList args;
    // Fills index 0, the format string's place; with no further argument the string has nowhere to
    // go but the result.
    args.append(new VsConstant(VsValue::nothing));
    CVsBlobReader reader(&blob, "s", &args, 1, nullptr);
    // Here the flags start as false, the reverse of RunBlobRead, so a true hasResult must have
    // been set by Execute.
    bool hasResult = false, pastEnd = false;
    // ASSERT, because the result checked below means nothing after a failed read.
    ASSERT_TRUE(reader.Execute(&hasResult, &pastEnd));
    EXPECT_TRUE(hasResult);
    EXPECT_EQ(VsTestProgram::text(reader.result), "hello");
}

TEST(VsBlobReader, FilledFieldsLeaveTheirDefaultStateOnlyWhenTheWordSucceeds)
{
    for (const bool whole : {true, false}) {
        SnSFBlob data;
        // The first data holds the two strings it announces; the second announces three but ends
        // after "a".
        const std::vector<unsigned char> bytes = BlobHex(whole ? "02 6100 626300" : "03 6100");
        data.editValue().write(bytes.data(), bytes.size());
        data.editValue().setPosition(0);
        VsRef<VsField> strings(VsField::create(SnMFStringClass, VsField::ReadWrite, nullptr, 0));
        SnField* field = strings->getField(static_cast<VsContext*>(nullptr));
        // The flag is set by hand so that the check below can tell whether the read cleared it,
        // whatever state creation left.
        field->setDefault(true);
        VsExprList args;
        args.append(new VsConstant(VsValue::nothing));
        args.append(new VsConstant(VsValue(strings.get())));
        CVsBlobReader reader(&data.editValue(), "l8-S", &args, 1, nullptr);
        bool hasResult = false, pastEnd = false;
        EXPECT_EQ(reader.Execute(&hasResult, &pastEnd), whole);
        // A failed word leaves the field marked as default even though its contents were already
        // touched.
        EXPECT_EQ(field->isDefaultValue(), !whole) << whole;
        // The field is sized from the prefix before the strings are read and is not shrunk again
        // on failure, so it still has three entries for one string found.
        EXPECT_EQ(static_cast<SnMField*>(field)->getNum(), whole ? 2 : 3);
    }
}

TEST(VsBlobReader, AReadOfAnEmptyBlobLeavesTheCallersResultAlone)
{
    VsRef<VsField> object(VsField::create(SnSFBlobClass, VsField::ReadWrite, nullptr, 0));
    // The cast relies on the class given to create above; another field class would make it
    // invalid.
    auto* blob = static_cast<VsSFBlob*>(object.get());
    VsExprList args;
    args.append(new VsConstant(VsValue::nothing));
    GString error;
    // 42 is a marker: a u8 can return it only from data, and the blob is empty, so finding it
    // later means the result was not written.
    VsValue result(42.0);
    bool hasResult = false, pastEnd = false;
    EXPECT_FALSE(
        blob->mfDoRead(GString("u8"), &args, 1, nullptr, &error, &result, &hasResult, &pastEnd));
    EXPECT_STREQ(error.getString(), "Read past the end trying to read an 8 bit unsigned integer.");
    // The flag is true although the read failed, so only the return value tells a caller whether
    // the result was filled in.
    EXPECT_TRUE(hasResult);
    EXPECT_TRUE(pastEnd);
    EXPECT_EQ(result.getNumber(), 42.0);
}
