// PROTO declarations and their instances: IS links by kind, copy marking, loop finding,
// expansion with shared and per-instance nodes, body routes, and the guard against a PROTO that
// instantiates itself.

#include <gtest/gtest.h>

#include "ProtoTestNodes.h"
#include "base/CapturedErrors.h"
#include "base/Ref.h"
#include "render/GPathTraversal.h"
#include "render/GTraversal.h"
#include "scenegraph/SnFieldEntry.h"
#include "scenegraph/SnProto.h"
#include "scenegraph/SnProtoConnection.h"
#include "scenegraph/SnProtoInstance.h"
#include "scenegraph/SnRoute.h"
#include "scenegraph/SnTextParser.h"

namespace {

// Declares one interface entry.
void declare(SnProto* proto, const char* name, SnFieldType kind, const TypeInfo& type,
             SnFieldClass valueClass, SnField* defaultValue = nullptr)
{
    // Nothing here deletes the entry or its default value; both are handed on as bare pointers
    // through addField. The type is kept by address, so the TypeInfo passed in has to outlive the
    // entry, which the static info objects used by the tests do.
    auto* e = new SnFieldEntry;
    e->name = GName(name);
    e->kind = kind;
    e->type = &type;
    e->valueClass = valueClass;
    e->defaultValue = defaultValue;
    proto->getInterface().addField(e);
}

SnSFColor* color(float r, float g, float b)
{
    auto* c = new SnSFColor;
    c->setValue(Point3<float>(r, g, b));
    return c;
}

// Looks only at the list hanging on the node itself, not at the lists of its fields, and returns
// the first link that is a T or derived from it. Null means no such link; a second one of the same
// type would go unnoticed.
template <class T> T* connection(SnNode* node)
{
    for (SnConnectionBase* c = node->getConnections(); c; c = c->next)
        if (c->IsA(T::info))
            return static_cast<T*>(c);
    return nullptr;
}

// PROTO P [ exposedField SFColor color 1 0 0 ]
// { Shape { appearance Appearance { material Material { diffuseColor IS color } }
//           geometry Geometry { } } }
class ShapeProto : public testing::Test {
protected:
    ShapeProto() : proto(new SnProto)
    {
        proto->setClassName(GName("P"));
        declare(proto.get(), "color", SnFieldKindExposedField, SnSFColor::info, SnSFColorClass,
                color(1, 0, 0));
        shape = new ProtoTestShape;
        appearance = new ProtoTestAppearance;
        material = new ProtoTestMaterial;
        geometry = new ProtoTestGeometry;
        shape->appearance.set(appearance, false);
        shape->geometry.set(geometry, false);
        appearance->material.set(material, false);
        proto->getBody().append(shape);
        // The link has to exist before markCopies runs, because the marks follow from it: material
        // carries the link, and the mark climbs through appearance and shape to the declaration.
        // The geometry is on a side branch and stays unmarked.
        proto->AddIs(nullptr, material, GName("diffuseColor"), GName("color"));
        proto->markCopies();
    }

    // The expansion's first node as a shape.
    static ProtoTestShape* expandedShape(SnProtoInstance* instance)
    {
        // The expansion is made by the traversal, so getNodes must be read after it. The cast is
        // unchecked and holds only because the body's first node in this fixture is a
        // ProtoTestShape.
        GTraversal t;
        t.Do(instance);
        return static_cast<ProtoTestShape*>(instance->getNodes().get1(0));
    }
    static ProtoTestMaterial* materialOf(ProtoTestShape* s)
    {
        // Follows the same two steps the constructor built, shape to appearance to material, on an
        // expanded copy. Neither step is checked for null, so the shape must come from a complete
        // expansion.
        auto* a = static_cast<ProtoTestAppearance*>(s->appearance.getValue());
        return static_cast<ProtoTestMaterial*>(a->material.getValue());
    }

    // The Ref keeps the declaration alive for the whole test; the bare pointers below hold nothing
    // themselves and stay valid only while the body, or another node, still holds what they point
    // to.
    Ref<SnProto> proto;
    ProtoTestShape* shape;
    ProtoTestAppearance* appearance;
    ProtoTestMaterial* material;
    ProtoTestGeometry* geometry;
};

TEST_F(ShapeProto, MarkingCopiesOnlyTheNodesAboveAnIsLink)
{
    for (SnNode* n : {(SnNode*)shape, (SnNode*)appearance, (SnNode*)material})
        EXPECT_TRUE(n->getFlags() & SnNode::copyOnInstance) << n->GetType();
    // The unmarked node is what makes sharing possible: expansion copies marked nodes and puts the
    // body's own node in place of a copy for the rest.
    EXPECT_FALSE(geometry->getFlags() & SnNode::copyOnInstance);
    EXPECT_TRUE(proto->getFlags() & SnNode::copyOnInstance);
    EXPECT_STREQ(proto->GetType(), "P");
}

TEST_F(ShapeProto, TwoInstancesShareTheStaticPartAndReachOnlyTheirOwnCopies)
{
    Ref<SnProtoInstance> first(static_cast<SnProtoInstance*>(proto->createInstance(nullptr)));
    Ref<SnProtoInstance> second(static_cast<SnProtoInstance*>(proto->createInstance(nullptr)));
    EXPECT_STREQ(first->GetType(), "P");
    auto* firstColor = static_cast<SnSFColor*>(first->getField("color"));
    ASSERT_NE(firstColor, nullptr);
    // The value is set while no material copy exists yet, so this covers the path where expansion
    // reads the instance's field. Only the first instance is changed; the second keeps the red
    // default for comparison.
    firstColor->setValue(Point3<float>(0, 1, 0));  // before expansion: copied in

    ProtoTestShape* s1 = expandedShape(first.get());
    ProtoTestShape* s2 = expandedShape(second.get());
    ASSERT_NE(s1, nullptr);
    ASSERT_NE(s2, nullptr);
    // The copies must differ from the body's shape as well as from each other. Differing only from
    // each other would still allow one instance to use, and change, the declaration's own node.
    EXPECT_NE(s1, shape);
    EXPECT_NE(s1, s2);
    EXPECT_NE(s1->appearance.getValue(), s2->appearance.getValue());
    EXPECT_EQ(s1->geometry.getValue(), geometry);  // shared by all instances
    EXPECT_EQ(s2->geometry.getValue(), geometry);

    ProtoTestMaterial* m1 = materialOf(s1);
    ProtoTestMaterial* m2 = materialOf(s2);
    ASSERT_TRUE(m1 && m2);
    EXPECT_NE(m1, m2);
    EXPECT_EQ(m1->diffuseColor.getValue(), Point3<float>(0, 1, 0));
    EXPECT_EQ(m2->diffuseColor.getValue(), Point3<float>(1, 0, 0));  // interface default
    // shininess has no IS link, so its value can reach the copy only by the copying of the body
    // node's plain fields.
    EXPECT_FLOAT_EQ(m1->shininess.getValue(), 0.2f);  // other values copied from the body

    // Events into an instance's field reach its own copy only.
    auto* secondColor = static_cast<SnSFColor*>(second->getField("color"));
    // Both instances are expanded by now, so this value travels over the live link instead of
    // being read during expansion. Blue must arrive in m2 while m1 stays green.
    secondColor->setValue(Point3<float>(0, 0, 1));
    EXPECT_EQ(m2->diffuseColor.getValue(), Point3<float>(0, 0, 1));
    EXPECT_EQ(m1->diffuseColor.getValue(), Point3<float>(0, 1, 0));
    // The body's material still has its own grey: neither the interface default, nor the value
    // copied in, nor the later event was written back to the node from which further instances are
    // made.
    EXPECT_EQ(material->diffuseColor.getValue(), Point3<float>(0.8f, 0.8f, 0.8f));
}

TEST_F(ShapeProto, FlushingAndTraversingAgainMakesAFreshExpansion)
{
    Ref<SnProtoInstance> instance(static_cast<SnProtoInstance*>(proto->createInstance(nullptr)));
    ProtoTestShape* before = expandedShape(instance.get());
    // Holding the old shape keeps its memory in use. Without this, the flush could free it and the
    // new copy could land at the same address, making the comparison of after with before fail by
    // chance.
    const Ref<SnNode> keep(before);
    // The flush drops the expanded nodes and also clears the expanded state; if the state stayed
    // set, the next traversal would have no reason to build the nodes again.
    instance->flushNodeFields();
    EXPECT_FALSE(instance->isExpanded());
    EXPECT_EQ(instance->getNodes().getNum(), 0);
    ProtoTestShape* after = expandedShape(instance.get());
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before);
    EXPECT_EQ(after->geometry.getValue(), geometry);
}

TEST_F(ShapeProto, ANodeUsedTwiceInTheBodyIsCopiedOncePerInstance)
{
    auto* group = new ProtoTestGroup;
    // The group takes its two references to shape before the body is emptied below, so shape never
    // loses its last holder in between.
    group->children.append(shape);
    group->children.append(shape);
    proto->getBody().deleteAll();
    proto->getBody().append(group);
    // The marks made in the fixture's constructor do not cover the new group. Marking again lets
    // the mark on shape reach it, which the later check that copy differs from group relies on.
    proto->markCopies();
    Ref<SnProtoInstance> instance(static_cast<SnProtoInstance*>(proto->createInstance(nullptr)));
    GTraversal t;
    t.Do(instance.get());
    auto* copy = static_cast<ProtoTestGroup*>(instance->getNodes().get1(0));
    ASSERT_NE(copy, group);
    ASSERT_EQ(copy->children.getNum(), 2);
    EXPECT_NE(copy->children.get1(0), shape);
    // Both child slots must lead to one copy. Copying per use would give two separate shapes and
    // lose the sharing that the body expresses by naming the same node twice.
    EXPECT_EQ(copy->children.get1(0), copy->children.get1(1));
}

TEST(SnProtoInstanceTest, AnEmptyBodyExpandsToNothing)
{
    Ref<SnProto> proto(new SnProto);
    Ref<SnProtoInstance> instance(static_cast<SnProtoInstance*>(proto->createInstance(nullptr)));
    GTraversal t;
    // An empty result still counts as expanded, so the state cannot be judged from the number of
    // nodes. Callers have to expect null from either form of Eval even after a successful
    // expansion.
    EXPECT_EQ(t.Do(instance.get()), 0);
    EXPECT_TRUE(instance->isExpanded());
    EXPECT_EQ(instance->Eval(t), nullptr);
    EXPECT_EQ(instance->Eval(false), nullptr);
    // An instance without a declaration does not expand.
    Ref<SnProtoInstance> bare(new SnProtoInstance);
    EXPECT_EQ(bare->Instance(t), 0);
    EXPECT_FALSE(bare->isExpanded());
}

TEST(SnProtoInstanceTest, EvalStandsForTheFirstExpansionNode)
{
    Ref<SnProto> proto(new SnProto);
    auto* geometry = new ProtoTestGeometry;
    proto->getBody().append(geometry);
    // The geometry has neither an IS link nor a route, so marking leaves it unmarked and the
    // expansion holds the body's node itself. That is why the checks below can compare with the
    // original pointer.
    proto->markCopies();
    Ref<SnProtoInstance> instance(static_cast<SnProtoInstance*>(proto->createInstance(nullptr)));
    // This form of Eval takes no traversal and does not trigger expansion; it answers null until
    // something else has expanded the instance. The form taking a traversal does the expansion on
    // demand.
    EXPECT_EQ(instance->Eval(false), nullptr);  // not expanded yet
    GTraversal t;
    EXPECT_EQ(instance->Eval(t), geometry);  // expands; the geometry is shared
    EXPECT_EQ(instance->Eval(true), geometry);
}

// Path walks expand an instance only when they load prototypes (a prototype load level above
// 1); picking, finding and counting see what is already expanded.
TEST(SnProtoInstanceTest, PathWalksExpandOnlyWhenTheyLoadPrototypes)
{
    Ref<SnProto> proto(new SnProto);
    proto->getBody().append(new ProtoTestGeometry);
    proto->markCopies();
    constexpr int prototypeLoads = 4;
    for (int level : {0, 1, 2, 3}) {
        // A new instance is needed for each level, since an expansion lasts: one shared instance
        // expanded at level 2 would still read as expanded at level 3, whatever that walk did.
        Ref<SnProtoInstance> instance(
            static_cast<SnProtoInstance*>(proto->createInstance(nullptr)));
        GPathTraversal t;
        t.loadModes[prototypeLoads] = level;
        instance->Do(t);
        // Levels 0 and 1 must leave the instance unexpanded, while 2 and 3 must expand it, which
        // puts the boundary between 1 and 2.
        EXPECT_EQ(instance->isExpanded(), level > 1) << level;
        // The walk has to leave no current path behind, whether or not it went into the expansion.
        EXPECT_EQ(t.currentPath, nullptr);
    }
}

// PROTO S [] { Script { eventOut SFFloat value_changed }  Geometry { }
//              ROUTE script.value_changed TO geometry.size }
TEST(SnProtoInstanceTest, ABodyRouteFromAScriptIsMadeBetweenEachInstancesCopies)
{
    Ref<SnProto> proto(new SnProto);
    auto* script = new ProtoTestScript;
    auto* target = new ProtoTestGeometry;
    proto->getBody().append(script);
    proto->getBody().append(target);
    // Both ends are given by field index: value_changed is field 0 of the script and size is field
    // 0 of the geometry. The route joins the body's nodes, and each expansion has to make its own
    // between the copies.
    proto->addRoute(script, 0, target, 0);
    // No IS link exists here, so the marks come from the route out of the script alone. If the
    // target stayed shared, every instance's script would drive the same geometry.
    proto->markCopies();
    EXPECT_TRUE(script->getFlags() & SnNode::copyOnInstance);
    EXPECT_TRUE(target->getFlags() & SnNode::copyOnInstance);
    EXPECT_TRUE(proto->getRoutes().get1(0)->getFlags() & SnNode::copyOnInstance);

    Ref<SnProtoInstance> a(static_cast<SnProtoInstance*>(proto->createInstance(nullptr)));
    Ref<SnProtoInstance> b(static_cast<SnProtoInstance*>(proto->createInstance(nullptr)));
    GTraversal t;
    t.Do(a.get());
    t.Do(b.get());
    // The expansion keeps the order of the body, so index 0 is the script's copy and index 1 the
    // geometry's.
    auto* scriptA = static_cast<ProtoTestScript*>(a->getNodes().get1(0));
    auto* targetA = static_cast<ProtoTestGeometry*>(a->getNodes().get1(1));
    auto* targetB = static_cast<ProtoTestGeometry*>(b->getNodes().get1(1));
    ASSERT_NE(scriptA, script);
    ASSERT_NE(targetA, targetB);
    // One event from the first instance tests the separation: 3.5 must arrive at that instance's
    // geometry, while the second instance's copy and the body's node remain at 0.
    scriptA->value_changed.setValue(3.5f);
    EXPECT_FLOAT_EQ(targetA->size.getValue(), 3.5f);
    EXPECT_FLOAT_EQ(targetB->size.getValue(), 0.0f);
    EXPECT_FLOAT_EQ(target->size.getValue(), 0.0f);
}

TEST(SnProtoTest, ANodeWithoutLinksOrRoutedCopiesIsShared)
{
    Ref<SnProto> proto(new SnProto);
    auto* group = new ProtoTestGroup;
    group->children.append(new ProtoTestGeometry);
    proto->getBody().append(group);
    proto->markCopies();
    // With nothing in the body to tell instances apart, neither the group nor the declaration is
    // marked, in contrast to the fixture's body, where one link marks the whole chain above it.
    EXPECT_FALSE(group->getFlags() & SnNode::copyOnInstance);
    EXPECT_FALSE(proto->getFlags() & SnNode::copyOnInstance);
}

TEST(SnProtoTest, NodesOnAReferenceLoopAreFound)
{
    Ref<SnProto> proto(new SnProto);
    auto* outer = new ProtoTestGroup;
    auto* inner = new ProtoTestGroup;
    outer->children.append(inner);
    inner->children.append(outer);
    proto->getBody().append(outer);
    proto->getBody().append(new ProtoTestGeometry);
    proto->findLoops();
    // The loop outer, inner, outer gives one entry and not one per node on it. The entry is outer,
    // the node by which the body enters the loop, and only that node is flagged; cutting its
    // fields is enough to open the loop.
    ASSERT_EQ(proto->getNodesWithLoops().getNum(), 1);
    EXPECT_EQ(proto->getNodesWithLoops().get1(0), outer);
    EXPECT_TRUE(outer->getFlags() & SnNode::onReferenceLoop);
    EXPECT_FALSE(inner->getFlags() & SnNode::onReferenceLoop);
    // The declaration breaks the loop when it goes (checked for leaks by the sanitizer build).
}

// A body loop that something outside still holds (a node handed out by an event, say) keeps its
// fields when the declaration goes, whether the outside holds the listed node or another node on
// the loop. A node the loop merely reaches may be held elsewhere: the loop is still released,
// and that node keeps its own fields.
TEST(SnProtoTest, ABodyLoopHeldFromOutsideKeepsItsFieldsWhenTheDeclarationGoes)
{
    enum Held { listedNode, otherLoopNode, leafBelow };
    for (Held held : {listedNode, otherLoopNode, leafBelow}) {
        auto* outer = new ProtoTestGroup;
        auto* inner = new ProtoTestGroup;
        auto* leaf = new ProtoTestGroup;
        leaf->children.append(new ProtoTestGeometry);
        // The outside reference is taken before the declaration exists and outlives the inner
        // block, so it is in place at the moment the declaration lets go of the loop.
        Ref<SnNode> kept(held == listedNode          ? static_cast<SnNode*>(outer)
                             : held == otherLoopNode ? inner
                                                     : leaf);
        {
            Ref<SnProto> proto(new SnProto);
            outer->children.append(inner);
            outer->children.append(leaf);
            inner->children.append(outer);
            proto->getBody().append(outer);
            proto->findLoops();
            ASSERT_EQ(proto->getNodesWithLoops().getNum(), 1);
            ASSERT_EQ(proto->getNodesWithLoops().get1(0), outer);
        }
        // In this case outer and inner may no longer be touched. The leaf had two holders, outer's
        // children and kept; a count of 1 shows that outer really gave up its reference when the
        // loop was released.
        if (held == leafBelow) {
            // outer and inner are gone; the leaf lives on with the test.
            EXPECT_EQ(kept->getRefCount(), 1);
            EXPECT_EQ(leaf->children.getNum(), 1);
            continue;
        }
        // Whichever loop node is held, the whole loop must be intact: outer still has inner and
        // leaf, inner still has outer, and leaf has its geometry. Clearing any of them would empty
        // a node that is still in use outside.
        EXPECT_EQ(outer->children.getNum(), 2) << held;
        EXPECT_EQ(inner->children.getNum(), 1) << held;
        EXPECT_EQ(leaf->children.getNum(), 1) << held;
        // Only the loop holds them once the test lets go.
        outer->flushNodeFields();
    }
}

// The IS link rules by the kinds of the interface entry and of the body node's field.
TEST(SnProtoTest, IsLinksByKind)
{
    // The columns after nodeField are expectations: fieldLink and input describe the value link,
    // the rest the event link. An exposedField needs both links, a field only the value link, and
    // an eventIn or eventOut only the event link, routed in its own direction; only eventOut also
    // copies the value.
    struct Case {
        SnFieldType interfaceKind;
        const char* nodeField;
        bool fieldLink, input;
        bool eventLink, routeIn, routeOut, copyValue;
    } cases[] = {
        {SnFieldKindExposedField, "diffuseColor", true, true, true, true, true, false},
        {SnFieldKindField, "diffuseColor", true, false, false, false, false, false},
        {SnFieldKindEventIn, "diffuseColor", false, false, true, true, false, false},
        {SnFieldKindEventOut, "diffuseColor", false, false, true, false, true, true},
    };
    for (const Case& c : cases) {
        Ref<SnProto> proto(new SnProto);
        declare(proto.get(), "x", c.interfaceKind, SnSFColor::info, SnSFColorClass);
        Ref<ProtoTestMaterial> node(new ProtoTestMaterial);
        SnTextParser parser;
        EXPECT_EQ(proto->DoIs(&parser, node.get(), nullptr, GName(c.nodeField), GName("x")), 1);
        EXPECT_TRUE(node->getFlags() & SnNode::copyOnInstance);
        auto* field = connection<SnProtoFieldIsConnection>(node.get());
        auto* event = connection<SnProtoEventIsConnection>(node.get());
        EXPECT_EQ(field != nullptr, c.fieldLink) << c.interfaceKind;
        EXPECT_EQ(event != nullptr, c.eventLink) << c.interfaceKind;
        if (field) {
            EXPECT_EQ(field->input, c.input);
            // diffuseColor is the material's field 0 and x is the only interface entry, so both
            // indices are 0. The link stores positions, not names.
            EXPECT_EQ(field->nodeFieldIndex, 0);
            EXPECT_EQ(field->interfaceIndex, 0);
            EXPECT_EQ(field->proto, proto.get());
        }
        if (event) {
            EXPECT_EQ(event->routeIn, c.routeIn) << c.interfaceKind;
            EXPECT_EQ(event->routeOut, c.routeOut) << c.interfaceKind;
            EXPECT_EQ(event->copyValue, c.copyValue) << c.interfaceKind;
        }
    }
}

TEST(SnProtoTest, IsLinkErrorsAreReportedAndSkipped)
{
    struct Case {
        const char* nodeField;
        const char* interfaceField;
        int code;
    } cases[] = {
        {"noSuchField", "x", 4},
        {"diffuseColor", "noSuchEntry", 4},
        {"shininess", "x", 5},  // SFFloat IS SFColor
    };
    for (const Case& c : cases) {
        Ref<SnProto> proto(new SnProto);
        declare(proto.get(), "x", SnFieldKindExposedField, SnSFColor::info, SnSFColorClass);
        Ref<ProtoTestMaterial> node(new ProtoTestMaterial);
        SnTextParser parser;
        parser.report = false;
        // DoIs returns 1 for a refused link just as it does for a good one, so the result says
        // nothing about success; the error is visible only in the parser's lastErrorCode.
        EXPECT_EQ(
            proto->DoIs(&parser, node.get(), nullptr, GName(c.nodeField), GName(c.interfaceField)),
            1);
        EXPECT_EQ(parser.lastErrorCode, c.code) << c.nodeField << " " << c.interfaceField;
        // A refused link must leave no trace. A leftover mark would make every instance copy the
        // node for nothing, and a leftover connection would tie it to an entry that does not fit.
        EXPECT_FALSE(node->getFlags() & SnNode::copyOnInstance);
        EXPECT_EQ(node->getConnections(), nullptr);
    }
}

TEST(SnProtoTest, AddIsPutsTheValueLinkOnTheFieldItself)
{
    Ref<SnProto> proto(new SnProto);
    declare(proto.get(), "v", SnFieldKindField, SnSFColor::info, SnSFColorClass);
    Ref<ProtoTestMaterial> node(new ProtoTestMaterial);
    proto->AddIs(nullptr, node.get(), GName("diffuseColor"), GName("v"));
    // The link is looked up on the field here, whereas DoIs for the same pair of kinds leaves a
    // SnProtoFieldIsConnection on the node. Code searching for IS links has to consider both
    // places.
    SnConnectionBase* onField = node->diffuseColor.getConnections();
    ASSERT_NE(onField, nullptr);
    EXPECT_TRUE(onField->IsA(SnProtoIsConnection::info));
    // A field interface entry with storage in the node needs nothing more.
    EXPECT_EQ(node->getConnections(), nullptr);
    EXPECT_TRUE(node->getFlags() & SnNode::copyOnInstance);
}

TEST(SnProtoTest, ACopyKeepsNameAndInterfaceButNotTheBody)
{
    Ref<SnProto> proto(new SnProto);
    proto->setClassName(GName("Q"));
    declare(proto.get(), "c", SnFieldKindExposedField, SnSFColor::info, SnSFColorClass,
            color(0, 0, 1));
    proto->getBody().append(new ProtoTestGeometry);
    Ref<SnProto> copy(static_cast<SnProto*>(proto->newInstance()));
    EXPECT_STREQ(copy->GetType(), "Q");
    ASSERT_EQ(copy->getFieldData()->getNumFields(), 1);
    const SnFieldEntry* e = copy->getFieldData()->getEntry(0);
    EXPECT_EQ(e->name, GName("c"));
    ASSERT_NE(e->defaultValue, nullptr);
    // The default value is duplicated along with its entry, so a change to one declaration's
    // default cannot show up in the other.
    EXPECT_NE(e->defaultValue, proto->getFieldData()->getEntry(0)->defaultValue);
    EXPECT_EQ(copy->getBody().getNum(), 0);
    // The copy describes one field through its field data but has no value for it: interface
    // entries are declarations, and the values belong to the instances.
    EXPECT_EQ(copy->getField(0), nullptr);
}

// A PROTO whose body holds an instance of itself must not expand or traverse without end.
TEST(SnProtoInstanceTest, APrototypeThatInstantiatesItselfIsCaught)
{
    // The two passes reach the recursion differently: with a shared inner instance the expansion
    // meets the same object again, while with a copied one each level would create a new instance,
    // so a check on the object alone would not stop it.
    for (bool copied : {false, true}) {
        CapturedErrors errors;
        Ref<SnProto> proto(new SnProto);
        proto->setClassName(GName("Self"));
        auto* inner = new SnProtoInstance(proto.get());
        proto->getBody().append(inner);
        if (copied)
            inner->setFlags(SnNode::copyOnInstance);  // every expansion copies the inner one
        Ref<SnProtoInstance> outer(static_cast<SnProtoInstance*>(proto->createInstance(nullptr)));
        GTraversal t;
        t.Do(outer.get());
        EXPECT_EQ(outer->Eval(t), nullptr);
        // This is an ASSERT because the next line reads the first error, which must not happen on
        // an empty list.
        ASSERT_FALSE(errors.errors.empty()) << copied;
        EXPECT_NE(errors.errors[0].find("Self"), std::string::npos);
        // The body holds an instance that holds the declaration, and a shared inner instance
        // holds itself in its expansion: break both cycles.
        inner->flushNodeFields();
        proto->flushNodeFields();
    }
}

}  // namespace
