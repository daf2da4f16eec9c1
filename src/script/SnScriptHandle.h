#pragma once
// SnScriptHandle: a counted record through which holders outside the scene (a host, a pending
// call) refer to a Script node without keeping it alive. The node holds one count and clears
// the back pointer when it goes, so a holder that outlives the node finds null, not freed memory.

class SnScript;

class SnScriptHandle {
public:
    SnScriptHandle(const SnScriptHandle&) = delete;
    SnScriptHandle& operator=(const SnScriptHandle&) = delete;

    void AddRef() { count++; }
    void Release()
    {
        if (--count == 0)
            delete this;
    }
    int getCount() const { return count; }
    // The Script node, or null once it has been destroyed.
    SnScript* getNode() const { return node; }

private:
    friend class SnScript;
    explicit SnScriptHandle(SnScript* script) : node(script) { }
    ~SnScriptHandle() = default;

    SnScript* node;
    int count = 0;
};
