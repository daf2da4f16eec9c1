#pragma once
// The probe's snap command: draws a world through the player on the offscreen device and writes
// the frame as PNG.
//
//   orvane-probe snap FILE -o OUT.png [--size WxH] [--time SECONDS] [--frames N]

// Runs the command on its arguments (after "snap"); answers the exit status.
int snapCommand(int argc, char** argv);
