#pragma once
// SnMediaTimes: the start and stop events of the nodes that run on the world clock (audio clips
// and movie textures). A start that arrives while the node plays is kept aside; a stop with the
// same value in the same world time then restarts the node with it.

class SnNode;
class SnSFTime;

class SnMediaTimes {
public:
    // A new start time: while active only remembered, otherwise set (and sent).
    // Answers whether it was set.
    bool start(SnNode& node, SnSFTime& startTime, bool active, double t);
    // A new stop time. While inactive it is set; while active a start kept aside with the same
    // value in the same world time is applied first, and the stop is taken only after the
    // start (at the start too when atStartToo). Answers whether the stop was set.
    bool stop(SnNode& node, SnSFTime& startTime, SnSFTime& stopTime, bool active, double t,
              bool atStartToo);

    // Asks the node's player for one extra call on the next tick.
    static void schedule(SnNode& node);

    double nextEventTime = 0;        // time of the next scheduled start or stop
    double pendingStart = 0;         // a start received while active ...
    double pendingStartArrival = 0;  // ... and the world time at which it came
};
