// The field and node factories: name tables by feature word, the nodes whose meaning changed in
// X3D, names whose class is not built, and creation on several threads at once.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "scenegraph/GOrvaneFieldFactory.h"
#include "scenegraph/GOrvaneNodeFactory.h"
#include "scenegraph/SnDB.h"
#include "scenegraph/SnFactoryNames.h"
#include "scenegraph/SnField.h"
#include "scenegraph/SnNode.h"

namespace {

const TypeInfo* nodeBases[] = {&SnNode::info, nullptr};

// Stand-ins for node classes of later subsystems, registered by class name through a type
// record of their own.
template <int K> class NamedTestNode : public SnNode {
public:
    static TypeInfo info;
    static RTRoot* New() { return new NamedTestNode; }
    TypeId Id() const override { return &info; }
    SnFieldData* getFieldData() const override { return nullptr; }
};

std::atomic<int> madeElsewhere {-1};
GOrvaneNodeFactory* probeFactory = nullptr;

template <> RTRoot* NamedTestNode<7>::New()
{
    // Runs inside createInstance: another thread makes a node of the same factory meanwhile
    // (a creation holding a lock of the factory would leave it waiting for good).
    if (probeFactory) {
        std::thread other([] {
            SnNode* node = probeFactory->createInstance(GName("Joint"));
            madeElsewhere = node && node->IsA(NamedTestNode<6>::info) ? 1 : 0;
            delete node;
        });
        other.join();
    }
    return new NamedTestNode<7>;
}

#define NAMED_TEST_NODE(K, Name)                                                                   \
    template <>                                                                                    \
    TypeInfo NamedTestNode<K>::info(Name, 0, nodeBases, (int)sizeof(NamedTestNode<K>),             \
                                    &NamedTestNode<K>::New);

NAMED_TEST_NODE(0, "SnKeySensor")
NAMED_TEST_NODE(1, "SnKeySensorX3D")
NAMED_TEST_NODE(2, "SnSwitch")
NAMED_TEST_NODE(3, "SnSwitchX3D")
NAMED_TEST_NODE(4, "SnBooleanFilter")
NAMED_TEST_NODE(5, "SnCoordinateInterpolator2D")
NAMED_TEST_NODE(6, "SnJoint")
NAMED_TEST_NODE(7, "SnBitmap")  // makes a node on another thread while it is made

// The name of the class a factory makes for a type name, "" for none.
std::string made(SnNodeFactory* factory, const char* typeName)
{
    SnNode* node = factory->createInstance(GName(typeName));
    if (!node)
        return "";
    std::string name = node->ClassName();
    EXPECT_EQ(node->getRefCount(), 0);
    node->AddRef();
    node->Release();
    return name;
}

std::string made(SnFieldFactory* factory, const char* typeName)
{
    SnField* field = factory->createInstance(GName(typeName));
    if (!field)
        return "";
    std::string name = field->ClassName();
    delete field;
    return name;
}

class SnFactoryTest : public testing::Test {
protected:
    void SetUp() override { SnDB::createFactories(); }
    void TearDown() override { SnDB::deleteFactories(); }
};

TEST_F(SnFactoryTest, DefaultsAreTheVrml97FactoriesAndMpeg4StaysEmpty)
{
    EXPECT_EQ(SnDB::nodeFactory, SnDB::VRML97nodeFactory);
    EXPECT_EQ(SnDB::fieldFactory, SnDB::VRML97FieldFactory);
    EXPECT_EQ(SnDB::MPEG4nodeFactory, nullptr);
    EXPECT_EQ(SnDB::MPEG4FieldFactory, nullptr);
    SnDB::deleteFactories();
    EXPECT_EQ(SnDB::nodeFactory, nullptr);
    EXPECT_EQ(SnDB::OrvaneX3DNodeFactory, nullptr);
    EXPECT_EQ(SnDB::X3DFieldFactory, nullptr);
}

TEST_F(SnFactoryTest, FieldTypeNamesByProfile)
{
    struct Case {
        const char* name;
        const char* vrml97;  // class from the VRML97 field factory, "" for none
        const char* x3d;     // class from the X3D field factory
    } cases[] = {
        {"SFVec3f", "SnSFVec3f", "SnSFVec3f"},
        {"MFString", "SnMFString", "SnMFString"},
        {"SFMatrix", "SnSFMatrix", "SnSFMatrix"},
        {"SFBlob", "SnSFBlob", "SnSFBlob"},
        {"SFColorRGBA", "SnSFColorRGBA", "SnSFColorRGBA"},
        {"MFVec3d", "SnMFVec3d", "SnMFVec3d"},
        {"SFLong", "SnSFLong", ""},
        {"SFEnum", "SnSFEnum", ""},
        {"SFBitMask", "SnSFBitMask", ""},
        {"MFLong", "SnMFLong", ""},
        {"Boolean", "", "SnSFBool"},
        {"Vector2Float", "", "SnSFVec2f"},
        {"Vector4FloatArray", "", "SnMFVec4f"},
        {"ColorsRGBA", "", "SnMFColorRGBA"},
        {"MFURL", "", ""},    // known to the fallback by name, not to the factories
        {"sfvec3f", "", ""},  // names are exact
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(made(SnDB::VRML97FieldFactory, c.name), c.vrml97) << c.name;
        EXPECT_EQ(made(SnDB::X3DFieldFactory, c.name), c.x3d) << c.name;
    }
}

TEST_F(SnFactoryTest, NodeNamesByProfileWithTheFourChangedNodes)
{
    struct Case {
        const char* name;
        const char* vrml97;
        const char* own;
        const char* x3d;
    } cases[] = {
        {"KeySensor", "", "SnKeySensor", "SnKeySensorX3D"},
        {"KeySensorX3D", "SnKeySensorX3D", "SnKeySensorX3D", ""},
        {"Switch", "SnSwitch", "SnSwitch", "SnSwitchX3D"},
        {"SwitchX3D", "SnSwitchX3D", "SnSwitchX3D", ""},
        // Known only to X3D (and to the own extensions, which include every addition).
        {"BooleanFilter", "", "SnBooleanFilter", "SnBooleanFilter"},
        {"Coordinate2Interpolator", "", "SnCoordinateInterpolator2D", "SnCoordinateInterpolator2D"},
        {"CoordinateInterpolator2D", "", "SnCoordinateInterpolator2D",
         "SnCoordinateInterpolator2D"},
        {"HAnimJoint", "", "SnJoint", "SnJoint"},
        {"Joint", "", "SnJoint", "SnJoint"},
        {"NoSuchNode", "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(made(SnDB::VRML97nodeFactory, c.name), c.vrml97) << c.name;
        EXPECT_EQ(made(SnDB::OrvaneNodeFactory, c.name), c.own) << c.name;
        EXPECT_EQ(made(SnDB::OrvaneX3DNodeFactory, c.name), c.x3d) << c.name;
    }
}

TEST_F(SnFactoryTest, CodeTablesAreEmpty)
{
    for (SnNodeFactory* f :
         {SnDB::VRML97nodeFactory, SnDB::OrvaneNodeFactory, SnDB::OrvaneX3DNodeFactory})
        for (int code : {-1, 0, 1, 1000})
            EXPECT_EQ(f->createInstance(code), nullptr);
    for (SnFieldFactory* f : {SnDB::VRML97FieldFactory, SnDB::X3DFieldFactory})
        for (int code : {-1, 0, 1})
            EXPECT_EQ(f->createInstance(code), nullptr);
    GOrvaneNodeFactory sized(0x02, 4);
    EXPECT_EQ(sized.getTable().getCodeCount(), 4);
    for (int code : {-1, 0, 3, 4})
        EXPECT_EQ(sized.createInstance(code), nullptr);
}

TEST(SnFactoryNamesTest, GroupSizes)
{
    using namespace SnFactoryNames;
    ASSERT_EQ(nodeGroupCount, 6);
    EXPECT_EQ(nodeGroups[0].count, 61);   // VRML97, LineSet and the triangle sets
    EXPECT_EQ(nodeGroups[1].count, 110);  // own extensions
    EXPECT_EQ(nodeGroups[2].count, 31);   // X3D additions
    EXPECT_EQ(nodeGroups[3].count, 10);   // NURBS
    EXPECT_EQ(nodeGroups[4].count, 4);
    EXPECT_EQ(nodeGroups[5].count, 4);
    ASSERT_EQ(fieldGroupCount, 4);
    EXPECT_EQ(fieldGroups[0].count, 24);
    EXPECT_EQ(fieldGroups[1].count, 9);
    EXPECT_EQ(fieldGroups[2].count, 28);
    EXPECT_EQ(fieldGroups[3].count, 5);
}

TEST(SnFactoryTableTest, ANameWhoseClassIsNotBuiltCreatesNothing)
{
    const SnFactoryName first[] = {{"Switch", nullptr}, {"Absent", "SnNoSuchClassAnywhere"}};
    const SnFactoryName later[] = {{"Switch", "SnNoSuchSwitchAnywhere"}};
    const SnFactoryGroup groups[] = {{SnFactoryGroup::always, 0, first, 2},
                                     {SnFactoryGroup::anyBitSet, 0x40, later, 1}};
    SnFactoryTable plain(0);
    plain.enterGroups(0, groups, 2, SnNode::info);
    EXPECT_NE(plain.find(GName("Switch")), nullptr);
    EXPECT_EQ(plain.find(GName("Absent")), nullptr);
    // The later meaning is not built: the name must not keep the earlier class.
    SnFactoryTable changed(0);
    changed.enterGroups(0x40, groups, 2, SnNode::info);
    EXPECT_EQ(changed.find(GName("Switch")), nullptr);
    // A class of another kind is not taken.
    const SnFactoryName fieldName[] = {{"SFFloat", nullptr}};
    const SnFactoryGroup fieldGroup[] = {{SnFactoryGroup::always, 0, fieldName, 1}};
    SnFactoryTable wrongKind(0);
    wrongKind.enterGroups(0, fieldGroup, 1, SnNode::info);
    EXPECT_EQ(wrongKind.find(GName("SFFloat")), nullptr);
}

TEST(SnNodeFactoryThreadsTest, CreationOnAnotherThreadGoesOnWhileOneIsUnderWay)
{
    GOrvaneNodeFactory factory(0x08, 0);
    probeFactory = &factory;
    SnNode* node = factory.createInstance(GName("Bitmap"));
    probeFactory = nullptr;
    ASSERT_NE(node, nullptr);
    delete node;
    EXPECT_EQ(madeElsewhere, 1);
}

}  // namespace
