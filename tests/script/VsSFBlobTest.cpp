// The SFBlob script object: construction with new, packing and unpacking through scripts, the
// members pos, length and order, the methods and the messages of failed calls.

#include <gtest/gtest.h>

#include "base/Blob.h"
#include "scenegraph/SnSFBlob.h"
#include "script/VsOperators.h"
#include "script/VsTestProgram.h"
#include "script/values/VsSFBlob.h"

// Runs small scripts against the SFBlob object and compares what they return or report with fixed
// texts. The table tests build a fresh VsTestProgram for each row, so a position or byte order
// changed by one row cannot reach the next. Writing leaves the position behind the written bytes,
// so scripts that read back first set pos to 0. One test also works on the fields from C++, to
// check assignment and read-only objects.
TEST(VsSFBlob, PackedValuesReadBackThroughAScript)
{
    // The ten bytes are 1 for u8, 2 for u16, 4 for f and 3 for 'hi', one more than its characters.
    // A read of several words returns the last value, or null when the data runs out midway.
    // Reading u8 into a colour takes three bytes: 7, 2 and 1 (258 stored low byte first), each
    // divided by 255, so 7 gives 0.027451. In 'i32 q' the good word before the bad one stays
    // written, hence length 4.
    const VsTextCase cases[] = {
        {"b.length + ' ' + b.pos", "10 0"},
        {"b.read('u8') + ' ' + b.read('u16') + ' ' + b.read('f') + ' ' + b.read('s')",
         "7 258 0.5 hi"},
        {"b.read('u8 i16') + ' ' + b.pos", "258 3"},
        {"b.read('u8 u16 f s') + ' ' + b.pos", "hi 10"},
        {"b.read('u8 u16 f s u8')", "null"},
        {"b.read('u8 u16', 1)", "0"},
        {"b.read('u8', c) + ' ' + c", "1 0.027451 0.00784314 0.00392157"},
        {"b.read(1)", "undefined"},
        {"new SFBlob().order", "little-endian"},
        {"new SFBlob().length", "0"},
        {"new SFBlob('AQID').length", "3"},
        {"new SFBlob(b).length + ' ' + new SFBlob(b).read('u8')", "10 7"},
        {"new SFBlob(3, 4).length", "0"},
        {"new SFBlob(new SFNode()).length", "0"},
        {"new SFBlob('i32 q', 1, 2).length", "4"},
        {"new SFBlob('u8', 1).hexDump().length > 0", "1"},
        {"b.getType()", "SFBlob"},
        {"b.missing", "undefined"},
    };
    // The constructor leaves pos at 10, so without the reset the reads would start at the end.
    vsExpectTexts("var b = new SFBlob('u8 u16 f s', 7, 258, 0.5, 'hi'); b.pos = 0;"
                  " var c = new SFColor();",
                  cases);
}

// Covers whole fields: arrays with a count prefix, nested blobs, colours, rotations and vectors,
// written in one byte order and read in the same or the other.
TEST(VsSFBlob, FieldsRoundTripInEitherByteOrder)
{
    // b holds a count byte, six floats of 4 bytes and the appended 5 bytes: 1 + 24 + 5 = 30. Its
    // 'u8' and 'f' reads start at 0, so their "2 1" is the count and the first component, not the
    // appended pair. Switching the order does not touch stored bytes: the float 1 (63 128 0 0)
    // read low byte first gives the tiny 4.6e-41, and the integer 1 in e becomes 16777216. The i8
    // rotation is lossy: 1.5 scales to 61 of 127, which reads back as 61 * pi / 127 = 1.50895.
    const VsTextCase cases[] = {
        {"b.length + ' ' + b.order", "30 big-endian"},
        {"b.read('l8-F3', n) + ' ' + n", "1 [1 2 3, 4 5 6]"},
        {"b.read('u8') + ' ' + b.read('f')", "2 1"},
        {"(b.order = 'little-endian') + ' ' + b.read('u8 f')",
         "little-endian 4.600602988224807e-41"},
        {"a.read('l16-S l8-B', s, t) + ' ' + s + ' ' + t + ' ' + a.pos",
         "1 [a, bc] [TRUE, FALSE, TRUE] 9"},
        {"a.read('x9', inner) + ' ' + inner.length", "1 9"},
        {"wk.read('u16', k) + ' ' + k", "1 1 0 1 0"},
        {"wr.read('i8', r) + ' ' + r", "1 0 1 0 1.50895"},
        {"wf.read('f3', r) + ' ' + r", "1 0 0 1 0.5"},
        {"wd.read('d2', v) + ' ' + v.x", "1 0.1"},
        {"wi.read('u64') + ' ' + wi.read('i24')", "4294967296 -2"},
        {"new SFBlob('x', a).length", "9"},
        {"e.read('i32') + ' ' + e.read('u16') + ' ' + e.length", "16777216 512 6"},
    };
    // The order must be set before the write, since it decides how the bytes are laid down. After
    // a is packed, s and t are replaced by empty arrays, so the values seen later can only come
    // from the read. The rotation axes have length 2 on purpose: they come back with length 1.
    vsExpectTexts("var m = new MFVec3f(new SFVec3f(1, 2, 3), new SFVec3f(4, 5, 6));"
                  " var b = new SFBlob(); b.order = 'BIG-ENDIAN'; b.write('l8-F3', m);"
                  " b.append('u8 f', 2, 1); b.pos = 0; var n = new MFVec3f();"
                  " var s = new MFString('a', 'bc'); var t = new MFBool(true, false, true);"
                  " var a = new SFBlob('l16-S l8-B', s, t); a.pos = 0;"
                  " s = new MFString(); t = new MFBool(); var inner = new SFBlob();"
                  " var k = new SFColorRGBA(); var r = new SFRotation(); var v = new SFVec2d();"
                  " var wk = new SFBlob('u16', new SFColorRGBA(1, 0, 1, 0)); wk.pos = 0;"
                  " var wr = new SFBlob('i8', new SFRotation(0, 2, 0, 1.5)); wr.pos = 0;"
                  " var wf = new SFBlob('f3', new SFRotation(0, 0, 2, 0.5)); wf.pos = 0;"
                  " var wd = new SFBlob('d2', new SFVec2d(0.1, 2)); wd.pos = 0;"
                  " var wi = new SFBlob('u64 i24', 4294967296, -2); wi.pos = 0;"
                  " var e = new SFBlob(); e.order = 'big-endian'; e.write('i32 u16', 1, 2);"
                  " e.pos = 0; e.order = 'little-endian';",
                  cases);
}

// A position is cut to a whole number and held between 0 and the length. Shortening the blob pulls
// the position back with it (4 becomes 3), while lengthening leaves it alone. A refused length or
// order, or a position that is no number, changes nothing.
TEST(VsSFBlob, Members)
{
    // Each statement runs on a fresh 5-byte blob at its end; the text is of pos, length, order.
    const VsTextCase cases[] = {
        {"b.pos = -5;", "0 5 little-endian"},
        {"b.pos = 99;", "5 5 little-endian"},
        {"b.pos = 2.9;", "2 5 little-endian"},
        {"b.pos = 'x';", "5 5 little-endian"},
        {"b.length = 0;", "5 5 little-endian"},
        {"b.length = -1;", "5 5 little-endian"},
        {"b.length = 'x';", "5 5 little-endian"},
        {"b.pos = 4; b.length = 3;", "3 3 little-endian"},
        {"b.length = 8;", "5 8 little-endian"},
        {"b.length = 1e12;", "5 5 little-endian"},
        {"b.order = 'BIG-ENDIAN';", "5 5 big-endian"},
        {"b.order = 'big-endian'; b.order = 'middle';", "5 5 big-endian"},
        {"b.size = 1;", "5 5 little-endian"},
        {"b.clear();", "0 0 little-endian"},
    };
    for (const VsTextCase& c : cases) {
        // Five one-byte writes leave pos and length both at 5, so "5 5 little-endian" is the text
        // of a statement that had no effect.
        VsTestProgram p(std::string("function f() { var b = new SFBlob('u8 u8 u8 u8 u8', 1, 2, 3, "
                                    "4, 5); ") +
                        c.expression + " return b.pos + ' ' + b.length + ' ' + b.order; }");
        ASSERT_TRUE(p.ok()) << p.reporter.all();
        EXPECT_EQ(VsTestProgram::text(p.call("f")), c.text) << c.expression;
    }
}

// Looks only at what is reported; the value the call returns is ignored.
TEST(VsSFBlob, FailedCallsAreReportedWithTheirReason)
{
    // Each message is matched as part of the gathered reports, so a row may give just the telling
    // middle of a text. Wording, capitals and spacing all count: a failed read ends in "In", a
    // failed write in "in". The 256-element row is the first count that one prefix byte, at most
    // 255, cannot hold.
    struct Case {
        const char* code;
        const char* message;
    } const cases[] = {
        {"new SFBlob().read('u8');",
         "Blob: Error reading values: Read past the end trying to read an 8 bit unsigned "
         "integer. In "},
        {"new SFBlob().read(3);",
         "Blob: Bad Argument for function read in function f(): First parameter must be a format "
         "string"},
        {"new SFBlob().write('F', 1);",
         "Blob: Error writing values: Type of Argument 1 does not match format 'F'. Must be a "
         "numeric MF data type. in "},
        {"new SFBlob().write('I16', new MFInt32(1));",
         "Blob: Error writing values: No reason specified. in "},
        {"new SFBlob(3, 4);",
         "Blob: Bad Argument for SFBlob constructor in function f(): If multiple parameters are "
         "given, "
         "first parameter (after the initializing node) must be a format string"},
        {"new SFBlob(new SFNode('Group { }'));",
         "Blob: Bad Argument for SFBlob constructor in function f(): inappropriate node type Group "
         "specified as first argument."},
        {"new SFBlob(new SFNode());",
         "Blob: Bad Argument for SFBlob constructor in function f(): NULL node specified."},
        {"new SFBlob('u8 u8', 1);",
         "Blob: Error writing values: Less arguments passed than are described in the format "
         "string. in "},
        {"new SFBlob('u8', 1, 2);",
         "Blob: Error writing values: More arguments passed than are described in the format "
         "string. in "},
        {"var b = new SFBlob(); b.length = 0;", "length assignment, bad expression in "},
        {"var b = new SFBlob(); b.order = 'x';", "order assignment, bad expression in "},
        {"new SFBlob().size;", "Unimplemented property size in "},
        {"var m = new MFFloat(); m.length = 256; new SFBlob().write('l8-F', m);",
         "Blob: Error writing values: The array length 256 does not fit a 8 bit length prefix. "
         "in "},
        {"new SFBlob().write('l8-u8', new MFColor());",
         "Blob: Error writing values: Length prefix 'l-' can be applied only to MF fields"},
        {"new SFBlob().write('i10', 5);",
         "Blob: Error writing values: Bit depth not supported. in "},
        {"new SFBlob().write('i12', new SFRotation());",
         "Only 8 and 16 is supported as bit depths for SFRotation. (Use f3 or f4 for more "
         "precision)."},
        {"new SFBlob().write('u8', new SFRotation());",
         "Type of Argument 1 does not match format 'u'. Must be a unsigned integer."},
        {"new SFBlob().write('i8', 'x');",
         "Type of Argument 1 does not match format 'i'. Must be a signed integer."},
        {"new SFBlob().write('i8', new SFColor());",
         "Only unsigned is support for writing colors in integral form. Use u8 or u16."},
        {"new SFBlob().write('u32', new SFColor());",
         "Only 8 and 16 are supported as bit depths for SFColor. (You can use floats if you want "
         "32 bits)."},
        {"new SFBlob().write('I8', new MFColor());",
         "Only unsigned is support for writing colors in integral form. Use U8 or U16."},
        {"new SFBlob().write('U32', new MFColor());",
         "Only 8 and 16 are supported as bit depths for SFColor."},
        {"new SFBlob().write('I16', new MFRotation());",
         "Only 16 is supported as bit depths for SFRotation. (You can use F3 or F4 if you want "
         "more precision)."},
        {"new SFBlob().write('U16', new MFRotation());",
         "Only signed is support for writing colors in integral form. Use I16."},
        {"new SFBlob().write('f', new SFVec2f());",
         "Type of Argument 1 does not match format 'f'. Must be a numeric SF data type."},
        {"new SFBlob().write('l0-I32', 3);",
         "Blob: Error writing values: Type of Argument 1 is not an MF field or cannot be written "
         "to an SFBlob. in "},
        {"new SFBlob().write('l0-I32', new MFInt32());",
         "Blob: Error writing values: Bit depth not supported for length attribute. in "},
        {"new SFBlob().write('l8-I32', 3);",
         "Blob: Error writing values: Type of Argument 1 is not an MF field or cannot be written "
         "to an SFBlob. in "},
        {"new SFBlob().write('u8,u8', 1, 2);",
         "Blob: Error writing values: Non-numeric character in specification of unsigned "
         "integer. in "},
        {"new SFBlob().write('f3F', 1);",
         "Blob: Error writing values: Non-numeric character in specification of float. in "},
        {"new SFBlob().write('D2x', new MFVec2d());",
         "Blob: Error writing values: Non-numeric character in specification of double. in "},
        {"new SFBlob().write('l1x-F', new MFFloat());",
         "Blob: Error writing values: Non-numeric character in specification of array length. "
         "in "},
    };
    for (const Case& c : cases) {
        VsTestProgram p(std::string("function f() { ") + c.code + " }");
        ASSERT_TRUE(p.ok()) << p.reporter.all();
        p.call("f");
        // On failure the script and all gathered messages are printed, which shows the text that
        // was reported instead.
        EXPECT_TRUE(p.reporter.said(c.message)) << c.code << "\n" << p.reporter.all();
    }
}

// Two read-write fields are compared after an assignment, then a read-only one is passed to a
// script.
TEST(VsSFBlob, AssigningABlobCopiesItsStateAndReadOnlyObjectsKeepTheirBytes)
{
    VsRef<VsField> source(VsField::create(SnSFBlobClass, VsField::ReadWrite, nullptr, 0));
    VsRef<VsField> target(VsField::create(SnSFBlobClass, VsField::ReadWrite, nullptr, 0));
    ASSERT_TRUE(source && target);
    // editValue gives a reference to the blob inside the field, so the calls below change source
    // itself.
    auto& from = static_cast<SnSFBlob*>(source->getField((VsContext*)nullptr))->editValue();
    const unsigned char bytes[] = {1, 2, 3};
    from.write(bytes, 3);
    // Position, order and limit are given values of their own, so that a copy which carried over
    // only the bytes would fail the checks below.
    from.setPosition(1);
    from.setBigEndian(true);
    from.arrayLengthLimit = 7;

    target->assign(VsValue(source.get()), nullptr);
    auto& to = static_cast<SnSFBlob*>(target->getField((VsContext*)nullptr))->editValue();
    EXPECT_EQ(to.getLength(), 3);
    EXPECT_EQ(to.getPosition(), 1);
    EXPECT_TRUE(to.isBigEndian());
    EXPECT_EQ(to.arrayLengthLimit, 7);
    // Moving to the end makes the write append, so the target grows to six bytes. The source
    // staying at three shows that the two do not share their storage.
    to.setPosition(3);
    to.write(bytes, 3);
    EXPECT_EQ(from.getLength(), 3);
    EXPECT_TRUE(source->isEqual(*source.get(), nullptr));
    // By now the two differ in content as well as in identity: three bytes against six.
    EXPECT_FALSE(source->isEqual(*target.get(), nullptr));

    // A read-only object refuses writes, length changes and clear.
    VsRef<VsField> fixed(VsField::create(SnSFBlobClass, VsField::ReadOnly, nullptr, 0));
    // Four statements try to change the blob, and each must be reported once, which gives the
    // count of 4 below. The script still runs on to its return, where the length is 0 as at
    // creation.
    VsTestProgram p("function f(b) { b.write('u8', 1); b.append('u8', 1); b.clear();"
                    " b.length = 4; return b.length; }");
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(VsTestProgram::text(p.call("f", {VsValue(fixed.get())})), "0");
    EXPECT_EQ(p.reporter.count("readonly"), 4) << p.reporter.all();
}

// The bytes (in decimal) each word writes: integers wrap and convert the whole 64-bit range, rotations wrap
// their angle into (-pi, pi] before scaling (i10 packs the high bits into a fourth byte), colours
// round, and the number objects write as numbers.
TEST(VsSFBlob, EncodingsWriteTheBytesOfTheirWords)
{
    // Integers keep their low bytes: 300 - 256 = 44. NaN gives only the top bit of 64, and 2 to
    // the 64th wraps to 0. The angle 4.712 wraps to -1.571, scales by 127 / pi to -63.5 and is
    // stored as -63, the byte 193. For i10 the scale is 511: -1.5 gives -244, or 780 in ten bits,
    // split into low byte 12 and high bits 3. Colours are clamped and rounded, so 0.5 gives 128
    // and 2 gives 255, while plain numbers are cut: 7.9 gives 7.
    const struct {
        const char* write;
        const char* bytes;
    } cases[] = {
        {"'u8', 300", "44"},
        {"'u16', -1", "255 255"},
        {"'i24', -2", "254 255 255"},
        {"'u64', 0 / 0", "0 0 0 0 0 0 0 128"},
        {"'u64', 18446744073709551616", "0 0 0 0 0 0 0 0"},
        {"'u64', 9223372036854775808", "0 0 0 0 0 0 0 128"},
        {"'i64', 9223372036854775808", "0 0 0 0 0 0 0 128"},
        {"'i8', new SFRotation(0, 0, 1, 4.71238898038469)", "0 0 193"},
        {"'i8', new SFRotation(0, 0, 1, 3.14159265358979)", "0 0 127"},
        {"'i8', new SFRotation(0, 0, 1, -3.14159265358979)", "0 0 127"},
        {"'i8', new SFRotation(0, 0, 0, 1)", "0 0 0"},
        {"'i16', new SFRotation(1, 0, 0, 1)", "190 40 0 0 0 0"},
        {"'i10', new SFRotation(0, 0, 1, 3.14159265358979)", "0 0 255 16"},
        {"'i10', new SFRotation(1, 0, 0, -1.5)", "12 0 0 3"},
        {"'u8', new SFColor(1, 0.5, 2)", "255 128 255"},
        {"'u16', new SFColorRGBA(0, 1, 0, 1)", "0 0 255 255 0 0 255 255"},
        {"'u8', new SFInt32(-1)", "255"},
        {"'i16', new SFFloat(-2.75)", "254 255"},
        {"'u8', new SFDouble(7.9)", "7"},
        {"'f', new SFInt32(1)", "0 0 128 63"},
        {"'d', new SFTime(2)", "0 0 0 0 0 0 0 64"},
    };
    for (const auto& c : cases) {
        // The script reads its own blob back byte by byte. Each read moves pos on, which ends the
        // loop, and pos has to be reset first or the loop would not run at all. A write that
        // stored nothing shows up as an empty text.
        VsTestProgram p(std::string("function f() { var b = new SFBlob(); b.write(") + c.write +
                        "); b.pos = 0; var s = ''; while (b.pos < b.length) {"
                        " if (s != '') s += ' '; s += b.read('u8'); } return s; }");
        ASSERT_TRUE(p.ok()) << p.reporter.all();
        EXPECT_EQ(VsTestProgram::text(p.call("f")), c.bytes) << c.write << "\n" << p.reporter.all();
    }
}
