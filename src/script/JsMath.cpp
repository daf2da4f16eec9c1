/*
 * Turns the names of script math functions and constants into small ids and computes results from
 * those ids. functionId and constantId do the lookup and answer an unknown id when nothing
 * matches; call and constant later take the id and either store a number in out or destruct it. A
 * new function needs an entry in the name table and a case in the switch under the same id, and
 * one with two arguments also a place in takesTwoArguments. randomGaussian keeps a spare value
 * between calls.
 */
#include "script/JsMath.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/math/Noise.h"
#include "script/VsValue.h"

bool JsMath::haveNextNextGaussian = false;
double JsMath::nextNextGaussian = 0;

namespace {

struct MathName {
    const char* name;
    int id;
    bool twoArguments;  // matches only when exactly two arguments are written
};

// Tested in this order: the two-argument round comes before the one-argument one.
const MathName mathFunctions[] = {
    {"abs", 0, false},     {"acos", 1, false},
    {"asin", 2, false},    {"atan", 3, false},
    {"ceil", 4, false},    {"cos", 5, false},
    {"exp", 6, false},     {"floor", 7, false},
    {"log", 8, false},     {"max", 9, true},
    {"min", 10, true},     {"pow", 11, true},
    {"random", 12, false}, {"round", 25, true},
    {"round", 13, false},  {"sin", 14, false},
    {"sqrt", 15, false},   {"tan", 16, false},
    {"atan2", 17, true},   {"randomGaussian", 18, false},
    {"sinh", 20, false},   {"cosh", 19, false},
    {"tanh", 21, false},   {"noise", 22, false},
    {"isNan", 26, false},  {"isFinite", 27, false},
    {"logb", 28, false},
};

// In the same order as values in constant(): an index here plus firstConstantId is the id. PI has
// index 3, so its id is 6 and constant() reads values[6 - 3].
const char* const mathConstants[] = {"E", "LN10", "LN2", "PI", "SQRT1_2", "SQRT2"};
const int firstConstantId = 3;

}  // namespace

int JsMath::functionId(const char* name, int argumentCount)
{
    // With two arguments round matches id 25; with one it goes on to id 13. max written with three
    // arguments matches nothing and gives unknownFunction.
    for (const MathName& f : mathFunctions)
        if (std::strcmp(f.name, name) == 0 && (!f.twoArguments || argumentCount == 2))
            return f.id;
    return unknownFunction;
}

bool JsMath::takesTwoArguments(int id)
{
    return id == 9 || id == 10 || id == 11 || id == 17 || id == 25;
}

int JsMath::constantId(const char* name)
{
    for (int i = 0; i < int(sizeof mathConstants / sizeof *mathConstants); i++)
        if (std::strcmp(mathConstants[i], name) == 0)
            return firstConstantId + i;
    return unknownConstant;
}

void JsMath::constant(int id, VsValue& out)
{
    static const double values[] = {E, LN10, LN2, PI, SQRT1_2, SQRT2};
    if (id >= firstConstantId && id < unknownConstant)
        out.setNumber(values[id - firstConstantId]);
    else
        out.destruct();
}

double JsMath::round(double x, int n)
{
    // Scales to one digit more than asked, adds half a unit of the last kept digit away from zero
    // and cuts. For x = -2.5 and n = 0 the steps are -25, -30 and -3.
    double v = x * std::pow(10.0, n + 1);
    v = x >= 0 ? v + 5 : v - 5;
    v = std::trunc(v / 10);
    return v / std::pow(10.0, n);
}

double JsMath::randomGaussian()
{
    // The loop below yields two values at a time. The second is kept, so the next call answers it
    // without drawing random numbers.
    if (haveNextNextGaussian) {
        haveNextNextGaussian = false;
        return nextNextGaussian;
    }
    double a, b, s;
    do {
        a = 2 * drand48() - 1;
        b = 2 * drand48() - 1;
        s = a * a + b * b;
    } while (s >= 1 || s == 0);  // s == 0 would divide by zero below
    const double m = std::sqrt(-2 * std::log(s) / s);
    nextNextGaussian = b * m;
    haveNextNextGaussian = true;
    return a * m;
}

void JsMath::call(int id, double x, double y, VsValue& out)
{
    double r;
    switch (id) {
    case 0:
        r = std::fabs(x);
        break;
    case 1:
        r = std::acos(x);
        break;
    case 2:
        r = std::asin(x);
        break;
    case 3:
        r = std::atan(x);
        break;
    case 4:
        r = std::ceil(x);
        break;
    case 5:
        r = std::cos(x);
        break;
    case 6:
        r = std::exp(x);
        break;
    case 7:
        r = std::floor(x);
        break;
    case 8:
        r = std::log(x);
        break;
    case 9:
        r = x > y ? x : y;
        break;
    case 10:
        r = x < y ? x : y;
        break;
    case 11:
        r = std::pow(x, y);
        break;
    case 12:
        r = drand48();
        break;
    case 13:
        // Halves go up here, not away from zero: -2.5 gives -2, while id 25 with zero decimals
        // gives -3.
        r = std::floor(x + 0.5);
        break;
    case 14:
        r = std::sin(x);
        break;
    case 15:
        r = std::sqrt(x);
        break;
    case 16:
        r = std::tan(x);
        break;
    case 17:
        r = std::atan2(x, y);
        break;
    case 18:
        r = randomGaussian();
        break;
    case 19:
        r = std::cosh(x);
        break;
    case 20:
        r = std::sinh(x);
        break;
    case 21:
        r = std::tanh(x);
        break;
    case 22:
        r = double(Noise1(float(x)));
        break;
    // NaN needs its own test, because fmin passes over it and would answer 400.
    case 25: {
        // The decimal count is clamped: pow overflows to infinity far below the int range anyway.
        const double n = std::isnan(y) ? 0 : std::fmax(-400.0, std::fmin(400.0, y));
        r = round(x, int(n));
        break;
    }
    case 26:
        r = std::isnan(x) ? 1 : 0;
        break;
    case 27:
        r = std::isinf(x) ? 0 : 1;
        break;
    case 28:
        r = std::ilogb(x);
        break;
    default:
        out.destruct();
        return;
    }
    out.setNumber(r);
}
