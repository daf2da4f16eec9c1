#pragma once
// GFuzzyLogic: the small fuzzy controller that steers the NURBS tessellation scale towards a
// target frame rate. Three rules (too slow, on target, too fast) each pair a triangular set
// over frames per second with a triangular set over a scale step in -1.5 .. 1.5; the answer is
// the area-weighted centre of mass of the output sets clipped at their rules' memberships.

#include <memory>
#include <vector>

// A fuzzy set; the base has no extent.
class GFuzzySetElement {
public:
    virtual ~GFuzzySetElement() = default;
    virtual float GetMembership(float x) { return 0; }
    virtual float GetArea() { return 0; }
    virtual float GetCentreOfMass() { return 0; }

    float degree = 0;  // the clipped height after evaluation
};

// A triangle from left over peak to right.
class GFuzzySetLinearElement : public GFuzzySetElement {
public:
    GFuzzySetLinearElement(float left, float peak, float right)
        : left(left), peak(peak), right(right)
    {
    }
    float GetMembership(float x) override;
    float GetArea() override;
    // The centre of the triangle clipped at degree; stores the clipped area in area.
    float GetCentreOfMass() override;

    float area = 0;
    float left, peak, right;
    float height = 1.0f;
};

class GFuzzyLogic {
public:
    GFuzzyLogic() { Initialize(20); }
    // Builds the rules for a target frame rate, limited to 10 .. 80; answers the target used.
    float Initialize(float target);
    // The scale step for the measured frame rate: negative when too slow, 0 on target.
    float applyLogic(float framesPerSecond);

private:
    struct Rule {
        std::unique_ptr<GFuzzySetElement> input, output;
    };
    std::vector<Rule> rules;
};
