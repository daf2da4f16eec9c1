// PROTO declarations read from the classic encoding, and their instances.

#include <gtest/gtest.h>

#include "ReadTestNodes.h"
#include "render/GTraversal.h"
#include "scenegraph/SnFieldList.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnMFString.h"
#include "scenegraph/SnProto.h"
#include "scenegraph/SnProtoInstance.h"
#include "scenegraph/SnSFColor.h"
#include "scenegraph/SnSFNode.h"
#include "scenegraph/SnSFNumber.h"
#include "scenegraph/SnSFString.h"
#include "scenegraph/SnSFVec.h"

namespace {

// Visits the instance once with a traversal, after which the tests read the nodes made from the
// body through getNodes(). The cast is unchecked, so the caller must know that the node is a proto
// instance.
SnProtoInstance* expanded(SnNode* node)
{
    auto* instance = static_cast<SnProtoInstance*>(node);
    GTraversal t;
    t.Do(instance);
    return instance;
}

TEST(SnProtoRead, TwoInstancesShareTheStaticPartAndKeepTheirOwnValues)
{
    // The outer Pair depends on n through IS, while the Pair in its right field has no link at
    // all. That difference decides which of the two is copied for an instance and which is shared.
    RWorld w("PROTO P [ exposedField SFInt32 n 5 ] {\n"
             "  Pair { count IS n  right Pair { text \"static\" } }\n"
             "}\n"
             "DEF A P { n 7 }\n"
             "DEF B P { }\n");
    ASSERT_TRUE(w.ok) << w.reporter.all();
    EXPECT_TRUE(w.reporter.errors.empty()) << w.reporter.all();
    ASSERT_EQ(w.scene->getProtos().getNum(), 1);
    auto* proto = static_cast<SnProto*>(w.scene->getProtos().get1(0));
    EXPECT_EQ(proto->getName(), GName("P"));
    auto* bodyPair = static_cast<RPair*>(proto->getBody().get1(0));
    ASSERT_NE(bodyPair, nullptr);
    // The mark is set on the linked node alone and does not spread down to the child in right.
    EXPECT_TRUE(bodyPair->getFlags() & SnNode::copyOnInstance);
    EXPECT_FALSE(bodyPair->right.getValue()->getFlags() & SnNode::copyOnInstance);

    ASSERT_TRUE(w.def("A") && w.def("A")->IsA(SnProtoInstance::info));
    SnProtoInstance* a = expanded(w.def("A"));
    SnProtoInstance* b = expanded(w.def("B"));
    EXPECT_STREQ(a->GetType(), "P");
    auto* pa = static_cast<RPair*>(a->getNodes().get1(0));
    auto* pb = static_cast<RPair*>(b->getNodes().get1(0));
    ASSERT_TRUE(pa && pb);
    EXPECT_NE(pa, pb);
    // A gives 7 for n, and B gives nothing, so its copy shows the declaration's 5.
    EXPECT_EQ(pa->count.getValue(), 7);
    EXPECT_EQ(pb->count.getValue(), 5);
    // Each copy of the outer Pair points at the very node in the body, not at a copy of it.
    EXPECT_EQ(pa->right.getValue(), bodyPair->right.getValue());
    EXPECT_EQ(pb->right.getValue(), bodyPair->right.getValue());

    // Setting the instance's field after expansion still goes through the IS link, and only to
    // this instance's copy: A's count becomes 9 while B's stays 5.
    static_cast<SnSFInt32*>(a->getField("n"))->setValue(9);
    EXPECT_EQ(pa->count.getValue(), 9);
    EXPECT_EQ(pb->count.getValue(), 5);
}

TEST(SnProtoRead, ARouteFromAScriptInTheBodyMarksBothEnds)
{
    RWorld w("PROTO S [ ] {\n"
             "  DEF SC Script { eventOut SFInt32 out }\n"
             "  DEF T Pair { }\n"
             "  ROUTE SC.out TO T.set_count\n"
             "}\n"
             "S { } S { }\n");
    ASSERT_TRUE(w.ok) << w.reporter.all();
    EXPECT_TRUE(w.reporter.errors.empty()) << w.reporter.all();
    auto* proto = static_cast<SnProto*>(w.scene->getProtos().get1(0));
    ASSERT_EQ(proto->getRoutes().getNum(), 1);
    // Body node 0 is the Script and node 1 the Pair. Neither has an IS link, so the route is the
    // only thing that can have marked them.
    EXPECT_TRUE(proto->getBody().get1(0)->getFlags() & SnNode::copyOnInstance);
    EXPECT_TRUE(proto->getBody().get1(1)->getFlags() & SnNode::copyOnInstance);
    // The body's DEF names stay inside the body.
    EXPECT_EQ(w.def("SC"), nullptr);

    // Each instance has copies of both ends (the events between copies are covered by the
    // instance tests; a Script's own interface comes to its copy with the Script node class).
    SnProtoInstance* first = expanded(w.top(0));
    SnProtoInstance* second = expanded(w.top(1));
    ASSERT_EQ(first->getNodes().getNum(), 2);
    // Both checks are needed: a copy must differ from the body's node and also from the other
    // instance's copy, or the two instances would share events.
    for (int i = 0; i < 2; i++) {
        EXPECT_NE(first->getNodes().get1(i), proto->getBody().get1(i));
        EXPECT_NE(first->getNodes().get1(i), second->getNodes().get1(i));
    }
}

TEST(SnProtoRead, ANestedProtoIsNotInTheScenesList)
{
    RWorld w("PROTO Outer [ ] {\n"
             "  PROTO Inner [ ] { Group { } }\n"
             "  Inner { }\n"
             "}\n"
             "Outer { }\n");
    ASSERT_TRUE(w.ok) << w.reporter.all();
    EXPECT_TRUE(w.reporter.errors.empty()) << w.reporter.all();
    ASSERT_EQ(w.scene->getProtos().getNum(), 1);
    EXPECT_EQ(w.scene->getProtos().get1(0)->getName(), GName("Outer"));
    SnProtoInstance* outer = expanded(w.top(0));
    // The expansion of Outer holds the instance of Inner itself, not the Group that Inner would
    // expand to, and that instance gives its declaration's name as its type.
    SnNode* inner = outer->getNodes().get1(0);
    ASSERT_TRUE(inner && inner->IsA(SnProtoInstance::info));
    EXPECT_STREQ(inner->GetType(), "Inner");
}

TEST(SnProtoRead, NestedDeclarationsLiveAsLongAsTheirBody)
{
    // Nothing but the enclosing body holds a declaration made inside it: at the top of the body
    // or inside a field value, used or not. Under the leak checker a lost one fails the run.
    const char* worlds[] = {
        "PROTO A [ ] { Group { children [ PROTO B [ ] { Group { } } Group { } ] } }\nA { }\n",
        "PROTO A [ ] { PROTO B [ ] { Group { } } Group { } }\nA { }\n",
        "PROTO A [ ] { Group { children [ EXTERNPROTO B [ ] \"b.wrl\" Group { } ] } }\nA { }\n",
        "PROTO A [ ] { Group { children [ PROTO B [ ] { Group { } } B { } ] } }\nA { }\nA { }\n",
    };
    for (const char* text : worlds) {
        SCOPED_TRACE(text);
        RWorld w(text);
        ASSERT_TRUE(w.ok) << w.reporter.all();
        EXPECT_TRUE(w.reporter.errors.empty()) << w.reporter.all();
        // Only A counts here; B stays out of the scene's list in each of the four texts, even when
        // it is declared within a children list.
        ASSERT_EQ(w.scene->getProtos().getNum(), 1);
        // The last text makes two instances of A, the others one, and each must expand to at least
        // one node.
        for (int i = 0; i < w.root.getNum(); ++i)
            EXPECT_NE(nullptr, expanded(w.top(i))->getNodes().get1(0));
    }
}

TEST(SnProtoRead, BraceAndInterfaceErrors)
{
    // The first four texts break the declaration itself. The last two have a well-formed
    // declaration with a bad IS link in its body: one joins an SFInt32 to a text field, the other
    // names an event that the interface lacks.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"PROTO P [ ] Group { }", "(PROTO P) Expected '{'; got 'G' "},
        {"PROTO P [ ] { Group { } ]", "(PROTO P) Expected '}'; got ']'"},
        {"PROTO P Group { }", "Bad interface specifications for PROTO P"},
        {"PROTO [ ] { }", "PROTO name expected"},
        {"PROTO P [ exposedField SFInt32 n 0 ] { Pair { text IS n } }",
         "text IS n ,type mismatch "},
        {"PROTO P [ ] { Pair { count IS nothing } }",
         "count IS nothing ,no such Event in PROTO interface"},
    };
    for (const auto& c : cases) {
        RWorld w(c.text);
        EXPECT_TRUE(w.reporter.has(c.message)) << c.text << "\n" << w.reporter.all();
        // Tells the two groups apart by their messages, since only the link errors contain the
        // capitals IS. For those, nothing is asked about the scene's list.
        if (std::string(c.message).find("IS") == std::string::npos) {
            EXPECT_EQ(w.scene->getProtos().getNum(), 0) << c.text;  // not registered
        }
    }
}

TEST(SnProtoRead, EventLinksOfBodyEvents)
{
    // The two links run in opposite directions: set_n carries values from the instance into the
    // body, and n_changed carries them from the body out to the instance.
    RWorld w("PROTO E [ eventIn SFInt32 set_n eventOut SFInt32 n_changed ] {\n"
             "  Pair { fraction IS set_n  count_out IS n_changed }\n"
             "}\n"
             "E { }\n");
    ASSERT_TRUE(w.ok) << w.reporter.all();
    EXPECT_TRUE(w.reporter.errors.empty()) << w.reporter.all();
    SnProtoInstance* e = expanded(w.top(0));
    auto* pair = static_cast<RPair*>(e->getNodes().get1(0));
    ASSERT_NE(pair, nullptr);
    // Set on the instance, the 3 must arrive at the fraction of the copied Pair.
    static_cast<SnSFInt32*>(e->getField("set_n"))->setValue(3);
    EXPECT_EQ(pair->fraction.getValue(), 3);
    // Set on the copied Pair, the 8 must arrive at the instance's own n_changed.
    pair->countOut.setValue(8);
    EXPECT_EQ(static_cast<SnSFInt32*>(e->getField("n_changed"))->getValue(), 8);
}

}  // namespace

// An instance's interface fields, of every kind of value and made together, hold their
// defaults or the values given, each apart from the other instances'; they go with the instance.
TEST(SnProtoRead, InterfaceFieldsOfEveryTypeHoldTheirOwnValues)
{
    // A gives values for s, i and mi, B for none, and C an empty list for mn. Comparing the three
    // shows a given value, a default, and a default replaced by nothing.
    RWorld w("PROTO T [ field SFBool b TRUE field SFInt32 i 3 field SFFloat f 1.5\n"
             "  field SFString s \"dflt\" field MFString ms [ \"x\" \"y\" ] field SFVec3f v 1 2 3\n"
             "  field MFInt32 mi [ 1 2 3 ] field SFNode n Pair { count 4 }\n"
             "  field MFNode mn [ Pair { } Pair { } ] field SFImage img 1 1 1 255\n"
             "  field SFTime t 2 field MFFloat mf [ 0.5 ] ] { Pair { count IS i } }\n"
             "DEF A T { s \"given\" i 8 mi [ 9 ] }\nDEF B T { }\nDEF C T { mn [ ] }\n");
    ASSERT_TRUE(w.ok) << w.reporter.all();
    EXPECT_TRUE(w.reporter.errors.empty()) << w.reporter.all();
    auto* a = static_cast<SnProtoInstance*>(w.def("A"));
    auto* b = static_cast<SnProtoInstance*>(w.def("B"));
    auto* c = static_cast<SnProtoInstance*>(w.def("C"));
    ASSERT_TRUE(a && b && c);
    ASSERT_EQ(a->getNumFields(), 12);
    EXPECT_STREQ(static_cast<SnSFString*>(a->getField("s"))->getValue().getString(), "given");
    EXPECT_STREQ(static_cast<SnSFString*>(b->getField("s"))->getValue().getString(), "dflt");
    EXPECT_EQ(static_cast<SnSFInt32*>(a->getField("i"))->getValue(), 8);
    EXPECT_EQ(static_cast<SnSFInt32*>(b->getField("i"))->getValue(), 3);
    // A's list of one element replaces the default of three; it is not added to it.
    EXPECT_EQ(static_cast<SnMFInt32*>(a->getField("mi"))->getNum(), 1);
    EXPECT_EQ(static_cast<SnMFInt32*>(b->getField("mi"))->getNum(), 3);
    EXPECT_EQ(static_cast<SnMFNode*>(b->getField("mn"))->getNum(), 2);
    // An empty list that is written out counts as a value, so the two default Pairs are gone from
    // C.
    EXPECT_EQ(static_cast<SnMFNode*>(c->getField("mn"))->getNum(), 0);
    EXPECT_EQ(static_cast<SnMFString*>(b->getField("ms"))->getNum(), 2);
    EXPECT_TRUE(static_cast<SnSFBool*>(b->getField("b"))->getValue());
    EXPECT_NE(static_cast<SnSFNode*>(b->getField("n"))->getValue(), nullptr);
    // Checks by index that no field object is shared between A and B, and that each of A's fields
    // names A as its owner.
    for (int i = 0; i < a->getNumFields(); ++i) {
        ASSERT_NE(a->getField(i), nullptr) << i;
        EXPECT_NE(a->getField(i), b->getField(i)) << i;
        EXPECT_EQ(a->getField(i)->getOwner(), a) << i;
    }
    // A copy made by expansion has its own fields too.
    SnNode* copy = a->newInstance();
    ASSERT_NE(copy, nullptr);
    // The count has to be raised before it can be dropped, so that the Release below frees the
    // copy together with its fields.
    copy->AddRef();
    // Field 1 is i, as b is field 0. The copy was made from A, whose i is 8, yet it starts with
    // the declaration's default of 3.
    EXPECT_EQ(static_cast<SnSFInt32*>(copy->getField(1))->getValue(), 3);
    copy->Release();
}

TEST(SnProtoRead, FieldsNotGivenAValueHoldTheDeclarationsDefault)
{
    // Named, unnamed, linked by IS alone, and linked by "=" to a field that gives a value and
    // to one that gives none.
    RWorld w("PROTO In [ field SFVec3f at 1 2 3 field SFString name \"dflt\"\n"
             "  field MFString tags [ \"a\" \"b\" ] field SFFloat s 0.5 field SFInt32 k 4 ]"
             " { Pair { } }\n"
             "PROTO Out [ field SFVec3f where 7 8 9 ] { In { at IS where name \"given\" } }\n"
             "DEF P Pair { count 6 }\n"
             "DEF A In { s 2 }\nDEF B In { name \"x\" tags [ ] }\n"
             "DEF C In { s = A.s k = P.count }\nDEF D Out { }\n");
    ASSERT_TRUE(w.ok) << w.reporter.all();
    auto* a = static_cast<SnProtoInstance*>(w.def("A"));
    auto* b = static_cast<SnProtoInstance*>(w.def("B"));
    auto* c = static_cast<SnProtoInstance*>(w.def("C"));
    ASSERT_TRUE(a && b && c);
    // These shorthands cast without a check, so each type has to match the one that In declares
    // for the field.
    auto at = [](SnNode* n) { return static_cast<SnSFVec3f*>(n->getField("at")); };
    auto name = [](SnNode* n) { return static_cast<SnSFString*>(n->getField("name")); };
    auto tags = [](SnNode* n) { return static_cast<SnMFString*>(n->getField("tags")); };
    auto s = [](SnNode* n) { return static_cast<SnSFFloat*>(n->getField("s")); };

    EXPECT_EQ(at(a)->getValue(), Point3<float>(1, 2, 3));
    // A names only s, so its other fields hold the declared values and also report themselves as
    // defaults.
    EXPECT_TRUE(at(a)->isDefaultValue());
    EXPECT_STREQ(name(a)->getValue().getString(), "dflt");
    EXPECT_TRUE(name(a)->isDefaultValue());
    ASSERT_EQ(tags(a)->getNum(), 2);
    EXPECT_STREQ((*tags(a))[1].getString(), "b");
    EXPECT_EQ(s(a)->getValue(), 2.0f);
    EXPECT_FALSE(s(a)->isDefaultValue());

    EXPECT_STREQ(name(b)->getValue().getString(), "x");
    EXPECT_EQ(tags(b)->getNum(), 0);
    // The empty list in B was read from the text, so it is a given value and not the default, even
    // though it holds nothing.
    EXPECT_FALSE(tags(b)->isDefaultValue());
    EXPECT_EQ(s(b)->getValue(), 0.5f);
    EXPECT_EQ(s(c)->getValue(), 0.5f);  // an instance's field gives no value to a link
    // A Pair is a plain node, so its count of 6 does pass through the link and replaces k's
    // default of 4. Compare s above, which stays at 0.5 although A's s is 2.
    EXPECT_EQ(static_cast<SnSFInt32*>(c->getField("k"))->getValue(), 6);
    for (SnProtoInstance* n : {a, b, c})
        for (int i = 0; i < n->getNumFields(); ++i)
            EXPECT_EQ(n->getField(i)->getOwner(), n) << i;

    // In a body: linked by IS alone, the field holds the default as it did before the link.
    auto* out = static_cast<SnProto*>(w.scene->getProtos().get1(1));
    // This is the In inside Out's body, as read and before any expansion.
    SnNode* inner = out->getBody().get1(0);
    ASSERT_TRUE(inner && inner->IsA(SnProtoInstance::info));
    EXPECT_EQ(at(inner)->getValue(), Point3<float>(1, 2, 3));
    // The value is still the declared 1 2 3, but the IS link alone makes the field stop reporting
    // itself as a default. The field s, neither named nor linked, still does so.
    EXPECT_FALSE(at(inner)->isDefaultValue());
    EXPECT_STREQ(name(inner)->getValue().getString(), "given");
    EXPECT_TRUE(s(inner)->isDefaultValue());
    EXPECT_EQ(s(inner)->getValue(), 0.5f);
    // Its expansion takes the outer value through the link.
    SnProtoInstance* d = expanded(w.def("D"));
    ASSERT_EQ(d->getNodes().getNum(), 1);
    auto* copied = static_cast<SnProtoInstance*>(d->getNodes().get1(0));
    // D gives no value for where, so Out's own default of 7 8 9 comes through the link in place of
    // In's 1 2 3.
    EXPECT_EQ(at(copied)->getValue(), Point3<float>(7, 8, 9));
    EXPECT_STREQ(name(copied)->getValue().getString(), "given");
    EXPECT_EQ(s(copied)->getValue(), 0.5f);
}

TEST(SnProtoRead, AFieldNamedTwiceKeepsTheValueReadWhereverItsLinkStands)
{
    // A value and a "=" link to a field that gives none, in either order: the value stays, as
    // it did when the defaults were copied before the read; links alone leave the default.
    RWorld w("PROTO In [ field SFFloat s 0.5 ] { Pair { } }\n"
             "DEF P Pair { }\n"
             "DEF A In { s = P.none s 2 }\nDEF B In { s 2 s = P.none }\n"
             "DEF C In { s = P.none s = P.other }\nDEF D In { s 2 s = P.none s = P.other }\n"
             "DEF E In { s 0 s = P.none }\n");
    // P has neither a field none nor a field other, so those links bring no value. A and B end at
    // 2 in either order, and C has only links and keeps 0.5. E shows that a 0 read from the text
    // counts as a value and does not fall back to 0.5.
    const struct {
        const char* name;
        float s;
    } cases[] = {{"A", 2}, {"B", 2}, {"C", 0.5f}, {"D", 2}, {"E", 0}};
    for (const auto& c : cases) {
        SnNode* n = w.def(c.name);
        ASSERT_NE(n, nullptr) << c.name;
        EXPECT_EQ(static_cast<SnSFFloat*>(n->getField("s"))->getValue(), c.s) << c.name;
    }
}

TEST(SnProtoRead, EveryKindOfDefaultIsTakenAlikeUnnamedNamedOrLinked)
{
    // Plain values, defaults a new field already holds (empty, NULL), and the rest; each one
    // left unnamed, given a value, given twice, and linked alone by IS inside another body.
    RWorld w("PROTO T [ field SFBool b TRUE field SFInt32 i 3 field SFRotation r 0 1 0 1\n"
             "  field SFColor c 0.5 0.5 0.5 field SFTime tm 2 field SFString s \"\"\n"
             "  field MFString ms [ ] field SFNode n NULL field MFNode mn [ ]\n"
             "  field SFString t \"dflt\" field MFFloat mf [ 0.5 ] ] { Pair { count IS i } }\n"
             "PROTO O [ field SFBool ob FALSE field SFInt32 oi 7 field SFString os \"o\"\n"
             "  field MFString oms [ \"p\" ] field SFString ot \"q\" ]\n"
             "  { T { b IS ob i IS oi s IS os ms IS oms t IS ot } }\n"
             "DEF U T { }\n"
             "DEF N T { b FALSE i 9 r 1 0 0 2 c 1 0 0 tm 4 s \"x\" ms [ \"y\" ] n Pair { }\n"
             "  mn [ Pair { } ] t \"z\" mf [ ] }\n"
             "DEF W T { i 4 i 5 s \"a\" s \"b\" ms [ \"c\" ] ms [ \"d\" \"e\" ] }\n"
             "DEF L O { }\n");
    ASSERT_TRUE(w.ok) << w.reporter.all();
    EXPECT_TRUE(w.reporter.errors.empty()) << w.reporter.all();
    // Gives a field's value as text, so that one table can cover all the types. A missing node or
    // field becomes "(none)" and a failed get becomes "?"; neither is an expected value below, so
    // both show up as a mismatch and not as a crash.
    auto text = [](SnNode* node, const char* field) {
        GString value;
        SnField* f = node ? node->getField(field) : nullptr;
        if (f && !f->get(value))
            return std::string("?");
        return f ? std::string(value.getString()) : std::string("(none)");
    };
    auto* o = static_cast<SnProto*>(w.scene->getProtos().get1(1));
    SnNode* inner = o->getBody().get1(0);  // the T in O's body, linked alone
    SnProtoInstance* l = expanded(w.def("L"));
    ASSERT_EQ(l->getNodes().getNum(), 1);
    SnNode* copy = l->getNodes().get1(0);  // the expansion's T, given O's defaults
    // The columns are U, N, W, the T in O's body and the T in L's expansion. Row i reads 3 by
    // default, 9 as given by N, 5 as the later of W's two values, 3 while linked inside the body,
    // and 7 once O's default comes through the link. Where W or O does not mention a field, the
    // column repeats T's default.
    const struct {
        const char* field;
        const char *unnamed, *named, *twice, *linked, *expanded;
    } cases[] = {
        {"b", "TRUE", "FALSE", "TRUE", "TRUE", "FALSE"},
        {"i", "3", "9", "5", "3", "7"},
        {"r", "0 1 0 1", "1 0 0 2", "0 1 0 1", "0 1 0 1", "0 1 0 1"},
        {"c", "0.5 0.5 0.5", "1 0 0", "0.5 0.5 0.5", "0.5 0.5 0.5", "0.5 0.5 0.5"},
        {"tm", "2", "4", "2", "2", "2"},
        {"s", "", "x", "b", "", "o"},
        {"ms", "[]", "y", "[d, e]", "[]", "p"},
        {"t", "dflt", "z", "dflt", "dflt", "q"},
        {"mf", "0.5", "[]", "0.5", "0.5", "0.5"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text(w.def("U"), c.field), c.unnamed) << c.field;
        EXPECT_EQ(text(w.def("N"), c.field), c.named) << c.field;
        EXPECT_EQ(text(w.def("W"), c.field), c.twice) << c.field;
        EXPECT_EQ(text(inner, c.field), c.linked) << c.field;
        EXPECT_EQ(text(copy, c.field), c.expanded) << c.field;
        // This holds for the empty s and ms as well: unnamed fields report a default whatever the
        // value is. N names every field in the table, so none of its fields may do so.
        EXPECT_TRUE(w.def("U")->getField(c.field)->isDefaultValue()) << c.field;
        EXPECT_FALSE(w.def("N")->getField(c.field)->isDefaultValue()) << c.field;
    }
    // Named or not, node fields hold what was read, and every field is its instance's own.
    for (const char* name : {"U", "N", "W"}) {
        SnNode* node = w.def(name);
        // Only N gives a Pair for n and one for mn; U and W must keep the NULL and the empty list
        // of the declaration.
        EXPECT_EQ(static_cast<SnSFNode*>(node->getField("n"))->getValue() != nullptr,
                  name[0] == 'N')
            << name;
        EXPECT_EQ(static_cast<SnMFNode*>(node->getField("mn"))->getNum(), name[0] == 'N' ? 1 : 0)
            << name;
        for (int i = 0; i < static_cast<SnProtoInstance*>(node)->getNumFields(); ++i) {
            EXPECT_EQ(node->getField(i)->getOwner(), node) << name << i;
            // U is the one the others are compared with, so it is left out of a comparison with
            // itself.
            if (node != w.def("U")) {
                EXPECT_NE(node->getField(i), w.def("U")->getField(i)) << name << i;
            }
        }
    }
    // A value given to one instance reaches neither the others nor an instance made later.
    static_cast<SnSFInt32*>(w.def("U")->getField("i"))->setValue(11);
    static_cast<SnSFColor*>(w.def("N")->getField("c"))->setValue(Point3<float>(0, 0, 1));
    // W still has its own 5 and the declared colour after U's i was set to 11 and N's c to 0 0 1.
    EXPECT_EQ(text(w.def("W"), "i"), "5");
    EXPECT_EQ(text(w.def("W"), "c"), "0.5 0.5 0.5");
    auto* t = static_cast<SnProto*>(w.scene->getProtos().get1(0));
    // Made after U and N were changed, this instance shows that setting an instance's field does
    // not write back into the declaration. The Ref holds the node until the test ends.
    Ref<SnNode> later = t->createInstance(nullptr);
    ASSERT_TRUE(later);
    EXPECT_EQ(text(later, "i"), "3");
    EXPECT_EQ(text(later, "c"), "0.5 0.5 0.5");
    EXPECT_TRUE(later->getField("c")->isDefaultValue());
}

TEST(SnProtoRead, AnInterfaceListGrownAfterItsFieldsWereMadeTogetherKeepsThem)
{
    RWorld w("PROTO T [ field SFInt32 i 3 field SFString s \"dflt\" field MFNode mn [ Pair { } ] ]"
             " { Pair { count IS i } }\nDEF A T { }\n");
    ASSERT_TRUE(w.ok) << w.reporter.all();
    auto* proto = static_cast<SnProto*>(w.scene->getProtos().get1(0));
    ASSERT_NE(proto->getFieldData(), nullptr);
    SnFieldList list;
    // The length must be 3 after both rounds, not 6 after the second: making the fields again
    // replaces the earlier ones.
    for (int round = 0; round < 2; ++round) {  // made again over fields made together
        list.makeFields(*proto->getFieldData(), nullptr);
        ASSERT_EQ(list.getLength(), 3);
    }
    // The list moves out of the shared block; the fields in it stay where they are.
    SnField* made = list.get(1);
    // A null entry is accepted and takes a place of its own, index 3, which brings the length to 5
    // together with the string field after it.
    list.append(nullptr);
    list.append(new SnSFString);
    ASSERT_EQ(list.getLength(), 5);
    // The pointer was taken before the list grew. It must still be the field at index 1, since
    // anything that kept a field's address would otherwise be left with a stale one.
    EXPECT_EQ(list.get(1), made);
    EXPECT_STREQ(static_cast<SnSFString*>(list.get(1))->getValue().getString(), "dflt");
    EXPECT_EQ(static_cast<SnSFInt32*>(list.get(0))->getValue(), 3);
    EXPECT_EQ(static_cast<SnMFNode*>(list.get(2))->getNum(), 1);
    EXPECT_EQ(list.get(3), nullptr);
    // The list now mixes three fields made together, a null and one allocated on its own with new,
    // and a single call has to clear them all.
    list.DeleteFields();
    EXPECT_EQ(list.getLength(), 0);
    // An emptied list can be filled again. The extra field appended next leaves the destructor
    // with the same mixture of fields to free.
    list.makeFields(*proto->getFieldData(), nullptr);  // freed by the destructor (under ASan)
    list.append(new SnSFString);
}
