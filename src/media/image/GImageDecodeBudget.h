#pragma once
// GImageDecodeBudget: the memory that pictures being decoded may hold at once, over every
// worker thread. A decode takes its share before the decoder allocates anything and gives it
// back when it ends; one that does not fit beside the others waits for them, and one larger than
// the whole budget is refused, so a world of many huge pictures cannot exhaust the machine.

#include <cstdint>

// The total bytes of the decodes in flight (decoder buffers and decoded pixels).
constexpr int64_t kImageDecodeBudget = int64_t(512) << 20;

class GImageDecodeBudget {
public:
    // One decode's share; given back when the object goes.
    class Share {
    public:
        Share() = default;
        ~Share() { Give(); }
        Share(const Share&) = delete;
        Share& operator=(const Share&) = delete;

        // Waits until bytes fit beside the other decodes and holds them (a share held before is
        // given back first). False at once, holding nothing, when bytes exceed the whole budget.
        bool Take(int64_t bytes);
        void Give();
        int64_t Bytes() const { return held; }

    private:
        int64_t held = 0;
    };

    // The budget in force (kImageDecodeBudget unless set) and what is held now.
    static int64_t Limit();
    static int64_t InFlight();
    // The most held at once since the last reset.
    static int64_t Peak();
    static void ResetPeak();
    // Replaces the budget; tests use it to watch decodes wait for each other.
    static void SetLimit(int64_t bytes);
};
