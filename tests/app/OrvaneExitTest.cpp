// The program itself: `orvane WORLD` opens its window, a close request from outside (what a
// window manager sends when the user closes it) ends it, and it exits with status 0. In the
// sanitizer build this is the leak check of a whole run.

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <string>

#include "WindowTestSupport.h"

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

}  // namespace

TEST_F(OrvaneProgram, ClosingItsWindowEndsItWithStatusZero)
{
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const Window root = DefaultRootWindow(display);
    // Top-level windows are the root's children: their mapping is reported to the root.
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const std::string program = ORVANE_PROGRAM;
    const std::string world = AppTestWorld("red-box.wrl");
    char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(world.c_str()),
                          nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    Window frame = None;
    XEvent event;
    while (frame == None && NextEvent(display, event, deadline))
        if (event.type == MapNotify && WindowPid(display, event.xmap.window) == pid)
            frame = event.xmap.window;
    ASSERT_NE(frame, None) << "the program showed no window";

    // The close request of the window manager's protocol.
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

    const int status = WaitForExit(pid, 60);
    if (status == -1)
        kill(pid, SIGKILL), waitpid(pid, nullptr, 0);
    ASSERT_NE(status, -1) << "the program did not end after its window was closed";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    XCloseDisplay(display);
}
