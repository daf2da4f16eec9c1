#pragma once
// GNurbsShell: a shell that holds a rational B-spline surface and turns itself into a regular
// grid of triangles when it is drawn or picked.
//
// Step counts start from the node's tessellation values, stay within per-surface limits and
// are re-chosen before every draw from a quality scale (and, in modes 1 and 3, from the size
// of the surface in world units), with a 25 % hysteresis. Every count is of the form 4k + 3.
// Basis functions are split into per-span polynomials once per knot vector; their values and
// derivatives at the samples are cached until the counts change. Control points are
// homogeneous (x, y, z already multiplied by w).

#include <cstdint>
#include <vector>

#include "geometry/GShell.h"

class GglRenderTraversal;

class GNurbsShell : public GShell {
    SN_NODE_DECLARE(GNurbsShell);

public:
    GNurbsShell();
    ~GNurbsShell() override;

    // Takes the surface: uDimension x vDimension points of three floats, u fastest; weights
    // (none: all 1; one: shared; one per point; any other count: all 1); knot vectors of
    // dimension + order values each (null: the default clamped vector). The caller has
    // checked orders, counts and knots. Answers 1.
    int Init(int uDimension, int vDimension, int uOrder, int vOrder, const float* controlPoint,
             int weightCount, const float* weight, const float* uKnot, const float* vKnot,
             int uTessellation, int vTessellation);
    int Init(int uDimension, int vDimension, int uOrder, int vOrder, const float* controlPoint,
             int weightCount, const double* weight, const double* uKnot, const double* vKnot,
             int uTessellation, int vTessellation);
    // New x, y, z for every control point (points[u + v * uDimension]); weights stay.
    void setControlPoints(int count, const Point3<float>* points);
    // New weights by the rule of Init.
    void setWeight(int count, const float* weights);
    void setWeight(int count, const double* weights);
    // The quality scale of the next draws (1: the node's own tessellation). Answers 1.
    int SetRenderQuality(float scale);

    // Step limits and base counts from the node's values: 0 means twice the dimension, -n
    // means n times it.
    void InitTessellationValues(int uTessellation, int vTessellation);
    void SetTessellationLimits(int uMin, int vMin, int uMax, int vMax);
    // Chooses the step counts for a draw in mode (1, 3: by size; others: by scale). 1 when
    // the counts were (re)chosen, 0 when the change stayed within the hysteresis.
    int ComputeTessellationValues(int mode);
    // Evaluates the grid: 1 when done, 0 before the limits exist, -1 when out of memory.
    int ComputeShell();
    // The diagonal of the shell's box carried by m1 then m2, at most 1.
    float ComputeBBSurface(const Matrix& m1, const Matrix& m2, float, float);
    // Chooses the counts for the traversal's mode and brings the grid up to date, without
    // drawing; the trimmed shell shares this step.
    void Tessellate(GglRenderTraversal& t);
    // Brings a stale grid up to date for picking, at no more than twice the base counts.
    void PrepareForPick();

    void ComputeBasisCoefficients();
    void EvaluateBasisFunctions();

    // The box of the control points divided by their weights; empty without points.
    void ComputeBBox(BBox3<float>& box) const override;
    BBox3<float>* GetBBox() override;

    using GShell::Do;
    int Do(GBBoxTraversal& t) override;
    int Do(GglRenderTraversal& t) override;
    int Do(GRaySelectTraversal& t) override;

    // The parameter domain and the sample parameters of the current grid (vertex i * (vSteps
    // + 1) + j lies at (uParameter(i), vParameter(j))).
    float uDomainStart() const { return uKnot.empty() ? 0 : uKnot[size_t(uDegree)]; }
    float uDomainEnd() const { return uKnot.empty() ? 0 : uKnot[size_t(uDimension)]; }
    float vDomainStart() const { return vKnot.empty() ? 0 : vKnot[size_t(vDegree)]; }
    float vDomainEnd() const { return vKnot.empty() ? 0 : vKnot[size_t(vDimension)]; }
    float uParameter(int i) const { return uSample[size_t(i)]; }
    float vParameter(int j) const { return vSample[size_t(j)]; }
    // Grows each time ComputeShell evaluates the grid anew.
    uint32_t generation = 0;

    bool pointsValid = false, facesValid = false, tessellationChanged = false;
    bool limitsReady = false;
    int32_t uSpans = 0, vSpans = 0;
    int32_t uDimension = 0, vDimension = 0;
    int32_t uKnotCount = 0, vKnotCount = 0;
    int32_t uDegree = 0, uOrder = 1, vDegree = 0, vOrder = 1;
    int32_t uSteps = 0, uMinSteps = 0, uMaxSteps = 0;
    int32_t vSteps = 0, vMinSteps = 0, vMaxSteps = 0;
    int32_t uEvaluatedSteps = 0, vEvaluatedSteps = 0;
    int32_t uBaseSteps = 0, vBaseSteps = 0;
    float screenSize = 0;
    float baseQuality = 0;
    float renderQuality = 0;

    // Counts of the form 4k + 3: x with its two low bits set.
    static int r3(int x) { return ((x + 4) & ~3) - 1; }
    // The grid never exceeds one sub-mesh: this many vertices and this many triangles.
    static constexpr int maxGridVertices = 32767;

private:
    void setPoints(const float* controlPoint);
    // One direction's samples: parameters, spans, basis values and derivatives.
    void evaluateDirection(int steps, int degree, int dimension, int spans,
                           const std::vector<float>& knots, const std::vector<double>& coefficients,
                           std::vector<float>& sample, std::vector<int32_t>& sampleSpan,
                           std::vector<float>& basis, std::vector<float>& derivative);

    std::vector<float> controlPoints;  // u-major records of x, y, z, w
    std::vector<float> uKnot, vKnot;
    // Per span, per basis function, per power: coefficient of t^k (index k + order * (j +
    // span * order)).
    std::vector<double> uCoefficients, vCoefficients;
    std::vector<float> uBasis, vBasis, uBasisDerivative, vBasisDerivative;
    std::vector<float> uSample, vSample;
    std::vector<int32_t> uSampleSpan, vSampleSpan;
};
