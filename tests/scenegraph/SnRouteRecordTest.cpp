// ROUTE, IMPORT and EXPORT records.

#include <gtest/gtest.h>

#include "ReadTestNodes.h"
#include "scenegraph/SnCopyContext.h"
#include "scenegraph/SnImportExport.h"
#include "scenegraph/SnRoute.h"
#include "scenegraph/SnRouteConnection.h"

namespace {

// Makes itself the process-wide reporter for as long as it lives and puts the earlier one back
// afterwards. Objects of this type must therefore end in the reverse order of their creation, as
// locals do; otherwise a reporter that is already gone could be reinstalled.
class ErrorsAsCurrent : public RReporter {
public:
    ErrorsAsCurrent() : previous(GReporter::current) { GReporter::current = this; }
    ~ErrorsAsCurrent() override { GReporter::current = previous; }
    GReporter* previous;
};

}  // namespace

TEST(SnRouteRecord, FreshRecordsAndEquality)
{
    SnRoute a, b;
    EXPECT_EQ(a.getFrom(), nullptr);
    EXPECT_EQ(a.getFromIndex(), -1);
    EXPECT_EQ(a.getToIndex(), -1);
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.getFieldData()->getNumFields(), 4);
}

TEST(SnRouteRecord, SetByNamesChecksTypes)
{
    ErrorsAsCurrent errors;
    SnNode* from = new RPair;
    SnNode* to = new RTransform;
    from->setName(GName("F"));
    to->setName(GName("T"));
    auto* record = new SnRoute;
    record->AddRef();
    // count_out is an SFInt32 and does not fit a translation. The refused call returns 0 and
    // leaves the record without ends, so the same record can be tried again below.
    EXPECT_EQ(record->set(from, "count_out", to, "set_translation", true), 0);
    EXPECT_TRUE(errors.has("ROUTE TO T . set_translation, no eventIn of type SFInt32 "));
    EXPECT_EQ(record->getFrom(), nullptr);
    EXPECT_EQ(record->set(from, "nothing", to, "translation", true), 0);
    EXPECT_TRUE(errors.has("ROUTE FROM F . nothing, no such eventOut"));

    SnNode* pair = new RPair;
    EXPECT_EQ(record->set(from, "count_out", pair, "set_count", true), 1);
    EXPECT_EQ(record->getFrom(), from);
    EXPECT_EQ(record->getTo(), pair);
    EXPECT_EQ(record->getFromEventName(), GName("count_out"));
    EXPECT_EQ(record->getToEventName(), GName("set_count"));
    EXPECT_TRUE(record->isUnused());
    record->Release();
    // The record refused this node and never held it. Taking and dropping one reference brings its
    // count back to zero, which frees it.
    to->AddRef();
    to->Release();
}

TEST(SnRouteRecord, LastHolderTakesTheLiveRouteDown)
{
    SnNode* a = new RPair;
    SnNode* b = new RPair;
    a->AddRef();  // a lives on; b dies with the record
    const int out = a->getFieldData()->getFieldIndex("count_out");
    const int in = b->getFieldData()->getFieldIndex("count");
    // The live connection is made separately, and the record is then given the same ends and
    // indices. The record must find exactly this connection when it goes, although it did not
    // create it.
    ASSERT_TRUE(SnNode::addRoute(a, out, b, in, false));
    auto* record = new SnRoute;
    record->AddRef();
    record->set(a, out, b, in);
    EXPECT_NE(a->getField(out)->getConnections(), nullptr);
    record->Release();
    EXPECT_EQ(a->getField(out)->getConnections(), nullptr);
    static_cast<RPair*>(a)->countOut.setValue(3);  // nothing left to reach a deleted node
    a->Release();
}

TEST(SnRouteRecord, CopyMarkingFromAScript)
{
    auto* script = new rtest::SnScript;
    auto* target = new RTransform;
    auto* record = new SnRoute;
    record->AddRef();
    record->set(script, script->getFieldData()->getFieldIndex("url"), target,
                target->getFieldData()->getFieldIndex("translation"));
    SnCopyContext ctx;
    // The record alone is enough to mark both ends, without any PROTO around it, because the route
    // starts at a script.
    EXPECT_TRUE(record->computeCopyOnInstance(ctx));
    EXPECT_TRUE(script->getFlags() & SnNode::copyOnInstance);
    EXPECT_TRUE(target->getFlags() & SnNode::copyOnInstance);
    record->Release();
}

TEST(SnRouteRecord, ImportAndExportReachTheNamedNode)
{
    auto* import = new SnImport;
    import->AddRef();
    // Without a node to stand for, the record has no fields of its own to offer and answers null
    // to both questions.
    EXPECT_EQ(import->getFieldData(), nullptr);
    EXPECT_EQ(import->getField(0), nullptr);
    auto* exported = new SnExport;
    exported->AddRef();
    auto* pair = new RPair;
    exported->node.set(pair, true);
    EXPECT_EQ(exported->getFieldData(), pair->getFieldData());
    EXPECT_EQ(exported->getField("count"), &pair->count);
    // The export hands out the pair's own field and not a copy: name and index 3 both lead to the
    // address of count.
    EXPECT_EQ(exported->getField(3), &pair->count);
    import->setInline(new RGroup);
    import->Release();
    exported->Release();
}
