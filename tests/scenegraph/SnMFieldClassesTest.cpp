// Multi-value field classes: the growth rule, element access with one notification per
// assignment, text round trips for every class, binary runs and the class-specific operations.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "FieldTestUtil.h"
#include "base/AStream.h"
#include "base/CommaLocale.h"
#include "scenegraph/SnMFBool.h"
#include "scenegraph/SnMFColor.h"
#include "scenegraph/SnMFNumber.h"
#include "scenegraph/SnMFRotation.h"
#include "scenegraph/SnMFString.h"
#include "scenegraph/SnMFVec.h"

namespace {

// Makes the list from its run-time type. The cast is valid just for types of multi-value fields,
// and the caller owns the result.
std::unique_ptr<SnMField> createList(TypeInfo* type)
{
    return std::unique_ptr<SnMField>(static_cast<SnMField*>(TypeId(type).New()));
}

}  // namespace

// The expected steps fit a capacity that doubles up to 1024 and then grows by 1024 or by a
// quarter, whichever is more: 4096 gives 5120, 5120 + 1280 gives 6400, and 6400 + 1600 gives 8000.
TEST(SnMFieldClasses, GrowthRule)
{
    SnMFFloat list;
    std::vector<int> capacities;
    // Asking for one more element each time shows every step. The last request, 6400, just fills
    // the capacity, so 6401 forces the next one.
    for (int i = 0; i < 6400; ++i) {
        list.makeRoomExpand(i + 1, false, false);
        if (capacities.empty() || capacities.back() != list.getMaxNum())
            capacities.push_back(list.getMaxNum());
    }
    const std::vector<int> expected = {1,   2,   4,    8,    16,   32,   64,   128,
                                       256, 512, 1024, 2048, 3072, 4096, 5120, 6400};
    EXPECT_EQ(capacities, expected);
    list.makeRoomExpand(6401, false, false);
    EXPECT_EQ(list.getMaxNum(), 8000);
    // With true as the last argument the spare room is given up: 8000 falls to the 6401 in use.
    list.makeRoomExpand(list.getNum(), false, true);
    EXPECT_EQ(list.getMaxNum(), 6401);
    EXPECT_EQ(list.getNum(), 6401);

    SnMFString strings;  // string storage follows the same steps
    // 1025 is the first size that no longer fits 1024.
    for (int i = 0; i < 1025; ++i)
        strings.makeRoomExpand(i + 1, false, false);
    EXPECT_EQ(strings.getMaxNum(), 2048);
}

TEST(SnMFieldClasses, OneNotificationPerAssignment)
{
    SnMFVec3f list;
    CountingConnection* n = countNotifications(list);
    // Making room alone neither notifies nor clears the default mark; assigning values does both.
    list.makeRoom(3, true);
    list.makeRoomExpand(10, false, false);
    list.allocValues(3, false);
    EXPECT_EQ(n->count, 0);
    EXPECT_TRUE(list.isDefaultValue());

    SnSFVec3f v(1, 2, 3);
    list.set1(5, &v);  // out of range: nothing changes, still one notification
    EXPECT_EQ(n->count, 1);
    EXPECT_FALSE(list.isDefaultValue());
    list.set1(1, &v);
    EXPECT_EQ(list[1], Point3<float>(1, 2, 3));
    EXPECT_EQ(n->count, 2);

    list.makeRoom(10, true);
    // Setting from a single value leaves exactly one element, whatever the length was before.
    list.set(&v);
    EXPECT_EQ(list.getNum(), 1);
    EXPECT_EQ(n->count, 3);

    // Through the base class reference the assignment still copies the list's values, as the
    // direct assignment further down does.
    SnField& field = list;
    field = list;  // from itself: values kept, one notification
    EXPECT_EQ(list.getNum(), 1);
    EXPECT_EQ(n->count, 4);

    SnMFVec3f other;
    other.makeRoom(4, true);
    field = other;
    EXPECT_EQ(list.getNum(), 4);
    EXPECT_EQ(n->count, 5);
    list = other;
    EXPECT_EQ(n->count, 6);
}

TEST(SnMFieldClasses, ElementsAsSingleValueFields)
{
    // get1Field makes a new single-value field that the caller must delete, or gives null outside
    // the list. The new field counts as changed and not default, although nobody has assigned to
    // it.
    SnMFInt32 ints;
    ints.makeRoom(2, true);
    ints.set1(1, 42);
    EXPECT_EQ(ints.get1Field(-1), nullptr);
    EXPECT_EQ(ints.get1Field(2), nullptr);
    std::unique_ptr<SnSField> f(ints.get1Field(1));
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->IsA(&SnSFInt32::info));
    EXPECT_EQ(static_cast<SnSFInt32*>(f.get())->getValue(), 42);
    EXPECT_FALSE(f->isDefaultValue());
    EXPECT_TRUE(f->hasChanged());

    SnMFLong longs;
    longs.makeRoom(1, true);
    std::unique_ptr<SnSField> g(longs.get1Field(0));
    // The element type follows the list class: MFLong gives SFLong where MFInt32 gives SFInt32.
    EXPECT_STREQ(g->GetType(), "SFLong");

    SnMFString strings;
    strings.makeRoom(1, false);
    SnSFString s;
    s.set("text");
    strings.set1(0, &s);
    std::unique_ptr<SnSField> e(strings.get1Field(0));
    EXPECT_EQ(text(*e), "text");
}

namespace {

// One class with a text to read. The input may differ from the expected text, since writing uses
// one fixed form.
struct ClassListCase {
    TypeInfo* type;
    const char* input;
    const char* expected;  // get() of the list read
    const char* name;
    // What getFieldType and getSFFieldType answer: the code of the list class and that of its
    // single-value class.
    int code, sfCode;
};

// The inputs mix commas and blanks and use forms that are written back differently: 0 becomes
// FALSE, 0x10 becomes 16 and 1e2 becomes 100. A list of one value is written without brackets, and
// strings come out without their quotes.
const ClassListCase listCases[] = {
    {&SnMFBool::info, "[TRUE, 0 false]", "[TRUE, FALSE, FALSE]", "MFBool", 31, 1},
    {&SnMFLong::info, "[1 -2 0x10]", "[1, -2, 16]", "MFLong", 24, 23},
    {&SnMFInt32::info, "[1, 2]", "[1, 2]", "MFInt32", 9, 8},
    {&SnMFFloat::info, "[0.5 1e2]", "[0.5, 100]", "MFFloat", 7, 6},
    {&SnMFDouble::info, "0.1", "0.1", "MFDouble", 34, 33},
    {&SnMFTime::info, "[1.25, 2]", "[1.25, 2]", "MFTime", 25, 3},
    {&SnMFVec2f::info, "[1 2, 3 4]", "[1 2, 3 4]", "MFVec2f", 17, 16},
    {&SnMFVec3f::info, "[1 2.5 -3, 0 0 0]", "[1 2.5 -3, 0 0 0]", "MFVec3f", 19, 18},
    {&SnMFColor::info, "[1 0 0]", "1 0 0", "MFColor", 5, 4},
    {&SnMFVec4f::info, "[1 2 3 4]", "1 2 3 4", "MFVec4f", 30, 29},
    {&SnMFColorRGBA::info, "[1 0 0 0.5, 0 1 0 1]", "[1 0 0 0.5, 0 1 0 1]", "MFColorRGBA", 40, 39},
    {&SnMFVec2d::info, "[0.1 2]", "0.1 2", "MFVec2d", 36, 35},
    {&SnMFVec3d::info, "[0.1 2 3, 4 5 6]", "[0.1 2 3, 4 5 6]", "MFVec3d", 38, 37},
    {&SnMFRotation::info, "[0 1 0 1.5]", "0 1 0 1.5", "MFRotation", 13, 12},
    {&SnMFString::info, "[\"a\" \"b c\"]", "[a, b c]", "MFString", 15, 14},
    {&SnMFString::info, "[]", "[]", "MFString", 15, 14},
};

}  // namespace

// Reads each text into a list made from its type, compares what is written back, then carries the
// elements one by one into a second list, which must give the same text.
TEST(SnMFieldClasses, TextRoundTripForEveryClass)
{
    for (const ClassListCase& c : listCases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.input);
        auto list = createList(c.type);
        ASSERT_TRUE(list);
        EXPECT_STREQ(list->GetType(), c.name);
        EXPECT_EQ(list->getFieldType(), c.code);
        EXPECT_EQ(list->getSFFieldType(), c.sfCode);
        TextReader r(c.input);
        ASSERT_TRUE(r.read(*list)) << r.messages.errors;
        EXPECT_EQ(text(*list), c.expected);
        EXPECT_EQ(list->getMaxNum(), list->getNum());  // trimmed after the list

        // Element by element through the string forms.
        auto copy = createList(c.type);
        // set1String writes just into places that exist, so the copy gets its full length first.
        copy->makeRoom(list->getNum(), true);
        for (int i = 0; i < list->getNum(); ++i) {
            GString element;
            ASSERT_TRUE(list->get1String(element, i));
            EXPECT_TRUE(copy->set1String(element, i)) << element.getString();
        }
        EXPECT_EQ(text(*copy), c.expected);
    }
}

TEST(SnMFieldClasses, ElementTextForms)
{
    SnMFVec3f v;
    v.makeRoom(1, true);
    v.set1(0, Point3<float>(1, 2.5f, -3));
    GString s;
    v.get1String(s, 0);
    EXPECT_STREQ(s, "1 2.5 -3");

    v.set1(0, Point3<float>(7, 8, 9));
    CountingConnection* n = countNotifications(v);
    // The third number is missing. The call fails, but x and y are already replaced, z keeps its
    // 9, and the one notification is still sent.
    EXPECT_FALSE(v.set1String("1 2", 0));
    EXPECT_EQ(v[0], Point3<float>(1, 2, 9));
    EXPECT_EQ(n->count, 1);

    SnMFString str;
    str.makeRoom(1, false);
    CountingConnection* sn = countNotifications(str);
    // For strings the element is replaced silently: no notification, and the default mark stays.
    EXPECT_TRUE(str.set1String("changed", 0));
    EXPECT_EQ(sn->count, 0);
    EXPECT_TRUE(str.isDefaultValue());

    SnMFBool b;
    b.makeRoom(1, true);
    CountingConnection* bn = countNotifications(b);
    // A word that is no boolean is refused before anything changes, so nothing is sent, unlike
    // with the vector above.
    EXPECT_FALSE(b.set1String("yes", 0));
    EXPECT_EQ(bn->count, 0);
    EXPECT_TRUE(b.set1String("TRUE", 0));
    EXPECT_EQ(bn->count, 1);
}

// Indexes outside the list are refused rather than written through: a short list from a bad
// file must not turn an element write into a stray store.
TEST(SnMFieldClasses, ElementTextOutsideTheListIsRefused)
{
    SnMFString str;
    SnMFBool b;
    SnMFVec3f v;
    SnMField* lists[] = {&str, &b, &v};
    for (SnMField* list : lists) {
        // The lists are still empty, so 0 is outside as well.
        for (int index : {-1, 0, 1}) {
            GString text("kept");
            EXPECT_FALSE(list->set1String("TRUE", index)) << list->GetType() << " " << index;
            EXPECT_FALSE(list->get1String(text, index)) << list->GetType() << " " << index;
            // A refused read leaves the caller's string as it was.
            EXPECT_STREQ(text, "kept");
        }
        // Now index 1 is the first one outside. The write must not grow the list to reach it.
        list->makeRoom(1, true);
        EXPECT_FALSE(list->set1String("TRUE", 1)) << list->GetType();
        EXPECT_EQ(list->getNum(), 1);
    }
}

TEST(SnMFieldClasses, ElementTextIgnoresTheProcessLocale)
{
    // The guard holds a locale with a decimal comma, under which the C library's number functions
    // would stop reading 0.1 at the point. Where no such locale can be set there is nothing to
    // test.
    CommaLocaleGuard comma;
    if (!comma.active)
        GTEST_SKIP() << "no locale with a decimal comma";
    SnMFDouble d;
    d.makeRoom(1, true);
    EXPECT_TRUE(d.set1String("0.1", 0));
    GString s;
    d.get1String(s, 0);
    EXPECT_STREQ(s, "0.1");
    SnMFVec2f v;
    TextReader r("[0.5 1.5]");
    ASSERT_TRUE(r.read(v));
    EXPECT_EQ(text(v), "0.5 1.5");
}

TEST(SnMFieldClasses, BinaryRunsNeedAByteStream)
{
    // Text in memory has no byte stream: the run is reported, nothing is dereferenced, and the
    // values before it stay.
    SnMFFloat f;
    const char text[] = "[1.5 $\x01\x03\x00\x00\x00";
    TextReader r(std::string(text, sizeof text - 1).c_str());
    EXPECT_FALSE(r.read(f));
    EXPECT_NE(r.messages.errors.find("Couldn't read binary"), std::string::npos)
        << r.messages.errors;
    EXPECT_EQ(f.getNum(), 1);
}

namespace {

// Bytes of a run taken from a buffer, as a byte stream would deliver them.
struct ByteSource {
    explicit ByteSource(std::vector<unsigned char> b) : bytes(std::move(b)) { }
    // The returned function keeps a pointer to this object, which must outlive it. The position
    // lives here too, so each call goes on where the last one stopped.
    SnBinarySource source()
    {
        return [this](void* dst, int size) {
            // Too few bytes left: nothing is copied and the position stays, so a request is met
            // whole or not at all.
            if (position + size > bytes.size())
                return false;
            memcpy(dst, bytes.data() + position, size_t(size));
            position += size_t(size);
            return true;
        };
    }
    std::vector<unsigned char> bytes;
    size_t position = 0;
};

// Lays the values out as they are in memory, in the machine's own byte order. Callers name T
// because it sets the size of each value: packed<float>({2, 3, 4}) gives 12 bytes, whatever the
// type of the literals.
template <class T> std::vector<unsigned char> packed(std::initializer_list<T> values)
{
    std::vector<unsigned char> out(values.size() * sizeof(T));
    memcpy(out.data(), values.begin(), out.size());
    return out;
}

}  // namespace

// The run's count is in elements, not in numbers: one rotation uses four floats, and two points
// use six doubles.
TEST(SnMFieldClasses, BinaryRunsAppendPackedValues)
{
    SnMFFloat f;
    // A value that is already there shows that the run is appended and does not replace the list.
    f.set("1.5");
    // The reader just lends its parser; the values come from the byte source.
    TextReader r("");
    ByteSource floats(packed<float>({2, 3, 4}));
    ASSERT_TRUE(f.readBinaryRun(&r.parser, 1, 3, floats.source()));
    EXPECT_EQ(text(f), "[1.5, 2, 3, 4]");

    SnMFRotation rotations;
    ByteSource four(packed<float>({0, 1, 0, 1.5f}));
    ASSERT_TRUE(rotations.readBinaryRun(&r.parser, 3, 1, four.source()));
    EXPECT_EQ(rotations[0], Rotation(0, 1, 0, 1.5f));

    SnMFVec3d doubles;
    ByteSource six(packed<double>({1, 2, 3, 4, 5, 6}));
    ASSERT_TRUE(doubles.readBinaryRun(&r.parser, 5, 2, six.source()));
    // The second point begins with the fourth double.
    EXPECT_EQ(doubles[1], Point3<double>(4, 5, 6));

    SnMFInt32 ints;
    ByteSource two(packed<int32_t>({-1, 7}));
    ASSERT_TRUE(ints.readBinaryRun(&r.parser, 6, 2, two.source(), SnMFInt32::binaryKind));
    EXPECT_EQ(text(ints), "[-1, 7]");
}

TEST(SnMFieldClasses, ShortBinaryRunKeepsWhatArrived)
{
    SnMFVec3f v;
    TextReader r("");
    // Seven floats are two whole points and one number of a third, while four points are asked
    // for. The two whole points stay, and the single number makes no element.
    ByteSource twoAndAHalf(packed<float>({1, 2, 3, 4, 5, 6, 7}));
    EXPECT_FALSE(v.readBinaryRun(&r.parser, 3, 4, twoAndAHalf.source()));
    EXPECT_EQ(v.getNum(), 2);
    EXPECT_EQ(v[1], Point3<float>(4, 5, 6));
    EXPECT_NE(r.messages.errors.find("::Couldn't read binary value of MFVec3f field"),
              std::string::npos);

    // A huge count with few bytes behind it grows the list only as far as the bytes go.
    SnMFFloat f;
    TextReader h("");
    ByteSource few(packed<float>({1, 2}));
    // The count stands for about 8 GB of floats, while 8 bytes are there. The capacity must follow
    // the bytes that arrive, not the count.
    EXPECT_FALSE(f.readBinaryRun(&h.parser, 1, 0x7FFFFFF0, few.source()));
    EXPECT_EQ(f.getNum(), 2);
    EXPECT_LT(f.getMaxNum(), 1 << 20);
}

TEST(SnMFieldClasses, BinaryRunKindAndCount)
{
    SnMFFloat f;
    TextReader r("");
    // The float list takes kind 1, as in the runs above, so kind 2 is refused with a message about
    // the format.
    EXPECT_FALSE(f.readValueListBinary(&r.parser, 2, 3));
    EXPECT_NE(r.messages.errors.find("::binary values in wrong format for MFFloat field."),
              std::string::npos);

    // A huge or negative count is refused without allocating for it.
    for (int count : {-1, 0x7FFFFFFF}) {
        SnMFVec3d v;
        TextReader huge("");
        // Kind 5 is right for this class, so the refusal is reported as a failed read and not as a
        // wrong format.
        EXPECT_FALSE(v.readValueListBinary(&huge.parser, 5, count));
        EXPECT_NE(huge.messages.errors.find("::Couldn't read binary value of MFVec3d field"),
                  std::string::npos);
        EXPECT_EQ(v.getNum(), 0);
        EXPECT_LT(v.getMaxNum(), 1 << 20);
    }

    SnMFVec2d none;  // classes without a binary kind refuse every run
    TextReader no("");
    EXPECT_FALSE(none.readValueListBinary(&no.parser, 2, 1));
    EXPECT_NE(no.messages.errors.find("binary values not supported for MFVec2d fields."),
              std::string::npos);
}

// A parameter is an element of the form key=value. GetParameter answers whether the key was found
// and writes the value just in that case.
TEST(SnMFieldClasses, Parameters)
{
    SnMFString p;
    GString value("unchanged");
    EXPECT_FALSE(p.GetParameter("quality", value));
    EXPECT_STREQ(value, "unchanged");
    // The longer key comes first, so a match on the beginning of the name alone would wrongly give
    // 2.
    TextReader r("[\"qualityLevel=2\" \"quality=high\"]");
    ASSERT_TRUE(r.read(p));
    EXPECT_TRUE(p.GetParameter("quality", value));
    EXPECT_STREQ(value, "high");
    // A key without an equals sign counts as found and gives an empty value.
    p.set("\"quality\"");
    EXPECT_TRUE(p.GetParameter("quality", value));
    EXPECT_STREQ(value, "");
}

TEST(SnMFieldClasses, ColourAndRotationInterpolation)
{
    const float red[3] = {1, 0, 0}, blue[3] = {0, 0, 1};
    float out[3];
    // Red has hue 0 and blue 240 degrees. Half of each gives 120, which is pure green, whereas
    // mixing the channels would give a dark purple.
    SnMFColor::InterpolateHsv(out, red, 0.5f, blue, 0.5f);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 1);
    EXPECT_EQ(out[2], 0);

    const Rotation a(1, 0, 0, 0), b(1, 0, 0, 1);
    Rotation r;
    SnMFRotation::Interpolate(&r, &a, 0, &b, 0.25f);
    // A quarter of the way from angle 0 to angle 1 is 0.25. The product of axis and angle is
    // compared because a flipped axis with a negative angle is the same rotation.
    EXPECT_NEAR(r.x * r.angle, 0.25, 1e-5);
}

TEST(SnMFieldClasses, PointOperations)
{
    SnMFVec3f empty;
    BBox3<float> box(Point3<float>(5, 5, 5), Point3<float>(6, 6, 6));
    // Without points there is no box: the answer is false and the caller's box keeps its values.
    EXPECT_FALSE(empty.getBBox(box));
    EXPECT_EQ(box.min, Point3<float>(5, 5, 5));

    SnMFVec3f points;
    points.set("[1 -2 3, -1 4 0]");
    // The box is replaced, not extended; otherwise the old maximum of 6 would remain.
    ASSERT_TRUE(points.getBBox(box));
    EXPECT_EQ(box.min, Point3<float>(-1, -2, 0));
    EXPECT_EQ(box.max, Point3<float>(1, 4, 3));

    SnMFVec2f flat;
    flat.set("[1 2, 3 4, 5 6]");
    Point3<float> p;
    // An index past the end gives the last point, here 5 6, and z is filled with 0.
    flat.get1Point(5, p);
    EXPECT_EQ(p, Point3<float>(5, 6, 0));
    PointArray array;
    EXPECT_EQ(flat.getPoint(array), 3);
    EXPECT_EQ(array[1], Point3<float>(3, 4, 0));
    CountingConnection* n = countNotifications(flat);
    array.Resize(2, false, false);
    // The list takes the length of the array, so it shrinks from three points to two. The z values
    // are dropped, and the whole assignment notifies once.
    EXPECT_EQ(flat.setPoint(array), 2);
    EXPECT_EQ(n->count, 1);
    EXPECT_EQ(text(flat), "[1 2, 3 4]");

    SnMFVec4f four;
    four.makeRoom(1, true);
    const float v[4] = {1, 2, 3, 4};
    four.set1(0, v);
    four.set1(3, v);  // out of range: notifies only
    EXPECT_EQ(four[0], Point4<float>(1, 2, 3, 4));
}

TEST(SnMFieldClasses, UrlAndFileLocationVariants)
{
    // The number is the initial length. Type name and type id are those of the plain string list,
    // so neither can tell the two classes apart.
    SnMFUrl url(2);
    EXPECT_EQ(url.getNum(), 2);
    EXPECT_STREQ(url.GetType(), "MFString");
    EXPECT_EQ(url.Id(), TypeId(&SnMFString::info));

    SnMFStringWithFileLocation script;
    TextReader r("[\"javascript: x\"]");
    ASSERT_TRUE(r.read(script));
    // Reading is what fills in the location, so the check comes after the read.
    EXPECT_FALSE(script.getLocation().isEmpty());
}

namespace {

// The elements one after another through a text stream.
std::string writtenIn(SnMField& f, int syntax)
{
    // This must be a writable array, since mkstemp puts the final name in place of the X
    // characters.
    char path[] = "/tmp/orvane-list-XXXXXX";
    // mkstemp also opens the file. Just the name is needed, so the descriptor is closed at once.
    close(mkstemp(path));
    {
        // The inner block ends the stream before the file is read back, so nothing is left waiting
        // in its buffer.
        AStream s(path, "w");
        s.syntax = syntax;
        for (int i = 0; i < f.getNum(); ++i)
            f.io1Value(s, i);
    }
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    std::remove(path);
    return all.str();
}

}  // namespace

// The same values are written differently by syntax: booleans are lower case in XML and upper case
// in the classic form, and a quote inside a string becomes &quot; in XML but gets a backslash in
// the classic form.
TEST(SnMFieldClasses, StreamForms)
{
    SnMFBool b;
    b.set("[TRUE FALSE]");
    EXPECT_NE(writtenIn(b, AStream::syntaxXML).find("true"), std::string::npos);
    EXPECT_EQ(writtenIn(b, AStream::syntaxXML).find("TRUE"), std::string::npos);
    EXPECT_NE(writtenIn(b, AStream::syntaxClassic).find("TRUE"), std::string::npos);

    SnMFString s;
    s.set("[\"a\\\"b\" \"c\"]");
    const std::string classic = writtenIn(s, AStream::syntaxClassic);
    EXPECT_NE(classic.find("\"a\\\"b\""), std::string::npos) << classic;
    const std::string xml = writtenIn(s, AStream::syntaxXML);
    EXPECT_NE(xml.find("a&quot;b"), std::string::npos) << xml;

    SnMFLong l;
    l.set("[1 2]");
    // The blank between the elements comes from io1Value itself, with none after the last one.
    EXPECT_EQ(writtenIn(l, AStream::syntaxClassic), "1 2");
    SnMFVec3f v;
    v.set("1 2.5 -3");
    // Streams write floats with seven decimals, unlike the short form that get gives.
    EXPECT_EQ(writtenIn(v, AStream::syntaxClassic), "1.0000000 2.5000000 -3.0000000");
    // io1Value just writes here: on a stream opened for reading it answers false.
    AStream reading("/dev/null", "r");
    EXPECT_FALSE(l.io1Value(reading, 0));
    EXPECT_FALSE(s.io1Value(reading, 0));
}
