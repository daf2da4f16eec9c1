// The program itself: `orvane WORLD` opens its window, a close request from outside (what a
// window manager sends when the user closes it) ends it, and it exits with status 0. In the
// sanitizer build this is the leak check of a whole run. `scripts/run WORLD` opens a world named
// from the caller's folder.

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "WindowTestSupport.h"
#include "support/ProcessTempDir.h"

// Last: the X11 headers define names the others use.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace {

// The process id a window's owner wrote on it; 0 when it wrote none.
long WindowPid(Display* display, Window window)
{
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = 0;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data && count == 1 && format == 32)
        pid = long(*reinterpret_cast<unsigned long*>(data));
    if (data)
        XFree(data);
    return pid;
}

// Waits for the next X event until deadline; false when none came in time.
bool NextEvent(Display* display, XEvent& event, std::chrono::steady_clock::time_point deadline)
{
    while (!XPending(display)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd connection {ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, int(left.count()));
    }
    XNextEvent(display, &event);
    return true;
}

// Waits until the process ends or seconds pass; its wait status, or -1 when it did not end.
int WaitForExit(pid_t pid, int seconds)
{
    const int pidfd = int(syscall(SYS_pidfd_open, pid, 0));
    if (pidfd >= 0) {
        pollfd ended {pidfd, POLLIN, 0};
        const int ready = poll(&ended, 1, seconds * 1000);
        close(pidfd);
        if (ready <= 0)
            return -1;
    }
    int status = 0;
    return waitpid(pid, &status, 0) == pid ? status : -1;
}

using OrvaneProgram = WindowTest;

// A program started on the test's display, its window found and closed as a window manager
// closes it.
class ProgramWindow {
public:
    ProgramWindow()
    {
        display = XOpenDisplay(nullptr);
        if (!display)
            return;
        // Top-level windows are the root's children: their mapping is reported to the root.
        XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
        XSync(display, False);
    }
    ~ProgramWindow()
    {
        if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0)
            kill(pid, SIGKILL), waitpid(pid, nullptr, 0);
        if (display)
            XCloseDisplay(display);
    }

    // Starts argv in folder (empty: this one) with its output in the files out and err; answers
    // whether a window of it was mapped within seconds.
    bool Start(const std::vector<std::string>& arguments, const std::string& folder,
               const std::string& out, const std::string& err, int seconds)
    {
        if (!display)
            return false;
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (!folder.empty())
            posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        if (!out.empty())
            posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                             0600);
        if (!err.empty())
            posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                             0600);
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0)
            return false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        XEvent event;
        while (frame == None && NextEvent(display, event, deadline))
            if (event.type == MapNotify && WindowPid(display, event.xmap.window) == pid)
                frame = event.xmap.window;
        return frame != None;
    }

    // Sends the close request of the window manager's protocol; answers the wait status, or -1
    // when the program did not end within seconds.
    int Close(int seconds)
    {
        const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
        const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
        XEvent close {};
        close.xclient.type = ClientMessage;
        close.xclient.window = frame;
        close.xclient.message_type = protocols;
        close.xclient.format = 32;
        close.xclient.data.l[0] = long(deleteWindow);
        close.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, frame, False, NoEventMask, &close);
        XFlush(display);
        const int status = WaitForExit(pid, seconds);
        if (status != -1)
            pid = 0;
        return status;
    }

    pid_t Pid() const { return pid; }

private:
    Display* display = nullptr;
    pid_t pid = 0;
    Window frame = None;
};

std::string FileText(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST_F(OrvaneProgram, ClosingItsWindowEndsItWithStatusZero)
{
    ProgramWindow program;
    ASSERT_TRUE(program.Start({ORVANE_PROGRAM, AppTestWorld("red-box.wrl")}, "", "", "", 60))
        << "the program showed no window";
    const int status = program.Close(60);
    ASSERT_NE(status, -1) << "the program did not end after its window was closed";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(OrvaneProgram, TheRunScriptOpensAWorldNamedFromTheCallersFolder)
{
    // scripts/run builds build/ of the checkout: only a test of that build runs it, so that it
    // has nothing to build.
    const std::string root = std::string(ORVANE_TEST_DATA) + "/../..";
    char built[PATH_MAX], program[PATH_MAX];
    if (!realpath((root + "/build/bin/orvane").c_str(), built) ||
        !realpath(ORVANE_PROGRAM, program) || std::string(built) != program)
        GTEST_SKIP() << "not the checkout's own build";
    const std::string out = ProcessTempDir() + "/run-out.txt";
    const std::string err = ProcessTempDir() + "/run-err.txt";
    ProgramWindow run;
    const auto started = std::chrono::steady_clock::now();
    const bool shown =
        run.Start({root + "/scripts/run", "red-box.wrl"}, AppTestWorld(""), out, err, 300);
    ASSERT_TRUE(shown) << FileText(err);
    RecordProperty("milliseconds_to_window",
                   int(std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - started)
                           .count()));
    // The program runs in the caller's folder (the script ends in it), so File > Open starts
    // there; the configured build folder was not configured again.
    char cwd[PATH_MAX] = {}, caller[PATH_MAX] = {};
    const std::string link = "/proc/" + std::to_string(run.Pid()) + "/cwd";
    ASSERT_GT(readlink(link.c_str(), cwd, sizeof cwd - 1), 0);
    ASSERT_NE(realpath(AppTestWorld("").c_str(), caller), nullptr);
    EXPECT_STREQ(cwd, caller);
    EXPECT_EQ(FileText(err).find("configuring"), std::string::npos) << FileText(err);
    const int status = run.Close(60);
    ASSERT_NE(status, -1);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // The world was named by its absolute path and read without an error.
    EXPECT_EQ(FileText(out), "Loading <" + AppTestWorld("red-box.wrl") + ">\n");
    EXPECT_EQ(FileText(err).find("Error"), std::string::npos) << FileText(err);
    std::remove(out.c_str());
    std::remove(err.c_str());
}

TEST(OrvaneCommandLine, HelpAndMoreThanOneWorldPrintTheUsage)
{
    // Neither opens a window, so no display is needed.
    const struct {
        std::vector<std::string> arguments;
        int status;
        const char* out;
        const char* err;
    } cases[] = {
        {{"--help"}, 0, "usage: orvane [WORLD-OR-URL]\n", ""},
        {{"-h"}, 0, "usage: orvane [WORLD-OR-URL]\n", ""},
        {{"one.wrl", "two.wrl"}, 2, "", "usage: orvane [WORLD-OR-URL]\n"},
        {{"--help", "two.wrl"}, 2, "", "usage: orvane [WORLD-OR-URL]\n"},
    };
    const std::string out = ProcessTempDir() + "/usage-out.txt";
    const std::string err = ProcessTempDir() + "/usage-err.txt";
    for (const auto& c : cases) {
        std::vector<char*> argv {const_cast<char*>(ORVANE_PROGRAM)};
        for (const std::string& argument : c.arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        const int status = WaitForExit(pid, 60);
        ASSERT_NE(status, -1) << c.arguments[0];
        ASSERT_TRUE(WIFEXITED(status)) << c.arguments[0];
        EXPECT_EQ(WEXITSTATUS(status), c.status) << c.arguments[0];
        EXPECT_EQ(FileText(out), c.out) << c.arguments[0];
        EXPECT_EQ(FileText(err), c.err) << c.arguments[0];
    }
    std::remove(out.c_str());
    std::remove(err.c_str());
}
