/*
 * Declares a small class hierarchy with runtime type records, then checks what the records hold,
 * how IsA follows their bases, how objects are created from them and how they are linked in a
 * list. The declaring macro inside a class pairs with an implementing one at file scope, which has
 * to name the same bases as the C++ declaration. RtBoth has two bases and so tests more than a
 * single chain. The last test compares IsA with walkIsA, a plain recursive search over the same
 * records.
 */
#include "base/TypeInfo.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

class RtA : public RTRoot {
    RT_DECLARE_TYPE(RtA);
};

class RtB : public RtA {
    RT_DECLARE_ABSTRACT_TYPE(RtB);
    virtual void pure() = 0;
};

class RtC : public RtB {
    RT_DECLARE_TYPE(RtC);
    void pure() override { }
    // The extra data makes RtC larger than its base, so the size of RtB in its record would be
    // noticed.
    int payload[4] = {};
};

class RtSibling : public RtA {
    RT_DECLARE_TYPE(RtSibling);
};

class RtMixin : public RTRoot {
    RT_DECLARE_ABSTRACT_TYPE(RtMixin);
};

// Both bases derive from RTRoot without virtual inheritance, so an RtBoth contains two RTRoot
// parts.
class RtBoth : public RtSibling, public RtMixin {
    RT_DECLARE_TYPE(RtBoth);
};

}  // namespace

// The records named as bases are the links that IsA follows. RtBoth uses the form that takes a
// factory and a list, since it has two bases.
RT_IMPLEMENT_TYPE(RtA, RTRoot)
RT_IMPLEMENT_ABSTRACT_TYPE(RtB, RtA)
RT_IMPLEMENT_TYPE(RtC, RtB)
RT_IMPLEMENT_TYPE(RtSibling, RtA)
RT_IMPLEMENT_ABSTRACT_TYPE(RtMixin, RTRoot)
RT_IMPLEMENT_TYPE_BASES(RtBoth, &RtBoth::New, &RtSibling::info, &RtMixin::info)
RTRoot* RtBoth::New()
{
    // A direct conversion to RTRoot* would be ambiguous and fail to compile; the cast chooses the
    // part inside RtSibling.
    return static_cast<RtSibling*>(new RtBoth);
}

TEST(TypeInfo, RecordsDescribeTheirClass)
{
    EXPECT_STREQ(RtC::info.name, "RtC");
    EXPECT_EQ(RtC::info.secondName, RtC::info.name);
    EXPECT_EQ(RtC::info.flags, 0);
    EXPECT_EQ(RtC::info.instanceSize, (int)sizeof(RtC));
    // The list of bases ends with a null entry. RTRoot has no list at all, so a walk must test the
    // pointer before reading from it.
    EXPECT_EQ(RtC::baseInfo[0], &RtB::info);
    EXPECT_EQ(RtC::baseInfo[1], nullptr);
    EXPECT_STREQ(RTRoot::info.name, "RtRoot");
    EXPECT_EQ(RTRoot::info.bases, nullptr);
    EXPECT_EQ(RTRoot::info.factory, nullptr);
}

TEST(TypeInfo, IsAFollowsEveryBase)
{
    RtC c;
    EXPECT_TRUE(c.IsA(RtC::info));
    EXPECT_TRUE(c.IsA(RtB::info));
    EXPECT_TRUE(c.IsA(RtA::info));
    EXPECT_TRUE(c.IsA(RTRoot::info));
    EXPECT_FALSE(c.IsA(RtSibling::info));

    RtA a;
    EXPECT_FALSE(a.IsA(RtB::info));

    RtBoth both;
    // Asking through the RtSibling reference shows that the answer comes from the object's own
    // class: RtSibling has no link to RtMixin.
    const RtSibling& asSibling = both;
    EXPECT_TRUE(asSibling.IsA(RtMixin::info));
    EXPECT_TRUE(asSibling.IsA(RtA::info));
    EXPECT_FALSE(asSibling.IsA(RtC::info));
}

TEST(TypeInfo, IdAndClassNameAreTheMostDerived)
{
    RtC c;
    const RTRoot& root = c;
    EXPECT_TRUE(root.Id() == &RtC::info);
    EXPECT_TRUE(root.Id() != RtB::info);
    EXPECT_STREQ(root.ClassName(), "RtC");
    RTRoot plain;
    EXPECT_STREQ(plain.ClassName(), "RtRoot");
}

TEST(TypeInfo, NewCreatesByClass)
{
    // A record without a factory gives null, and so does a TypeId made without a record.
    EXPECT_EQ(TypeId(RtB::info).New(), nullptr);
    EXPECT_EQ(TypeId(RTRoot::info).New(), nullptr);
    EXPECT_EQ(TypeId().New(), nullptr);
    // The caller owns the object that New returns.
    std::unique_ptr<RTRoot> made(TypeId(RtC::info).New());
    ASSERT_TRUE(made);
    EXPECT_STREQ(made->ClassName(), "RtC");
    EXPECT_NE(dynamic_cast<RtC*>(made.get()), nullptr);
}

TEST(TypeInfo, EveryRecordIsOnTheList)
{
    // The three records are counted wherever they occur, so the order of the list does not matter.
    int found = 0;
    for (const TypeInfo* t = TypeInfo::root; t; t = t->next)
        if (t == &RtA::info || t == &RtC::info || t == &RTRoot::info)
            ++found;
    EXPECT_EQ(found, 3);
}

namespace {

// A record counts as its own kind; otherwise each base is searched depth first until one leads to
// the other record.
bool walkIsA(const TypeInfo* record, const TypeInfo* other)
{
    if (record == other)
        return true;
    if (record->bases)
        for (const TypeInfo** b = record->bases; *b; ++b)
            if (walkIsA(*b, other))
                return true;
    return false;
}

}  // namespace

// Answers come from each record's chain of bases, found at its first test: every record asked of
// every other, again and again and from another thread, answers as a walk over the bases does.
TEST(TypeInfo, RememberedAnswersStayRight)
{
    std::vector<const TypeInfo*> records;
    for (const TypeInfo* t = TypeInfo::root; t; t = t->next)
        records.push_back(t);
    // Without this check an empty list would pass, as no pair would be compared.
    ASSERT_GE(records.size(), 6u);
    // Repeating the rounds asks for each pair again after its first answer. A disagreement adds 1
    // to the caller's counter.
    const auto askAll = [&records](int& wrong) {
        for (int round = 0; round < 3; ++round)
            for (const TypeInfo* a : records)
                for (const TypeInfo* b : records)
                    wrong += a->IsA(b) != walkIsA(a, b);
    };
    int wrong = 0, wrongThere = 0;
    askAll(wrong);
    // This thread starts after the first run has ended and has its own counter, which is read
    // after the join. std::ref is needed because std::thread copies its arguments.
    std::thread other(askAll, std::ref(wrongThere));
    other.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(wrongThere, 0);
}
