#pragma once
// SnScriptLine: what one maker's line of made scripts holds. A script that makes scripts (through
// createVrmlFromString or createVrmlFromURL, directly or through the scripts it made, however
// deep) is the line's maker; every script of the line shares one record of the scripts alive in
// it and of the nodes and heap the makes that made them brought, held while those scripts live.
// A make that would take the line past its bounds is refused, said once: the maker is stopped,
// the make's nodes are dropped and the script that made it is stopped; from then on the line makes
// nothing (each script of it that tries is stopped), while its scripts whose calls complete go on.

#include <atomic>
#include <cstddef>
#include <cstdint>

class GReporter;
class SnNode;
class SnScript;
class SnScriptHandle;

class SnScriptLine {
public:
    // Bounds of one line (defaults: 10,000 scripts, 1,000,000 nodes, 256 MB); tests set smaller.
    struct Limits {
        int64_t scripts = 10000;
        int64_t nodes = 1000000;
        int64_t bytes = int64_t(256) << 20;
    };
    static void setLimits(const Limits& limits);
    static Limits getLimits();

    // Before maker makes anything: false, stopping maker's call and maker, when its line is spent.
    static bool mayMake(SnScript* maker);
    // After maker's make brought the nodes under roots (and bytes of heap): the scripts among them
    // without a maker take maker as theirs, and the first made script holds the make's nodes and
    // bytes. False when that takes the line past a bound: the nodes are to be dropped.
    static bool charge(SnScript* maker, SnNode* const* roots, int count, int64_t bytes,
                       GReporter* reporter);

    SnScriptLine(const SnScriptLine&) = delete;
    SnScriptLine& operator=(const SnScriptLine&) = delete;

private:
    friend class SnScript;
    explicit SnScriptLine(SnScript* maker);
    ~SnScriptLine();
    void addRef() { ++refs; }
    void release()
    {
        if (--refs == 0)
            delete this;
    }
    bool over() const;

    // Atomic: a world's scripts may be released on a loader thread while its line makes more.
    std::atomic<int> refs {0};
    SnScriptHandle* maker;             // the line's first maker, one count held
    std::atomic<int64_t> scripts {0};  // made scripts alive
    std::atomic<int64_t> nodes {0};    // nodes held by them
    std::atomic<int64_t> bytes {0};
    std::atomic<bool> spent {false};  // refused a make: it makes nothing more
};
