// The class database's termination at exit.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "TestNodes.h"
#include "scenegraph/SnDB.h"

namespace {

std::string order;
void firstTerm()
{
    order += "1";
}
void secondTerm()
{
    order += "2";
}

TEST(SnDBDeathTest, TerminationRunsClassFunctionsInRegistrationOrder)
{
    // Termination ends the name table, so it runs in a child process.
    EXPECT_EXIT(
        {
            {
                TestNode n;
            }  // the class's table exists
            SnDB::addClassTermFunc(&firstTerm);
            SnDB::addClassTermFunc(&secondTerm);
            SnDB::termClass();
            const bool ok = order == "12" && TestNode::fieldData == nullptr &&
                TestNode::firstInstance && SnDB::classTermFuncs.getLength() == 0;
            std::exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
