/*
 * Turns a measured frame rate into a signed scale step. Initialize builds three overlapping rules
 * round the target; applyLogic passes the rate through each input set, hands the membership to the
 * paired output set as its degree and averages the clipped triangles by area. GetCentreOfMass
 * leaves that area behind as a side effect, so it has to run before area is read.
 */
#include "player/GFuzzyLogic.h"

#include <algorithm>

float GFuzzySetLinearElement::GetMembership(float x)
{
    // The strict bounds keep both divisors above zero; at left, at right and beyond them the
    // membership is 0.
    if (peak < x && x < right)
        return (right - x) * height / (right - peak);
    if (left < x && x <= peak)
        return (x - left) * height / (peak - left);
    return 0;
}

float GFuzzySetLinearElement::GetArea()
{
    return height * 0.5f * (peak - left) + height * 0.5f * (right - peak);
}

float GFuzzySetLinearElement::GetCentreOfMass()
{
    const double d = degree;
    // e and f are where degree cuts the two sides: -0.5, 0, 0.5 at degree 0.5 gives -0.25 and
    // 0.25, area 0.375.
    const double e = left + (peak - left) * d;
    const double f = right - (right - peak) * d;
    const double a1 = (e - left) * 0.5 * d;
    const double a2 = d * (f - e);
    const double a3 = d * (right - f) * 0.5;
    const double total = a1 + a2 + a3;
    area = float(total);
    if (total == 0)
        return 0;
    return float((a1 * ((e - left) * 0.666 + left) + a2 * ((f - e) * 0.5 + e) +
                  a3 * ((right - f) * 0.333 + f)) /
                 total);
}

float GFuzzyLogic::Initialize(float target)
{
    const float t = target < 10 ? 10.0f : std::min(target, 80.0f);
    rules.clear();
    auto rule = [this](float l, float p, float r, float ol, float op, float orr) {
        Rule made;
        made.input = std::make_unique<GFuzzySetLinearElement>(l, p, r);
        made.output = std::make_unique<GFuzzySetLinearElement>(ol, op, orr);
        rules.push_back(std::move(made));
    };
    rule(-20, (t - 2 - 20) * 0.5f, t - 2, -1.5f, -1, -0.5f);  // too slow
    rule(t - 20, t, t + 20, -0.5f, 0, 0.5f);                  // on target
    rule(t + 2, 0.5f * (t + 2 + 150), 150, 0.5f, 1, 1.5f);    // too fast
    return t;
}

float GFuzzyLogic::applyLogic(float framesPerSecond)
{
    if (rules.empty())
        return 0;
    for (Rule& rule : rules)
        rule.output->degree = rule.input->GetMembership(framesPerSecond);
    double weighted = 0, areas = 0;
    for (Rule& rule : rules) {
        const float centre = rule.output->GetCentreOfMass();
        const float area = static_cast<GFuzzySetLinearElement&>(*rule.output).area;
        weighted += double(centre) * area;
        areas += area;
    }
    // At 150 frames per second or more no rule matches, so the step is 0.
    return areas == 0 ? 0.0f : float(weighted / areas);
}
