#pragma once
// JsMath: the script Math object. Its functions and constants are resolved by name to an id once,
// when the call or member node is built; the random generators share one process-wide state.

#include "base/GName.h"

class VsValue;

class JsMath {
public:
    static constexpr double E = 2.718281828459045;
    static constexpr double LN10 = 2.302585092994046;
    static constexpr double LN2 = 0.6931471805599453;
    static constexpr double PI = 3.141592653589793;
    static constexpr double SQRT1_2 = 0.7071067811865476;
    static constexpr double SQRT2 = 1.4142135623730951;

    enum { unknownFunction = 29, unknownConstant = 9 };

    // The function id for a name written with argumentCount arguments.
    static int functionId(const char* name, int argumentCount);
    // The constant id for a name.
    static int constantId(const char* name);
    // Computes function id from the arguments (y is used only by the two-argument functions).
    static void call(int id, double x, double y, VsValue& out);
    static bool takesTwoArguments(int id);
    static void constant(int id, VsValue& out);

    // x rounded to n decimal places, halves away from zero.
    static double round(double x, int n);
    static double randomGaussian();

    static bool haveNextNextGaussian;
    static double nextNextGaussian;
};
