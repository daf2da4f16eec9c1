#pragma once
// The frame step and the floor shared by the navigation and camera tests.

// Seconds the manual clock advances per frame.
constexpr double kFrame = 0.05;
// A floor with its top at y = 0.
const char* const kFloor = "Transform { translation 0 -0.1 0 children Shape { geometry Box "
                           "{ size 40 0.2 40 } } }\n";
