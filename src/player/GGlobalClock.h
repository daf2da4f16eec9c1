#pragma once
// GGlobalClock: where the player reads the global time that its world clock follows. The
// system clock serves in the program; tests give a clock of their own.

class GGlobalClock {
public:
    virtual ~GGlobalClock() = default;
    // Seconds.
    virtual double GetGlobalTime() = 0;
};

class GSystemClock : public GGlobalClock {
public:
    double GetGlobalTime() override;
};
