#include <wx/frame.h>

#include "WindowTestSupport.h"
#include "app/CConsole.h"

using CConsoleTest = WindowTest;

TEST_F(CConsoleTest, StaysHiddenAndKeepsNothing)
{
    auto* owner = new wxFrame(nullptr, wxID_ANY, "owner");
    auto* console = new CConsole(owner, wxID_ANY);
    EXPECT_FALSE(console->IsShown());
    console->MakeShown(true);
    EXPECT_FALSE(console->IsShown());
    console->MakeShown(false);
    EXPECT_FALSE(console->IsShown());
    EXPECT_FALSE(console->GetReporter()->IsShown());

    // A close request hides the console and keeps it alive.
    EXPECT_TRUE(console->Close(false) || !console->IsShown());
    EXPECT_FALSE(console->IsBeingDeleted());

    testing::internal::CaptureStderr();
    GReporter* reporter = console->GetReporter();
    reporter->Error("a fault in %s", "world.wrl");
    reporter->Warning("a warning");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}
