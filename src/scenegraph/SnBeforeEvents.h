#pragma once
// Work that reads the world beside the thread that owns it, finished on that thread before an
// event there reaches other nodes (routes, prototype links, script calls), or a node writes
// values as it draws (a humanoid's skin, a coordinate deformer), either of which may change what
// that work reads. Installed for the current thread while the object lives; it runs at most once.

class SnBeforeEvents {
public:
    using Finish = void (*)(void* context);

    SnBeforeEvents(Finish finish, void* context);
    ~SnBeforeEvents();
    SnBeforeEvents(const SnBeforeEvents&) = delete;
    SnBeforeEvents& operator=(const SnBeforeEvents&) = delete;

    // Runs the finish installed on this thread, if any, and clears it.
    static void Run();

private:
    Finish finish;
    void* context;
    SnBeforeEvents* previous;
};
