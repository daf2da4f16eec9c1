/*
 * Checks the parser's bookkeeping apart from full world files: how read errors are posted, how
 * names are bound in nested scopes, and where header statements end up. Errors go through
 * SnReadError::post, which records a code on the parser and may pass a message to its reporter,
 * depending on the line, the code and the parser's report flag. DEF and PROTO names live in
 * SnNameSpace objects that are pushed and popped on the parser. Nodes and scopes are reference
 * counted, so tests that use them after a pop or flush hold a reference of their own.
 */
#include "scenegraph/SnParser.h"

#include <gtest/gtest.h>

#include "scenegraph/SnMetadata.h"

#include "base/Ref.h"
#include "io/LexerSource.h"
#include "player/SnScene.h"
#include "scenegraph/SnField.h"
#include "scenegraph/SnMFString.h"
#include "scenegraph/SnNameSpace.h"
#include "scenegraph/SnReadError.h"
#include "scenegraph/SnTextParser.h"

namespace {

// A node to bind names to: the scene root is the one concrete node class at hand.
SnNode* NewNode()
{
    // The node comes back with no reference held, so a caller must put it in a Ref or call AddRef.
    return new SnScene;
}

}  // namespace

TEST(SnReadError, OneMessagePerLineWithFileAndLine)
{
    RecordingReporter reporter;
    SnTextParser p;
    p.reporter = &reporter;
    p.fileName = "world.wrl";
    p.setString("a b\nc", false);
    p.line = 2;
    SnReadError::post(&p, SnReadErrorSyntax, "first %d", 1);
    // Same line as the post before it, so this one is dropped whole: no message, and the code
    // stays SnReadErrorSyntax.
    SnReadError::post(&p, SnReadErrorNode, "second on the same line");
    ASSERT_EQ(reporter.errors.size(), 1u);
    EXPECT_EQ(reporter.errors[0], "VRML syntax error: line   2 in world.wrl:\nfirst 1\n");
    EXPECT_EQ(p.lastErrorCode, SnReadErrorSyntax);  // the dropped one is not recorded
    // A new line number lets the next message through, and the x3d flag changes its prefix from
    // VRML to X3D.
    p.line = 3;
    p.x3d = true;
    SnReadError::post(&p, SnReadErrorNode, "on the next line");
    ASSERT_EQ(reporter.errors.size(), 2u);
    EXPECT_EQ(reporter.errors[1], "X3D syntax error: line   3 in world.wrl:\non the next line\n");
    EXPECT_EQ(p.lastErrorCode, SnReadErrorNode);
}

TEST(SnReadError, CodesAboveFourteenOnlyForVerboseReportersAndSilentReading)
{
    for (bool verbose : {false, true}) {
        RecordingReporter reporter;
        reporter.verbose = verbose;
        SnParser p;  // no line: the XML reader's case
        p.reporter = &reporter;
        SnReadError::post(&p, SnReadErrorDEF, "DEF '%s' already defined", "A");
        ASSERT_EQ(reporter.errors.size(), verbose ? 1u : 0u);
        if (verbose) {
            EXPECT_EQ(reporter.errors[0], "VRML syntax error: \nDEF 'A' already defined\n");
        }
        // The code is recorded even when the reporter is not verbose and gets no message.
        EXPECT_EQ(p.lastErrorCode, SnReadErrorDEF);
    }
    RecordingReporter reporter;
    SnParser p;
    p.reporter = &reporter;
    // With report off the message is held back even for a syntax error, but the code is still
    // recorded.
    p.report = false;
    SnReadError::post(&p, SnReadErrorSyntax, "quiet");
    EXPECT_TRUE(reporter.errors.empty());
    EXPECT_EQ(p.lastErrorCode, SnReadErrorSyntax);
}

TEST(SnReadError, StringsReadOneAfterAnotherPostOnceForLineOne)
{
    RecordingReporter reporter;
    SnTextParser p;
    p.reporter = &reporter;
    for (int i = 0; i < 3; ++i) {
        // Setting a new string does not count as moving to a new line, so three failed reads give
        // one message.
        p.setString("}", false);
        GString s;
        EXPECT_FALSE(p.read(s));
    }
    EXPECT_EQ(reporter.errors.size(), 1u);
}

TEST(SnParser, DefNamesLiveInTheInnermostScopeAndTheLaterNodeWins)
{
    for (bool verbose : {false, true}) {
        RecordingReporter reporter;
        reporter.verbose = verbose;
        SnTextParser p;
        p.reporter = &reporter;
        Ref<SnNode> group(NewNode()), transform(NewNode());
        EXPECT_TRUE(p.addReference(GName("A"), group.get()));
        p.line = 2;
        // Binding a name again succeeds and replaces the node. The earlier node keeps its name but
        // can no longer be found by it.
        EXPECT_TRUE(p.addReference(GName("A"), transform.get()));
        EXPECT_EQ(p.findReference(GName("A")), transform.get());
        EXPECT_EQ(group.get()->getName(), GName("A"));
        EXPECT_EQ(reporter.errors.size(), verbose ? 1u : 0u);
        EXPECT_EQ(p.lastErrorCode, SnReadErrorDEF);

        // A pushed scope hides the DEF names below it.
        SnNameSpace* inner = new SnNameSpace;
        // This reference keeps inner alive past the pop, so its outer link can be checked before
        // Release.
        inner->AddRef();
        p.pushNameSpace(inner);
        EXPECT_EQ(p.findReference(GName("A")), nullptr);
        EXPECT_EQ(p.popNameSpace(), inner);
        EXPECT_EQ(inner->outer, nullptr);
        EXPECT_EQ(p.findReference(GName("A")), transform.get());
        inner->Release();

        // The binding is found through the node, not the name passed: A goes although "ignored"
        // was given. The node bound to A earlier does not come back.
        EXPECT_TRUE(p.removeReference(GName("ignored"), transform.get()));
        EXPECT_EQ(p.findReference(GName("A")), nullptr);
    }
}

TEST(SnParser, ParsedNodesLiveUntilTheScopeIsFlushed)
{
    SnNameSpace* ns = new SnNameSpace;
    ns->AddRef();
    SnNode* node = NewNode();
    node->AddRef();
    // Passing true makes the scope hold a reference to the node until flushParsedNodes. With the
    // test's own that makes 2, and the second call, passing false, adds none.
    EXPECT_TRUE(ns->addNode(GName("N"), node, true));
    EXPECT_FALSE(ns->addNode(GName("N"), node, false));  // a replaced binding
    EXPECT_EQ(node->getRefCount(), 2);
    ns->flushParsedNodes();
    EXPECT_EQ(node->getRefCount(), 1);
    EXPECT_EQ(ns->findNode(GName("N")), node);  // the binding stays
    EXPECT_EQ(ns->findNode_NoHashTableInsert("N"), node);
    // This lookup must not intern the name it is asked for, so haveString still finds nothing
    // afterwards.
    EXPECT_EQ(ns->findNode_NoHashTableInsert("never interned name 0x51"), nullptr);
    EXPECT_EQ(SnNameEntry::haveString("never interned name 0x51"), nullptr);

    // removeNode drops a binding only when it is bound to that node.
    SnNode* other = NewNode();
    other->AddRef();
    EXPECT_FALSE(ns->removeNode(GName("N"), other, false));
    EXPECT_EQ(ns->findNode(GName("N")), node);
    EXPECT_TRUE(ns->removeNode(GName("N"), node, false));
    EXPECT_EQ(ns->findNode(GName("N")), nullptr);
    other->Release();
    node->Release();
    ns->Release();
}

TEST(SnParser, ProtoNamesAreFoundThroughEnclosingScopes)
{
    SnTextParser p;
    SnProto* box = reinterpret_cast<SnProto*>(0x1000);  // only its address is kept
    SnProto* other = reinterpret_cast<SnProto*>(0x2000);
    EXPECT_TRUE(p.addProto(GName("Box"), box));
    EXPECT_FALSE(p.addProto(GName("Box"), other));  // replaces it
    EXPECT_EQ(p.findProto(GName("Box")), other);
    SnNameSpace* body = new SnNameSpace;
    body->AddRef();
    p.pushNameSpace(body);
    EXPECT_EQ(p.findProto(GName("Box")), other);
    // Passing false limits the search to body itself. The parser's lookup goes on to the enclosing
    // scopes, unlike DEF names, which a pushed scope hides.
    EXPECT_EQ(body->findProto(GName("Box"), false), nullptr);
    p.popNameSpace();
    body->Release();
}

TEST(SnParser, ListAllNamesInByteOrder)
{
    SnNameSpace* ns = new SnNameSpace;
    ns->AddRef();
    Ref<SnNode> a(NewNode()), b(NewNode()), c(NewNode());
    ns->addNode(GName("b"), a.get(), false);
    ns->addNode(GName("B"), b.get(), false);
    ns->addNode(GName("a"), c.get(), false);
    Array<GName> names;
    ns->listAllNames(names);
    // Added as b, B, a, but listed by byte value: B is 0x42, a is 0x61 and b is 0x62, so capitals
    // come before small letters.
    ASSERT_EQ(names.getLength(), 3);
    EXPECT_STREQ(names[0].getString(), "B");
    EXPECT_STREQ(names[1].getString(), "a");
    EXPECT_STREQ(names[2].getString(), "b");
    ns->Release();
}

TEST(SnParser, HeaderStatementsGoToTheScene)
{
    RecordingReporter reporter;
    SnTextParser p;
    p.reporter = &reporter;
    SnScene* scene = new SnScene;
    scene->AddRef();
    p.scene = scene;
    EXPECT_TRUE(p.setProfile(GName("Immersive")));
    EXPECT_STREQ(scene->profile.getValue().getString(), "Immersive");
    EXPECT_FALSE(scene->profile.isDefaultValue());
    EXPECT_TRUE(p.addComponent(GString("NURBS"), 1));
    p.line = 4;
    // An unsupported component returns false and posts an error, yet it still joins NURBS in the
    // scene's list, giving 2 entries.
    EXPECT_FALSE(p.addComponent(GString("Geospatial"), 1));
    ASSERT_EQ(reporter.errors.size(), 1u);
    EXPECT_NE(reporter.errors[0].find("COMPONENT Geospatial not supported"), std::string::npos);
    EXPECT_EQ(scene->components.getNum(), 2);  // recorded all the same
    EXPECT_TRUE(p.addMeta(GString("author"), GString("me")));
    EXPECT_TRUE(p.addMeta(GString("date"), GString("today")));
    // Both addMeta calls land in one metadata set in call order, so index 1 holds the value given
    // for "date".
    auto* set = dynamic_cast<SnMetadataSet*>(scene->metadata.getValue());
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->value.getNum(), 2);
    auto* second = dynamic_cast<SnMetadataString*>(set->value.get1(1));
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->value[0].getString(), "today");
    scene->Release();
}

TEST(SnParser, LocationStrings)
{
    SnTextParser p;
    GString out("kept");
    SnParser bare;
    bare.getLocationString(out);
    EXPECT_STREQ(out.getString(), "kept");  // no line: left as it was
    // The number is padded to three places: 7 becomes two blanks and a 7 after "line ", and
    // likewise after "f.wrl:".
    p.line = 7;
    p.getLocationString(out);
    EXPECT_STREQ(out.getString(), "line   7");
    p.fileName = "f.wrl";
    p.getLocationStringEx(out);
    EXPECT_STREQ(out.getString(), "f.wrl:  7");
}

TEST(SnParser, ListAllNodesFillsAStringList)
{
    SnNameSpace* ns = new SnNameSpace;
    ns->AddRef();
    Ref<SnNode> a(NewNode()), b(NewNode());
    ns->addNode(GName("zeta"), a.get(), false);
    ns->addNode(GName("Alpha"), b.get(), false);
    SnMFString list;
    // Marked as default first, so the later check shows that listAllNodes itself clears the mark.
    list.setDefault(true);
    ns->listAllNodes(&list);
    // Alpha was added second but comes first, since the list is sorted.
    ASSERT_EQ(list.getNum(), 2);
    GString text;
    list.get1String(text, 0);
    EXPECT_STREQ(text.getString(), "Alpha");
    EXPECT_FALSE(list.isDefaultValue());
    ns->Release();
}

TEST(SnParser, CreateFieldByTypeName)
{
    SnTextParser p;
    // The caller owns the new field and must delete it. An unknown type name gives null.
    SnField* field = p.createField(GName("SFVec3f"));
    ASSERT_NE(field, nullptr);
    EXPECT_STREQ(field->GetType(), "SFVec3f");
    delete field;
    EXPECT_EQ(p.createField(GName("NoSuchType")), nullptr);
}
