// Reading nodes, fields and statements in the classic encoding.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "ReadTestNodes.h"
#include "render/GTraversal.h"
#include "scenegraph/SnImportExport.h"
#include "scenegraph/SnIsFieldConnection.h"
#include "scenegraph/SnMetadata.h"
#include "scenegraph/SnNameSpace.h"
#include "scenegraph/SnProtoInstance.h"
#include "scenegraph/SnRouteConnection.h"

namespace {

// Walks the linked list of connections on the named field and counts only those of the route type,
// since a field's list can hold other kinds of connection too. The field must exist on the node,
// because the result of getField is used unchecked.
int countRoutesFrom(SnNode* node, const char* field)
{
    int n = 0;
    for (SnConnectionBase* c = node->getField(field)->getConnections(); c; c = c->next)
        n += c->IsA(SnRouteToConnection::info) ? 1 : 0;
    return n;
}

}  // namespace

// USE must give the very node that DEF made, not a copy, so both elements of the list are compared
// with the node found by name.
TEST(SnNodeRead, DefAndUseShareOneNode)
{
    RWorld w("DEF G Group { children [ DEF T Transform {} USE T ] }");
    ASSERT_TRUE(w.ok) << w.reporter.all();
    auto* g = static_cast<RGroup*>(w.top(0));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->getName(), GName("G"));
    ASSERT_EQ(g->children.getNum(), 2);
    SnNode* t = w.def("T");
    EXPECT_EQ(g->children.get1(0), t);
    EXPECT_EQ(g->children.get1(1), t);
    w.scene->getNameSpace()->flushParsedNodes();  // as at the end of a file
    // The flush comes first because the name space's list of parsed nodes holds references too.
    // What is left for T is one per element of children, so 2, and for G the one of the top list.
    EXPECT_EQ(t->getRefCount(), 2);
    EXPECT_EQ(g->getRefCount(), 1);
    EXPECT_TRUE(w.reporter.errors.empty()) << w.reporter.all();
}

TEST(SnNodeRead, NodeFieldsEnterTheirOwner)
{
    RWorld w("DEF P Pair { left DEF T Transform { translation 1 2 3 } right USE T }");
    ASSERT_TRUE(w.ok) << w.reporter.all();
    auto* p = static_cast<RPair*>(w.def("P"));
    SnNode* t = w.def("T");
    ASSERT_TRUE(p && t);
    EXPECT_EQ(p->left.getValue(), t);
    EXPECT_EQ(p->right.getValue(), t);
    // Owners are counted per field, not per node: P holds T in both left and right, which makes
    // two.
    EXPECT_EQ(t->getNumOwners(), 2);
    EXPECT_EQ(t->getOwner(0), p);
    EXPECT_FALSE(p->left.isDefaultValue());
    EXPECT_TRUE(p->flag.isDefaultValue());
}

TEST(SnNodeRead, ValuesAndKeywordLikeWords)
{
    RWorld w("Pair { flag FALSE count 0x10 text \"a } b\" fraction 3 }\nPair { flag TRUE }");
    ASSERT_TRUE(w.ok) << w.reporter.all();
    auto* p = static_cast<RPair*>(w.top(0));
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->flag.getValue());
    // FALSE is also what flag holds when a body leaves it out, so the value alone cannot show that
    // it was read. A value given in the text no longer counts as the default, even if it is equal
    // to it.
    EXPECT_FALSE(p->flag.isDefaultValue());
    EXPECT_EQ(p->count.getValue(), 16);
    // The brace inside the string must not end the body of the Pair, or fraction would be lost.
    EXPECT_STREQ(p->text.getValue().getString(), "a } b");
    EXPECT_EQ(p->fraction.getValue(), 3);
    EXPECT_TRUE(static_cast<RPair*>(w.top(1))->flag.getValue());
    EXPECT_TRUE(w.reporter.errors.empty()) << w.reporter.all();
}

// A body's field names are looked up from the field named last on: every order, a name given
// twice and a name the node lacks must read as they would from the first field.
TEST(SnNodeRead, FieldsAreFoundInEveryOrder)
{
    // The last three columns are what the Pair holds after reading. A field that the body leaves
    // out shows its default, which is false, 0 or the empty string, as the case with an empty body
    // shows for all three.
    const struct {
        const char* body;
        bool flag;
        int count;
        const char* text;
    } cases[] = {
        {"flag FALSE count 2 text \"t\"", false, 2, "t"},  // as declared
        {"text \"t\" count 2 flag FALSE", false, 2, "t"},  // backwards
        {"count 2 text \"t\" flag FALSE", false, 2, "t"},  // past the last, then from the first
        {"count 2 flag FALSE count 5", false, 5, ""},      // named twice: the later value holds
        {"text \"t\" text \"u\" left NULL", false, 0, "u"}, {"", false, 0, ""},
    };
    for (const auto& c : cases) {
        RWorld w((std::string("Pair { ") + c.body + " }").c_str());
        ASSERT_TRUE(w.ok) << c.body << w.reporter.all();
        auto* p = static_cast<RPair*>(w.top(0));
        ASSERT_NE(p, nullptr) << c.body;
        EXPECT_EQ(p->flag.getValue(), c.flag) << c.body;
        EXPECT_EQ(p->count.getValue(), c.count) << c.body;
        EXPECT_STREQ(p->text.getValue().getString(), c.text) << c.body;
        EXPECT_TRUE(w.reporter.errors.empty()) << c.body << w.reporter.all();
    }
    // A name the node lacks, met once the search begins past the first field, is still refused.
    RWorld bad("Pair { count 2 text \"t\" bogus 1 }");
    // By the time bogus is met the search starts after text, so it has to go round through the
    // fields before that point as well, and then stop instead of circling.
    EXPECT_TRUE(bad.reporter.has("Unknown field \"bogus\" for a RPair node")) << bad.reporter.all();
}

// Each case puts something different right after a node. A reader that looks ahead for the next
// node must leave a statement, comma or closing bracket where the list or the enclosing body can
// still take it.
TEST(SnNodeRead, StatementsBetweenAndAfterTheNodesOfAList)
{
    // Whatever follows a node of a list (its end, a comma, a comment, a statement, the next
    // node, the end of input), the list keeps its nodes and the routes between them are made.
    const struct {
        const char* text;
        int top;       // nodes at the top level
        int children;  // nodes in the first Group's children
        int routes;    // routes from A's count_out
    } cases[] = {
        {"DEF A Pair {} DEF B Pair {} ROUTE A.count_out TO B.count", 2, -1, 1},
        {"DEF A Pair {}\nROUTE A.count_out TO A.count\n# end", 1, -1, 1},
        {"Group { children [ DEF A Pair {} ] }", 1, 1, 0},
        {"Group { children [ DEF A Pair {}, Pair {} ] }", 1, 2, 0},
        {"Group { children [ DEF A Pair {} # c\n] }", 1, 1, 0},
        {"Group { children [ DEF A Pair {} ROUTE A.count_out TO A.count ] }", 1, 1, 1},
        {"Group { children [ DEF A Pair {}\nROUTE A.count_out TO A.count, Pair {} ] }", 1, 2, 1},
        {"Group { children DEF A Pair {} ROUTE A.count_out TO A.count }", 1, 1, 1},
        {"Group { children [ DEF A Pair {} Pair {} ] } ROUTE A.count_out TO A.count", 1, 2, 1},
        {"DEF A Pair {} Pair {}", 2, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        RWorld w(c.text);
        ASSERT_TRUE(w.ok) << w.reporter.all();
        EXPECT_TRUE(w.reporter.errors.empty()) << w.reporter.all();
        EXPECT_EQ(w.root.getNum(), c.top);
        // A value of -1 marks the cases whose first top node is a Pair. The cast to RGroup would
        // be wrong there, so the list of children is left alone.
        if (c.children >= 0) {
            auto* group = static_cast<RGroup*>(w.top(0));
            ASSERT_NE(group, nullptr);
            EXPECT_EQ(group->children.getNum(), c.children);
        }
        ASSERT_NE(w.def("A"), nullptr);
        // Routes are counted at their source only, so a route from A to itself counts once and not
        // twice.
        EXPECT_EQ(countRoutesFrom(w.def("A"), "count_out"), c.routes);
    }
}

TEST(SnNodeRead, WordsStartingLikeISAfterAFieldAreValues)
{
    // A value that starts with the letters IS starts with is read as the value, and IS itself
    // links the field, wherever the words stand.
    const char* protos =
        "PROTO Frame [ field SFBool f FALSE ] { Pair { flag IS f } }\n"
        "PROTO ISland [ field SFInt32 n 0 ] { Pair { count IS n } }\n"
        "PROTO Item [ field SFBool f TRUE field SFInt32 n 0 ] {\n"
        "  Pair { flag IS f count IS n left ISland { n IS n } right Frame { f IS f } } }\n";
    // The spaces, line breaks and tabs between a field and its value vary on purpose, since the
    // test for the word IS has to work after each of them.
    const struct {
        const char* body;
        const char* left;  // the type of the node in left, or "" for none
        int flag;          // -1: the default
    } cases[] = {
        {"Pair { flag FALSE }", "", 0},
        {"Pair { flag\nFALSE left Frame { } }", "Frame", 0},
        {"Pair { left Frame { f TRUE } flag TRUE }", "Frame", 1},
        {"Pair { left ISland { n 3 } }", "ISland", -1},
        {"Pair { left Item { } flag FALSE }", "Item", 0},
        {"Pair { left\tItem { f FALSE n 2 } right Item { } }", "Item", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const std::string text = std::string(protos) + c.body;
        RWorld w(text.c_str());
        ASSERT_TRUE(w.ok) << w.reporter.all();
        auto* p = static_cast<RPair*>(w.top(0));
        ASSERT_NE(p, nullptr);
        SnNode* left = p->left.getValue();
        if (*c.left) {
            ASSERT_NE(left, nullptr);
            EXPECT_STREQ(left->GetType(), c.left);
            EXPECT_TRUE(w.reporter.errors.empty()) << w.reporter.all();
        } else {
            EXPECT_EQ(left, nullptr);
        }
        // With -1 the body gives no flag, and nothing is checked. Otherwise 0 and 1 stand for
        // FALSE and TRUE.
        if (c.flag >= 0) {
            EXPECT_EQ(p->flag.getValue(), c.flag != 0);
        }
    }
    // An instance whose body links through IS takes the values given.
    RWorld w((std::string(protos) + "Item { f FALSE n 4 }").c_str());
    ASSERT_TRUE(w.ok) << w.reporter.all();
    EXPECT_TRUE(w.reporter.errors.empty()) << w.reporter.all();
    auto* item = static_cast<SnProtoInstance*>(w.top(0));
    GTraversal t;
    t.Do(item);
    auto* body = static_cast<RPair*>(item->getNodes().get1(0));
    ASSERT_NE(body, nullptr);
    EXPECT_FALSE(body->flag.getValue());
    EXPECT_EQ(body->count.getValue(), 4);
}

// Each broken text reports its message on the given line of "world.wrl".
TEST(SnNodeRead, MessagesCarryFileAndLine)
{
    const struct {
        const char* text;
        const char* message;
        int line;
    } cases[] = {
        {"Group {}\nDEF X {\n}", "Invalid definition of X", 2},
        {"Group {\n children []\n 5 }", "(Group) Expected '}'; got '5', ignoring extra data", 3},
        {"Group {\n bogus 1 }", "Unknown field \"bogus\" for a RGroup node", 2},
        {"\n\nGroup", "(Group) Expected '{'; got EOF", 3},
        {"Group [ ]", "(Group) Expected '{'; got '[', non standard field ?", 1},
        {"Group { children [\n USE Nope ] }", "Unknown node reference \"Nope\"", 2},
        {"DEF", "Premature end of file or bad character after DEF", 1},
        {"DEF {}", "No valid name given after DEF", 1},
        {"\nFrob { a { b } }", "Unknown node class 'Frob'", 2},
        {"Pair {\n flag IS f }", "flag IS f only allowed in PROTO definition", 2},
        {"Pair { set_count 3 }", "RPair::Can not read event field set_count outside PROTO", 1},
        {"Pair { count \"x\" }", "Couldn't read value for field \"count\"", 1},
        {"Pair { left = Nope.x }", "Unknown node reference \"Nope\"", 1},
        {"DEF A Pair {} Pair { count = A x }",
         "Couldn't read = field target connection for field \"count\"", 1},
        {"DEF A Pair {}\nROUTE A count_out TO A.count",
         "Couldn't read ROUTE source event, '.' expected", 2},
        {"DEF A Pair {}\nROUTE A. 5 TO A.count",
         "Couldn't read ROUTE source event, event name expected", 2},
        {"DEF A Pair {}\nROUTE A.count_out A.count", "Error reading ROUTE, \"TO\" expected.", 2},
        {"DEF A Pair {}\nROUTE A.count_out TO A count",
         "Couldn't read ROUTE target event, '.' expected", 2},
        {"EXPORT A AS B", "EXPORT: node A is not defined", 1},
        {"IMPORT I.E AS", "Couldn't read IMPORT inlineNodeNameId.exportedNodeNameId AS nodeNameId",
         1},
        {"IMPORT I E AS L", "Couldn't read IMPORT inlineNodeNameId, '.' expected", 1},
        {"META \"k\"", "Couldn't read META metakey metavalue,string expected", 1},
        {"Group { children [ Group { children [ 5 ] } ] }", "Expected a node, USE or NULL; got '5'",
         1},
    };
    for (const auto& c : cases) {
        RWorld w(c.text);
        char line[32];
        std::snprintf(line, sizeof line, "line %3d in world.wrl", c.line);
        bool found = false;
        // Message and line must stand in the same error. One broken text can give several reports,
        // and a match spread over two of them would prove nothing; further errors beside the right
        // one are allowed.
        for (const std::string& e : w.reporter.errors)
            found = found ||
                (e.find(c.message) != std::string::npos && e.find(line) != std::string::npos);
        EXPECT_TRUE(found) << c.text << "\n-- got:\n" << w.reporter.all();
    }
}

// The skipped data holds a closing brace in a string and a balanced pair of braces. Neither may be
// taken for the end of G, or the rest would spill into the top level and the count of two nodes
// would not hold.
TEST(SnNodeRead, ExtraDataKeepsTheNode)
{
    RWorld w("DEF G Group { children [] 5 \"}\" { } } Group {}");
    EXPECT_TRUE(w.ok) << w.reporter.all();
    EXPECT_TRUE(w.reporter.has("ignoring extra data"));
    ASSERT_EQ(w.root.getNum(), 2);
    EXPECT_EQ(w.top(0), w.def("G"));
}

TEST(SnNodeRead, UnknownNodeIsSkippedAndReadingGoesOn)
{
    // The unknown body nests braces and brackets and has a brace in a string, so skipping it takes
    // real matching of brackets. T directly behind it shows that the skip ended at the right
    // place.
    RWorld w("Group { children [ DEF U Frob { a { b \"}\" } c [ 1 ] } DEF T Transform {} ] }\n"
             "DEF After Group {}");
    EXPECT_TRUE(w.ok) << w.reporter.all();
    EXPECT_TRUE(w.reporter.has("Unknown node class 'Frob'"));
    EXPECT_EQ(w.def("U"), nullptr);
    EXPECT_NE(w.def("T"), nullptr);
    ASSERT_NE(w.def("After"), nullptr);
    auto* g = static_cast<RGroup*>(w.top(0));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->children.find(w.def("T")), 1);  // the left-out node stays an empty element
}

TEST(SnNodeRead, FailedNodeDropsItsNameAndRoutes)
{
    // B fails on its bogus field after routes to and from it were made inside its body.
    RWorld w("DEF A Pair {}\n"
             "DEF B Pair { ROUTE B.count_out TO A.count ROUTE A.count_out TO B.count bogus 1 }\n"
             "DEF C Pair {}");
    EXPECT_TRUE(w.reporter.has("Unknown field \"bogus\" for a RPair node"));
    EXPECT_EQ(w.def("B"), nullptr);
    SnNode* a = w.def("A");
    ASSERT_NE(a, nullptr);
    // This is the route from A to B. A outlives B, so a connection left on its field would lead to
    // a node that is gone.
    EXPECT_EQ(countRoutesFrom(a, "count_out"), 0);
    EXPECT_EQ(a->getConnections(), nullptr);  // no back link of a route into A is left
    EXPECT_NE(w.def("C"), nullptr);
}

TEST(SnNodeRead, FlushDropsTheNamesOfNodesInsideAFailedNode)
{
    // I is held by the list alone once its failed holder is gone, J by the list and I: the
    // flush frees both, and neither name is left to reach a deleted node.
    RWorld w("DEF K Pair {}\n"
             "Pair { left DEF I Pair { left DEF J Pair { right DEF L Pair {} } } bogus 1 }\n"
             "DEF M Pair { left USE K }");
    EXPECT_TRUE(w.reporter.has("Unknown field \"bogus\" for a RPair node"));
    // J is still found here although the Pair around it failed, because the list of parsed nodes
    // keeps it alive. This shows that it is the flush below that removes the name.
    ASSERT_NE(w.def("J"), nullptr);
    w.scene->getNameSpace()->flushParsedNodes();
    for (const char* gone : {"I", "J", "L"})
        EXPECT_EQ(w.def(gone), nullptr) << gone;
    for (const char* kept : {"K", "M"})
        EXPECT_NE(w.def(kept), nullptr) << kept;
    EXPECT_EQ(w.def("K")->getRefCount(), 2);  // the top list and M
}

// The second ROUTE repeats the first word for word. It is only warned about: the read as a whole
// still succeeds and the first route stays as the single connection.
TEST(SnNodeRead, DuplicateRouteIsRefusedWithItsCode)
{
    RWorld w("DEF A Pair {} DEF B Pair {}\n"
             "ROUTE A.count_out TO B.set_count\n"
             "ROUTE A.count_out TO B.set_count\n"
             "DEF C Pair {}");
    EXPECT_TRUE(w.ok) << w.reporter.all();
    EXPECT_TRUE(w.reporter.has("Warning could not add ROUTE, duplicate route ?"));
    EXPECT_TRUE(w.reporter.has("line   3"));
    EXPECT_EQ(w.parser.lastErrorCode, 12);
    EXPECT_EQ(countRoutesFrom(w.def("A"), "count_out"), 1);
    EXPECT_NE(w.def("C"), nullptr);  // reading went on
}

// The target is named by its field, count, without the set_ prefix. Setting the source passes the
// value on within the call, so B can be read straight afterwards.
TEST(SnNodeRead, RouteCarriesEvents)
{
    RWorld w("DEF A Pair {} DEF B Pair {} ROUTE A.count_out TO B.count");
    ASSERT_TRUE(w.ok) << w.reporter.all();
    auto* a = static_cast<RPair*>(w.def("A"));
    auto* b = static_cast<RPair*>(w.def("B"));
    a->countOut.setValue(7);
    EXPECT_EQ(b->count.getValue(), 7);
}

// The link acts twice: B takes the 4 that A holds at the time of reading, and later changes of A
// reach it as well. It joins two plain count fields, so no event name is needed on either side.
TEST(SnNodeRead, EqualsLinkFollowsTheSource)
{
    RWorld w("DEF A Pair { count 4 } DEF B Pair { count = A.count }");
    ASSERT_TRUE(w.ok) << w.reporter.all();
    auto* a = static_cast<RPair*>(w.def("A"));
    auto* b = static_cast<RPair*>(w.def("B"));
    EXPECT_EQ(b->count.getValue(), 4);
    a->count.setValue(9);
    EXPECT_EQ(b->count.getValue(), 9);
}

TEST(SnNodeRead, ProfileComponentsAndMeta)
{
    RWorld w("META \"author\" \"me\"\nGroup {}");
    EXPECT_TRUE(w.ok) << w.reporter.all();
    SnTextParser p;
    p.setString("PROFILE Immersive COMPONENT NURBS:1 COMPONENT Layering:1 Group {}", false);
    p.scene = w.scene;
    GName word;
    // readProfile starts behind the word PROFILE, so the caller has to take that word off the text
    // first.
    ASSERT_TRUE(p.read(word, true));
    ASSERT_TRUE(SnNode::readProfile(&p));
    EXPECT_STREQ(w.scene->profile.getValue().getString(), "Immersive");
    ASSERT_EQ(w.scene->components.getNum(), 2);
    EXPECT_STREQ(w.scene->components[0].getString(), "NURBS:1");
    EXPECT_STREQ(w.scene->components[1].getString(), "Layering:1");
    ASSERT_TRUE(p.read(word, true));  // the next word was left for the caller
    EXPECT_EQ(word, GName("Group"));
    // The META statement was read by the parser of w, whereas the profile came through p. Both
    // write into the same scene, where the META value is one string in a metadata set.
    auto* set = dynamic_cast<SnMetadataSet*>(w.scene->metadata.getValue());
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->value.getNum(), 1);
    auto* meta = dynamic_cast<SnMetadataString*>(set->value.get1(0));
    ASSERT_NE(meta, nullptr);
    EXPECT_STREQ(meta->value[0].getString(), "me");

    SnTextParser header;
    RReporter reporter;
    header.reporter = &reporter;
    // A header has to begin with PROFILE. Here a node comes first, so the header is refused with a
    // message.
    header.setString("Group {}", false);
    EXPECT_FALSE(SnNode::readX3DHeader(&header));
    EXPECT_TRUE(reporter.has("PROFILE expected"));
}

// IMPORT holds the Inline node and binds the local name to the record, so USE of it gives the
// record.
TEST(SnNodeRead, ImportIsRecordedAndItsLocalNameDefined)
{
    RWorld w("DEF I Group {} IMPORT I.x AS y\nGroup { children USE y }");
    ASSERT_TRUE(w.ok) << w.reporter.all();
    EXPECT_TRUE(w.reporter.errors.empty()) << w.reporter.all();
    ASSERT_EQ(w.scene->getImports().getNum(), 1);
    EXPECT_EQ(w.scene->getExports().getNum(), 0);
    ASSERT_TRUE(w.scene->getImports().get1(0)->IsA(SnImport::info));
    auto* import = static_cast<SnImport*>(w.scene->getImports().get1(0));
    EXPECT_EQ(import->inlineName, GName("I"));
    EXPECT_EQ(import->exportedName, GName("x"));
    EXPECT_EQ(import->localName, GName("y"));
    SnNode* inlineNode = w.def("I");
    EXPECT_EQ(import->getInline(), inlineNode);
    EXPECT_EQ(w.def("y"), import);
    EXPECT_EQ(static_cast<RGroup*>(w.top(1))->children.get1(0), import);
    // The parsed nodes are flushed before counting, as their list would otherwise add a reference
    // of its own to the node.
    w.scene->getNameSpace()->flushParsedNodes();
    EXPECT_EQ(inlineNode->getRefCount(), 2);  // the top list and the import
}

TEST(SnNodeRead, ExportIsRecordedWithItsNode)
{
    RWorld w("DEF N Group {} EXPORT N AS M EXPORT N AS M");
    ASSERT_TRUE(w.ok) << w.reporter.all();
    EXPECT_TRUE(w.reporter.errors.empty()) << w.reporter.all();
    EXPECT_EQ(w.scene->getImports().getNum(), 0);
    ASSERT_EQ(w.scene->getExports().getNum(), 2);  // repeats are kept
    for (int i = 0; i < 2; i++) {
        ASSERT_TRUE(w.scene->getExports().get1(i)->IsA(SnExport::info));
        auto* exported = static_cast<SnExport*>(w.scene->getExports().get1(i));
        EXPECT_EQ(exported->localName, GName("N"));
        EXPECT_EQ(exported->exportedName, GName("M"));
        EXPECT_EQ(exported->node.getValue(), w.def("N"));
    }
    // Unlike the local name of an IMPORT, the name after AS in an EXPORT is not defined in this
    // scene, so USE M would not find the node.
    EXPECT_EQ(w.def("M"), nullptr);
}

// A name that is not defined is reported on its line, the statement is recorded without a node,
// and reading goes on.
TEST(SnNodeRead, ImportAndExportOfUndefinedNamesAreReportedAndRecordedEmpty)
{
    // The messages end with a line break so that the comparison covers their very end, with
    // nothing allowed to follow the words "not defined".
    const struct {
        const char* text;
        const char* message;
        int line;
        int imports, exports;
    } cases[] = {
        {"IMPORT I.x AS y", "IMPORT: node I is not defined\n", 1, 1, 0},
        {"Group {}\nEXPORT N AS M", "EXPORT: node N is not defined\n", 2, 0, 1},
        {"DEF N Group {}\n\nIMPORT x.N AS y", "IMPORT: node x is not defined\n", 3, 1, 0},
    };
    for (const auto& c : cases) {
        // After is put on the same line as the statement, so the expected line numbers stay as the
        // table gives them.
        RWorld w((std::string(c.text) + " DEF After Group {}").c_str());
        EXPECT_TRUE(w.ok) << c.text << "\n" << w.reporter.all();
        EXPECT_NE(w.def("After"), nullptr) << c.text;
        char line[32];
        std::snprintf(line, sizeof line, "line %3d in world.wrl", c.line);
        bool found = false;
        for (const std::string& e : w.reporter.errors)
            found = found ||
                (e.find(c.message) != std::string::npos && e.find(line) != std::string::npos);
        EXPECT_TRUE(found) << c.text << "\n-- got:\n" << w.reporter.all();
        ASSERT_EQ(w.scene->getImports().getNum(), c.imports) << c.text;
        ASSERT_EQ(w.scene->getExports().getNum(), c.exports) << c.text;
        if (c.imports) {
            SnImport* import = static_cast<SnImport*>(w.scene->getImports().get1(0));
            EXPECT_EQ(import->getInline(), nullptr) << c.text;
            // The local name is bound even when the inline node is missing. A later USE of y thus
            // gets the empty record and not a second error.
            EXPECT_EQ(w.def("y"), import) << c.text;
        }
        if (c.exports) {
            EXPECT_EQ(static_cast<SnExport*>(w.scene->getExports().get1(0))->node.getValue(),
                      nullptr)
                << c.text;
        }
    }
}

// Nothing holds a reference to either node, so both counts are 0. The route still reads as correct
// text, but it must neither connect the fields nor take a reference that would change those
// counts.
TEST(SnNodeRead, RouteBetweenUnheldNodesAddsNothing)
{
    SnNode* a = new RPair;
    SnNode* b = new RPair;
    RParser p;
    SnNameSpace ns;
    ns.AddRef();
    p.pushNameSpace(&ns);
    ns.addNode(GName("A"), a, false);
    ns.addNode(GName("B"), b, false);
    // The text begins after the word ROUTE, as readRoute expects it to have been read already.
    p.setString("A.count_out TO B.count", false);
    EXPECT_TRUE(SnNode::readRoute(&p));
    EXPECT_EQ(a->getField("count_out")->getConnections(), nullptr);
    EXPECT_EQ(a->getRefCount(), 0);
    // The name space leaves the parser and drops its names before the nodes are deleted, so it
    // never points at a deleted node. The nodes are deleted by hand because their counts never
    // rose above 0.
    p.popNameSpace();
    ns.deleteAll();
    delete a;
    delete b;
}

TEST(SnNodeRead, ScriptBodyMixesFieldsAndDeclarations)
{
    RWorld w("DEF S Script { url \"s.js\" field SFInt32 n 5 eventIn SFTime go\n"
             " exposedField MFNode kids [ Group {} ] }");
    ASSERT_TRUE(w.ok) << w.reporter.all();
    SnNode* s = w.def("S");
    ASSERT_NE(s, nullptr);
    SnFieldData* fd = s->getFieldData();
    // A lower bound is used because the table also holds the fields that a Script has by itself,
    // next to the declared n, go and kids.
    ASSERT_GE(fd->getNumFields(), 5);
    const int n = fd->getFieldIndex("n");
    ASSERT_GE(n, 0);
    EXPECT_EQ(fd->getEntry(n)->kind, SnFieldKindField);
    ASSERT_NE(fd->getEntry(n)->defaultValue, nullptr);
    GString text;
    // The default is compared through its written form, which avoids a cast to the field's type.
    // The eventIn below has no value to hold, so its entry has no default at all.
    fd->getEntry(n)->defaultValue->get(text);
    EXPECT_STREQ(text.getString(), "5");
    EXPECT_EQ(fd->getEntry(fd->getFieldIndex("go"))->kind, SnFieldKindEventIn);
    EXPECT_EQ(fd->getEntry(fd->getFieldIndex("go"))->defaultValue, nullptr);

    // The three Scripts fail in different ways: a declared name that the node already has, a field
    // type that does not exist, and a word that is no kind of field. One of the first two messages
    // is enough for the check.
    RWorld dup(
        "Script { field SFInt32 url 1 }\nScript { field SFFoo x 1 }\nScript { frob SFInt32 y }");
    EXPECT_TRUE(dup.reporter.has("already defined") || dup.reporter.has("Unknown field type"))
        << dup.reporter.all();
}

// The same table is used for all four texts, so their order matters: the refused one comes first,
// then the one that fills the table, and then those that must leave it usable.
TEST(SnNodeRead, ProtoInterfaceNeedsItsBracket)
{
    RGroup holder;
    holder.AddRef();
    SnFieldData table;
    RParser p;
    p.setString("field SFInt32 a 1 ]", false);
    EXPECT_FALSE(table.readProtoInterface(&p, &holder, false));
    p.setString("[ field SFInt32 a 1 exposedField SFBool b TRUE eventOut SFTime t ]", false);
    EXPECT_TRUE(table.readProtoInterface(&p, &holder, false));
    // The fields are a, b and t. Had the refused text left its own a behind, this interface would
    // have counted as a second one and been dropped, and the number would be 1.
    EXPECT_EQ(table.getNumFields(), 3);
    p.setString("[ field SFInt32 c 2 ]", false);  // a second interface is read and dropped
    EXPECT_TRUE(table.readProtoInterface(&p, &holder, false));
    EXPECT_EQ(table.getNumFields(), 3);
    p.setString("[]", false);
    EXPECT_TRUE(table.readProtoInterface(&p, &holder, true));
}
