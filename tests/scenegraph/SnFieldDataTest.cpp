// Field tables: declaration once per class, lookups by name with the set_ and _changed rules,
// enumerations, binary coding numbers and kind words.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "TestNodes.h"
#include "base/GReporter.h"
#include "scenegraph/SnDB.h"
#include "scenegraph/SnFieldRegistration.h"
#include "scenegraph/SnTextParser.h"

namespace {

// A class made only by the thread test; its constructor lingers under the registration lock so
// that a second thread arrives while the first one builds the table.
class RacingNode : public SnNode {
    SN_NODE_DECLARE(RacingNode);

public:
    RacingNode()
    {
        // r lives until the end of the constructor, so the sleep and both field calls run while it
        // holds the registration lock.
        SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
        // Without this pause one thread could finish the table before the other reaches its
        // constructor, and the test would pass without the two ever meeting.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        r.field("a", a, SnFieldKindExposedField);
        r.field("b", b, SnFieldKindEventOut);
    }
    TestSFInt a, b;
};
SN_NODE_IMPLEMENT(RacingNode, SnNode)

TEST(SnFieldData, TwoThreadsBuildOneTable)
{
    // The list is shared by all node classes and may already hold entries, so the test compares
    // growth, not an absolute length.
    const int termFuncsBefore = SnDB::classTermFuncs.getLength();
    std::atomic<int> ready {0};
    RacingNode* made[2] = {nullptr, nullptr};
    auto make = [&](int i) {
        ready++;
        // Each thread counts itself in and spins until both have arrived, so neither constructor
        // starts before both threads are running.
        while (ready < 2) {
        }
        made[i] = new RacingNode;
    };
    std::thread t0(make, 0), t1(make, 1);
    t0.join();
    t1.join();
    ASSERT_NE(RacingNode::fieldData, nullptr);
    EXPECT_EQ(RacingNode::fieldData->getNumFields(), 2);
    // Two nodes add one entry: the class enters its termination function once, not once per
    // instance.
    EXPECT_EQ(SnDB::classTermFuncs.getLength(), termFuncsBefore + 1);
    EXPECT_FALSE(RacingNode::firstInstance);
    for (RacingNode* n : made) {
        // The table belongs to the class, but what it finds belongs to the node: both nodes return
        // the same table, while getField("b") has to give the member of the very node it is called
        // on.
        EXPECT_EQ(n->getFieldData(), RacingNode::fieldData);
        EXPECT_EQ(n->a.getOwner(), n);
        EXPECT_EQ(n->getField("b"), &n->b);
        delete n;
    }
}

// A class whose constructor makes a node of another class while it holds the registration lock.
class OuterNode : public SnNode {
    SN_NODE_DECLARE(OuterNode);

public:
    OuterNode()
    {
        SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
        r.field("a", a, SnFieldKindField);
        // r is still alive here, so the registration of TestOtherNode runs on a thread that
        // already holds the lock. A lock that its holder could not take again would hang at this
        // line.
        inner = new TestOtherNode;
    }
    ~OuterNode() override { delete inner; }
    TestSFInt a;
    TestOtherNode* inner;
};
SN_NODE_IMPLEMENT(OuterNode, SnNode)

TEST(SnFieldData, ConstructionInsideConstructionTakesTheLockAgain)
{
    OuterNode outer;
    // The inner node's fields must land in the table of TestOtherNode, so this one still has only
    // "a".
    EXPECT_EQ(OuterNode::fieldData->getNumFields(), 1);
    EXPECT_EQ(outer.inner->getFieldData(), TestOtherNode::fieldData);
    EXPECT_EQ(outer.inner->value.getOwner(), outer.inner);
}

// The index of an entry is its place in the constructor's declarations. Other tests here rely on
// the same positions for TestNode.
TEST(SnFieldData, EntriesInDeclarationOrderWithDefaults)
{
    TestNode n;
    n.value.setValue(30);  // a later value does not touch the default
    const SnFieldData* fd = n.getFieldData();
    ASSERT_EQ(fd->getNumFields(), 7);
    const char* names[] = {"value", "out", "fixed", "in", "list", "set_fraction", "handled"};
    const SnFieldType kinds[] = {SnFieldKindExposedField, SnFieldKindEventOut,
                                 SnFieldKindField,        SnFieldKindEventIn,
                                 SnFieldKindExposedField, SnFieldKindEventInHandler,
                                 SnFieldKindExposedField};
    for (int i = 0; i < 7; i++) {
        SCOPED_TRACE(names[i]);
        const SnFieldEntry* e = fd->getEntry(i);
        EXPECT_STREQ(e->name.getString(), names[i]);
        EXPECT_EQ(e->kind, kinds[i]);
        EXPECT_EQ(fd->getFieldIndex(names[i]), i);
    }
    const SnFieldEntry* value = fd->getEntry(0);
    EXPECT_EQ(value->valueClass, SnSFInt32Class);
    EXPECT_STREQ(value->getType(), "TestSFInt");
    // The flag picks the vocabulary for one and the same kind: false gives the VRML97 word, true
    // the X3D word.
    EXPECT_STREQ(value->getFieldType(false), "exposedField");
    EXPECT_STREQ(value->getFieldType(true), "inputOutput");
    // createInstance makes a new field from the default, which the caller must delete. It holds 1
    // although n.value is 30 by now.
    SnField* made = value->createInstance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(static_cast<TestSFInt*>(made)->value, 1);
    delete made;
    EXPECT_EQ(fd->getEntry(1)->defaultValue, nullptr);  // events have no default
    EXPECT_TRUE(value->matchFieldType(&n.value));
    EXPECT_FALSE(value->matchFieldType(&n.list));

    // An event with a handler has no field in the node, so getField gives null for it. Its value
    // type can still be asked for by index.
    const SnFieldEntry* fraction = fd->getEntry(5);
    EXPECT_FALSE(fraction->hasStorage());
    EXPECT_NE(fraction->handler, nullptr);
    EXPECT_STREQ(fd->getFieldType(&n, 5), "TestSFFloat");
    EXPECT_STREQ(fd->getFieldType(&n, 0), "TestSFInt");
    EXPECT_EQ(fd->getField(&n, (short)5), nullptr);
}

// An eventIn is found by its plain name or with set_, an eventOut by its plain name or with
// _changed. An exposedField answers to both, so "value" gives 0 in both directions but "set_value"
// only as an eventIn. A plain field is found only when withFields is true.
TEST(SnFieldData, EventLookupRules)
{
    TestNode n;
    const SnFieldData* fd = n.getFieldData();
    // Positions in the declaration order of TestNode; they must change together with it.
    const int value = 0, out = 1, fixed = 2, in = 3, fraction = 5;
    struct Case {
        const char* name;
        bool withFields;
        // The expected index for each direction, -1 where the name must not be found.
        int eventIn, eventOut;
    } cases[] = {
        {"value", false, value, value},
        {"set_value", false, value, -1},
        {"value_changed", false, -1, value},
        {"fraction", false, fraction, -1},
        {"set_fraction", false, fraction, -1},
        {"out", false, -1, out},
        {"out_changed", false, -1, out},
        {"in", false, in, -1},
        {"set_in", false, in, -1},
        {"fixed", false, -1, -1},
        {"fixed", true, fixed, fixed},
        {"fixed_changed", true, -1, fixed},
        {"nothing", true, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.withFields ? " with fields" : ""));
        EXPECT_EQ(fd->getEventInIndex(&n, c.name, c.withFields), c.eventIn);
        EXPECT_EQ(fd->getEventOutIndex(&n, c.name, c.withFields), c.eventOut);
    }
    // With a type given, the field's class must be exactly that type. "value" is found as an
    // eventIn by name alone, so the -1 for SnSField comes from the type: a base class does not
    // match either.
    EXPECT_EQ(fd->getEventInIndex(&n, "set_value", TypeId(TestSFInt::info)), value);
    EXPECT_EQ(fd->getEventInIndex(&n, "set_value", TypeId(TestSFIntDerived::info)), -1);
    EXPECT_EQ(fd->getEventInIndex(&n, "value", TypeId(SnSField::info)), -1);
    EXPECT_EQ(fd->getEventOutIndex(&n, "value_changed", TypeId(TestSFInt::info), false), value);

    // The names are built without checking the kind: the plain field "fixed" also gets a set_
    // name. An eventOut keeps its name as it is, and "set_fraction" does not get the prefix twice.
    EXPECT_EQ(fd->getEventInName(value), GName("set_value"));
    EXPECT_EQ(fd->getEventOutName(value), GName("value_changed"));
    EXPECT_EQ(fd->getEventInName(fixed), GName("set_fixed"));
    EXPECT_EQ(fd->getEventOutName(out), GName("out"));
    EXPECT_EQ(fd->getEventInName(fraction), GName("set_fraction"));
}

TEST(SnFieldData, EnumerationValues)
{
    SnFieldData fd;
    for (int i = 0; i < 7; i++) {
        std::string value = "  V" + std::to_string(i) + " ";
        // White space around both names is dropped, here and in the lookup: " mode\t" is found
        // again as "mode ", and "  V0 " is stored as "V0".
        fd.addEnumValue(" mode\t", value.c_str(), i * 10);
    }
    int count;
    const int* values;
    const GName* names;
    ASSERT_TRUE(fd.getEnumData("mode ", count, values, names));
    EXPECT_EQ(count, 7);
    EXPECT_EQ(values[6], 60);
    EXPECT_EQ(names[0], GName("V0"));
    EXPECT_EQ(names[6], GName("V6"));
    EXPECT_FALSE(fd.getEnumData("other", count, values, names));
    // A failed lookup also resets the outputs, which still held 7 and a valid pointer from the
    // call before.
    EXPECT_EQ(count, 0);
    EXPECT_EQ(values, nullptr);
    SnEnumEntry entry(GName("e"));
    for (int i = 0; i < 7; i++)
        entry.append(GName("x"), i);
    // Room is made ahead of need: seven values end with space for twelve.
    EXPECT_EQ(entry.capacity, 12);
}

TEST(SnFieldData, ComputeIdsOfAnInterface)
{
    TestNode n;
    SnFieldData fd;
    fd.addField(&n, "f", &n.fixed, SnFieldKindField, nullptr, 0);
    fd.addField(&n, "e", &n.value, SnFieldKindExposedField, nullptr, 0);
    fd.addField(&n, "i", &n.in, SnFieldKindEventIn, nullptr, 0);
    fd.addField(&n, "o", &n.out, SnFieldKindEventOut, nullptr, 0);
    fd.ComputeIds();
    // An exposedField counts three times, as a definition, an eventIn and an eventOut. So "f" and
    // "e" make 2 definitions, "e" and "i" 2 eventIns, "e" and "o" 2 eventOuts, and the last number
    // covers all 4 entries.
    const int counts[5] = {2, 2, 2, 0, 4}, widths[5] = {1, 1, 1, 0, 2};
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(fd.bounds.counts[i], counts[i]) << i;
        EXPECT_EQ(fd.bounds.widths[i], widths[i]) << i;
    }
    // Turns a number within one category back into a table index: the eventIns are "e" as 0 and
    // "i" as 1, so eventIn 1 is entry 2. An empty category gives -1.
    EXPECT_EQ(fd.getIndexOf(BifsBounds::def, 1), 1);
    EXPECT_EQ(fd.getIndexOf(BifsBounds::in, 1), 2);
    EXPECT_EQ(fd.getIndexOf(BifsBounds::out, 1), 3);
    EXPECT_EQ(fd.getIndexOf(BifsBounds::dyn, 0), -1);

    BifsBounds b;
    // The width is the fewest bits that can number c items from 0 to c - 1: one item needs none, 5
    // to 8 items need 3, and 9 need 4.
    const int widthOf[] = {0, 0, 1, 2, 2, 3, 3, 3, 3, 4};
    for (int c = 0; c < 10; c++) {
        b.counts[0] = (int16_t)c;
        b.CalculateBounds();
        EXPECT_EQ(b.widths[0], widthOf[c]) << c;
    }
}

TEST(SnFieldData, CopiedInterfaceHasNoDefaults)
{
    TestNode n;
    SnFieldData copy;
    copy.set(*n.getFieldData());
    ASSERT_EQ(copy.getNumFields(), n.getFieldData()->getNumFields());
    for (int i = 0; i < copy.getNumFields(); i++) {
        // The source does have defaults, such as the 1 of "value", so null here means that set
        // leaves them out.
        EXPECT_EQ(copy.getEntry(i)->defaultValue, nullptr);
        EXPECT_EQ(copy.getEntry(i)->name, n.getFieldData()->getEntry(i)->name);
    }
}

TEST(SnFieldData, KindWords)
{
    class Errors : public GReporter {
    public:
        int Error1(const char* text) override
        {
            text_ += text;
            return 0;
        }
        std::string text_;
    } reporter;
    SnTextParser parser;
    parser.reporter = &reporter;
    struct {
        const char* word;
        SnFieldType kind;
    } words[] = {{"field", SnFieldKindField},
                 {"initializeOnly", SnFieldKindField},
                 {"exposedField", SnFieldKindExposedField},
                 {"inputOutput", SnFieldKindExposedField},
                 {"eventIn", SnFieldKindEventIn},
                 {"inputOnly", SnFieldKindEventIn},
                 {"eventOut", SnFieldKindEventOut},
                 {"outputOnly", SnFieldKindEventOut}};
    for (const auto& w : words) {
        // Starts from a kind that no word in the table stands for, so a call that returned true
        // without storing a kind would be noticed.
        SnFieldType kind = SnFieldKindEventInHandler;
        EXPECT_TRUE(SnFieldData::mapFieldType(&parser, GName("x"), GName(w.word), kind));
        EXPECT_EQ(kind, w.kind) << w.word;
    }
    SnFieldType kind;
    // Words are matched with their case, so "eventout" is not "eventOut". The message must name
    // both the word and the field.
    EXPECT_FALSE(SnFieldData::mapFieldType(&parser, GName("size"), GName("eventout"), kind));
    EXPECT_EQ(parser.lastErrorCode, 9);
    EXPECT_NE(reporter.text_.find("Unknown event/field type \"eventout\" for \"size\""),
              std::string::npos);
}

}  // namespace
