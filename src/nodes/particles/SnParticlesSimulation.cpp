// The particle simulation: the frame step, emission from the cone, the sphere or an emitter
// surface, motion, ageing, fading, removal and the sparks of ground impacts.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "geometry/GShell.h"
#include "geometry/GVertex.h"
#include "nodes/particles/SnParticles.h"
#include "render/GCamera.h"
#include "render/GMatrixStack.h"
#include "render/GSnglRenderTraversal.h"
#include "render/IBrowserContext.h"

namespace {

// Advances the particle set once per frame. FrameStep works out a smoothed time step and the
// viewer's distance, has InitGenerator rebuild the emitter's triangle table when the emitter has
// changed, and hands over to Update. Update first moves, ages and removes the records on liveList,
// letting SpawnSparks add sparks where particles hit the ground, and then emits new ones through
// the cone or SampleSurface. Records come from TakeRecord and go back through Recycle, while
// liveCount and sparkCount must follow each link and unlink. Emission is paced by emitClock, which
// carries over from one step to the next.
constexpr float kPiSingle = 3.14159274f;
constexpr double kPi = 3.14159265358979323846;
// The largest creation rate taken as it stands, in particles per second: more could never be
// emitted, since one step emits at most kMaxEmittedPerStep.
constexpr float kMaxCreationRate = float(SnParticles::kMaxEmittedPerStep);

// A spark's uniform draw: the C library's generator scaled by its largest value.
float sparkDraw()
{
    return float(std::rand()) / 2147483647.0f;
}

}  // namespace

// Variation only lowers a value when the draw is positive: x = 10, v = 0.2 and a draw of 0.5 give
// 9. With v at zero or below, no number is taken from the seed.
float SnParticles::Vary(float x, float v)
{
    return v > 0 ? x * (1 - v * variationSeed.Next()) : x;
}

int SnParticles::LiveCap()
{
    const int32_t wanted = maxParticles.getValue();
    // A negative maxParticles is out of range too, so it ends at kMaxLiveParticles rather than at
    // zero.
    if (wanted >= 0 && wanted <= kMaxLiveParticles)
        return wanted;
    if (!(warned & warnedMaxParticles)) {
        char text[160];
        std::snprintf(text, sizeof text, "maxParticles %d is capped at %d live particles",
                      int(wanted), kMaxLiveParticles);
        WarnOnce(warnedMaxParticles, text);
    }
    return kMaxLiveParticles;
}

float SnParticles::UsableRate()
{
    const float rate = creationRate.getValue();
    // NaN fails both comparisons and so reaches the fallback, where it counts as 0 like a negative
    // rate; only a rate that is too large becomes kMaxCreationRate.
    if (rate >= 0 && rate <= kMaxCreationRate)
        return rate;
    if (!(warned & warnedCreationRate)) {
        char text[160];
        std::snprintf(text, sizeof text, "creationRate %g is capped at %g particles per second",
                      double(rate), double(std::isnan(rate) || rate < 0 ? 0 : kMaxCreationRate));
        WarnOnce(warnedCreationRate, text);
    }
    return std::isnan(rate) || rate < 0 ? 0 : kMaxCreationRate;
}

int SnParticles::FrameStep(GglRenderTraversal& t)
{
    IBrowserContext* browser = t.player ? t.player : getBrowser();
    if (!browser)
        return 0;
    const double now = browser->getTime();
    // Written as a negated comparison so that a NaN time is turned away as well. A second call at
    // the same time changes nothing, so the set advances once per time value.
    if (!(now > lastFrameTime))
        return 0;

    GMatrixStack* element = GMatrixStack::Current(t);
    const Matrix model = element ? element->transformation : Matrix();
    float distance = 1;
    if (lodRange.getValue() > 0) {
        Point3<float> viewer = t.camera ? t.camera->position : Point3<float>();
        // With emitLocal the emitter position is in the node's own coordinates, so the viewer is
        // brought there before the two are subtracted.
        if (emitLocal.getValue() && element)
            viewer = element->GetInverse() * viewer;
        distance = (emitterPosition.getValue() - viewer).Length();
        if (t.distanceScaled && t.distanceScale > 0)
            distance /= t.distanceScale;
    }

    const double raw = now - lastFrameTime;
    double lastDraw = 0;
    if (t.IsA(GSnglRenderTraversal::info))
        lastDraw = static_cast<GSnglRenderTraversal&>(t).frameDuration / 1000.0;
    // A normal step is nine tenths the new interval and one tenth the old step: 0.02 before and
    // 0.03 now give 0.029. When the interval exceeds the last draw time by more than 0.1 s, the
    // draw time stands in, so a pause of 0.5 s after a 0.02 s draw moves the particles by 0.02 s
    // only.
    frameStep = raw > lastDraw + 0.1 ? lastDraw : 0.1 * frameStep + 0.9 * raw;
    lastFrameTime = now;

    if (emitterChanged)
        InitGenerator(t);
    return Update(now, frameStep, distance, model);
}

void SnParticles::InitGenerator(GTraversal& t)
{
    if (!emitterChanged)
        return;
    SnNode* node = emitter.getValue() ? emitter.getValue()->Eval(t) : nullptr;
    if (node && node->IsA(SnGeometryNode::info)) {
        auto* g = static_cast<SnGeometryNode*>(node);
        // The node may be its own emitter; it is then not asked to build its shell from inside its
        // own step.
        if (!g->getShell() && g != this)
            g->BuildShell(t);
        if (!surfaceEmitter)
            surfaceEmitter = new SURFACE_EMITTER;
        SURFACE_EMITTER& e = *surfaceEmitter;
        if (GShell* s = g->getShell()) {
            e.shell = s;
            s->GetVN();
            e.vertexCount = s->GetVertexCnt();
            e.triangles.Resize(0);
            e.triangleFaces.Resize(0);
            e.triangleCount = std::max(0, s->ComputeTriangles(e.triangles, e.triangleFaces, 0));
            // A triangle takes four entries, of which SampleSurface reads the last three as vertex
            // indices. The count is held to what the array contains: 12 entries allow at most 3
            // triangles.
            e.triangleCount = std::min(e.triangleCount, e.triangles.getLength() / 4);
        }
        // The emitter record is kept even with no triangles. Update tests for that case and emits
        // nothing, whereas a null surfaceEmitter would make it emit from the cone.
        if (e.triangleCount <= 0) {
            char text[200];
            std::snprintf(text, sizeof text,
                          "the emitter %s has no surface to emit from: nothing is emitted",
                          g->GetType());
            WarnOnce(warnedEmitter, text);
        }
    } else {
        delete surfaceEmitter;
        surfaceEmitter = nullptr;
    }
    emitterChanged = false;
}

// Picks a triangle by index, whatever its area, and blends its corners into a point and a normal.
// On false both outputs are left untouched, so the caller's values stand.
bool SnParticles::SampleSurface(const Matrix& model, Point3<float>& position,
                                Point3<float>& direction)
{
    SURFACE_EMITTER& e = *surfaceEmitter;
    if (!e.shell || e.triangleCount <= 0)
        return false;
    const float r0 = e.seed.Next();
    // Rounds to the nearest index: with 3 triangles a draw of 0.6 gives 1.2 + 0.5, hence index 1.
    // The clamp keeps rounding from passing the last triangle.
    const int i = std::clamp(int(r0 * float(e.triangleCount - 1) + 0.5f), 0, e.triangleCount - 1);
    const int* run = e.triangles.getData() + 4 * i;
    GVertex v[3];
    e.shell->RestoreVertexNormals();
    for (int k = 0; k < 3; ++k) {
        const int index = run[k + 1];
        if (index < 0 || index >= e.vertexCount || index >= e.shell->GetVertexCnt())
            return false;
        e.shell->GetVertex(index, v[k]);
    }
    // The second weight is drawn from what the first leaves, so the three sum to 1: draws of 0.5
    // and 0.5 give w1 = 0.5, w2 = 0.25 and w0 = 0.25.
    const float w1 = e.seed.Next();
    const float w2 = (1 - w1) * e.seed.Next();
    const float w0 = 1 - (w1 + w2);
    const Point3<float> p = v[0].position * w0 + v[1].position * w1 + v[2].position * w2;
    const Point3<float> n = v[0].normal * w0 + v[1].normal * w1 + v[2].normal * w2;
    // Records in the node's own coordinates are placed by the model matrix when drawn: only
    // world-coordinate records take it here.
    const bool world = !emitLocal.getValue();
    position = (world ? model * p : p) + emitterPosition.getValue();
    direction = world ? RotateOnly(model, n) : n;
    return true;
}

// Pushes the sparks onto whatever chain liveList holds at the time; Update relies on this to
// collect them apart. False means that no record could be had, and sparks already linked stay
// linked.
bool SnParticles::SpawnSparks(const PARTICLE_LIST& p, double time)
{
    int count = numSparks.getValue();
    if (count > kMaxSparksPerImpact) {
        char text[160];
        std::snprintf(text, sizeof text, "numSparks %d is capped at %d sparks per impact", count,
                      kMaxSparksPerImpact);
        WarnOnce(warnedSparks, text);
        count = kMaxSparksPerImpact;
    }
    // All impacts share the budget of kMaxLiveSparks. Once it is used up the count is zero and the
    // loop does not run.
    count = std::min(count, kMaxLiveSparks - sparkCount);
    Point3<float> colour;
    float alpha = 1;
    DrawnColor(p, colour, alpha);
    for (int i = 0; i < count; ++i) {
        PARTICLE_LIST* s = TakeRecord();
        if (!s)
            return false;
        s->next = liveList;
        liveList = s;
        ++sparkCount;
        s->isSpark = 1;
        // The ground is the plane y = 0, so a spark starts with its centre one radius up, just
        // touching it. The ground test in Update is strict, and this height alone does not meet
        // it.
        s->startPosition = Point3<float>(p.position.x, p.radius, p.position.z);
        s->radius = p.radius;
        const double theta = double(sparkDraw()) * kPi * 2;
        const double phi = double(sparkDraw()) * kPi / 4;
        const float u3 = sparkDraw();
        // A quarter of the particle's horizontal velocity carries over, and its vertical velocity
        // is dropped. The random part points upward within a cone: phi = 0 and u3 = 0.5 give a
        // rise of 0.75.
        s->startVelocity =
            Point3<float>(float(0.25 * p.velocity.x + std::cos(theta) * std::sin(phi)),
                          float(1.5 * u3 * std::cos(phi)),
                          float(0.25 * p.velocity.z + std::sin(theta) * std::sin(phi)));
        s->position = s->startPosition;
        s->velocity = s->startVelocity;
        if (directionAlign.getValue())
            s->orientation.Set(Point3<float>(0, -1, 0), s->velocity);
        s->startColor = colour;
        s->startAlpha = alpha;
        s->endColor = sparkFadeColor.getValue();
        // A spark from a half-faded particle must not grow more opaque as it fades, so its end
        // alpha is held to its starting alpha.
        s->endAlpha = std::min(fadeAlpha.getValue(), alpha);
        s->fadeWeight = 1;
        s->birthTime = time;
        s->lifeLeft = Vary(float(maxLifeTime.getValue()), maxLifeTimeVariation.getValue());
        s->fadeStart = 0;
        s->sortKey = 0;
    }
    return true;
}

// Returns 0 when a record could not be had, else 1. Existing records are moved before new ones are
// emitted, so a new particle is not moved twice in its first step.
int SnParticles::Update(double time, double step, float distance, const Matrix& model)
{
    if (emitClock == 0)
        emitClock = time;
    // The clock may lag by one step at most, or a gap would be made up in a burst: at time 10 with
    // a step of 0.03, a clock at 9.5 moves to 9.97.
    if (time - emitClock > step)
        emitClock = time - step;

    const bool local = emitLocal.getValue();
    const Point3<float> cur =
        local ? emitterPosition.getValue() : model * emitterPosition.getValue();
    // After so long a step the emitter's path is dropped, so new particles are not strewn between
    // its old and new places.
    if (step > 1) {
        lastEmitterPosition = cur;
        step = 1;
    }

    // This step's cap on emission; the emission clock decides how many actually leave.
    const double rate = Vary(UsableRate(), creationRateVariation.getValue());
    double x = rate * step + 0.5;
    x = std::min(x, kMaxEmittedPerStep);
    unsigned n = x > 0 ? unsigned(x) : 0;
    // A low rate rounds to zero in a short step: 10 per second over 0.03 s gives 0.8, cut to 0.
    // The cap of 4 lets the clock release a particle when one is due.
    if (n == 0 && creationRate.getValue() > 0)
        n = 4;
    const float lod = lodRange.getValue();
    // Emission thins linearly with distance: n = 10 at distance 30 with a range of 40 gives
    // ceil(2.5) = 3. Within emitterRadius it stays whole.
    if (lod > 0 && distance > emitterRadius.getValue())
        n = distance >= lod ? 0 : unsigned(std::ceil(double(n) * (1 - distance / lod)));

    // Move, age and remove in one pass. Sparks of this step wait in their own chain and join
    // the head of the live list afterwards, first moved in the next step.
    const bool sparkMode = numSparks.getValue() > 0;
    const Point3<float> g = gravity.getValue(), sg = sparkGravity.getValue();
    const Point3<float> acc = acceleration.getValue();
    const float radiusRate = particleRadiusRate.getValue();
    const float fade = fadeRate.getValue();
    const bool align = directionAlign.getValue();
    PARTICLE_LIST* sparks = nullptr;
    bool allocated = true;
    // The walk holds the address of the link rather than the record, so removing the head and
    // removing a later record are the same assignment.
    for (PARTICLE_LIST** link = &liveList; *link;) {
        PARTICLE_LIST* p = *link;
        const Point3<float>& a = p->isSpark ? sg : g;
        // Sparks ignore fadeRate and fadeStart: from a weight of 1 they are gone after about 0.44
        // s, unless their lifetime ends sooner.
        if (p->isSpark)
            p->fadeWeight += float(-2.25 * step);
        else if (time - p->birthTime >= p->fadeStart)
            p->fadeWeight -= float(fade * step);
        p->radius += float(radiusRate * step);
        // The position takes the velocity from before this step's gravity, so the order of these
        // updates affects the path.
        p->position += p->velocity * float(step);
        if (align)
            p->orientation.Set(Point3<float>(0, -1, 0), p->velocity);
        p->velocity += a * float(step);
        // The acceleration field scales the velocity on each axis instead of adding to it: a
        // velocity of 10 with -0.5 over 0.1 s becomes 9.5.
        p->velocity.x += p->velocity.x * acc.x * float(step);
        p->velocity.y += p->velocity.y * acc.y * float(step);
        p->velocity.z += p->velocity.z * acc.z * float(step);
        if (p->fadeWeight < 0)
            p->fadeWeight = 0;
        p->lifeLeft -= step;

        const bool grounded = sparkMode && p->radius > p->position.y;
        const bool ends = grounded || p->lifeLeft <= 0 || p->startAlpha <= 0.01f ||
            p->radius <= 1e-8f || p->fadeWeight <= 0;
        if (!ends) {
            link = &p->next;
            continue;
        }
        *link = p->next;
        // The particle is already unlinked here, so the head saved in keep is right even if it was
        // the first record. SpawnSparks pushes onto liveList, which is lent to the spark chain for
        // the call and then put back.
        if (grounded && !p->isSpark && p->startAlpha >= 0.01f && allocated) {
            PARTICLE_LIST* keep = liveList;
            liveList = sparks;
            allocated = SpawnSparks(*p, time);
            sparks = liveList;
            liveList = keep;
            // The walk may have been at the head: it goes on from where it stood.
        }
        if (p->isSpark)
            --sparkCount;
        else
            --liveCount;
        // Recycled last, since SpawnSparks still reads the particle's position, velocity and
        // colour.
        Recycle(p);
    }
    if (sparks) {
        PARTICLE_LIST* last = sparks;
        while (last->next)
            last = last->next;
        last->next = liveList;
        liveList = sparks;
    }
    // Checked only after the splice, so sparks made before the records ran out are still on the
    // live list.
    if (!allocated)
        return 0;

    if (enabled.getValue() && n > 0 && !(surfaceEmitter && surfaceEmitter->triangleCount <= 0)) {
        Matrix turn;
        const Rotation& o = emitterOrientation.getValue();
        const bool turned = o.angle != 0;
        if (turned)
            turn = RotationAxisMatrix(Point3<float>(o.x, o.y, o.z), o.angle);
        const int cap = LiveCap();
        // The sum is taken in 64 bits so that it cannot wrap. With a cap of 1000 and 998 alive, a
        // request for 5 becomes 2.
        if (int64_t(n) + liveCount > cap)
            n = cap > liveCount ? unsigned(cap - liveCount) : 0;
        const Point3<float> delta = cur - lastEmitterPosition;
        const float s = n <= 1 ? 1.0f : 1.0f / float(n);
        const float usableRate = UsableRate();
        const float period = usableRate > 0 ? float(1.0 / double(usableRate)) : 0;
        // Without a positive period the clock would stand still in the loop below, so nothing is
        // emitted.
        if (!(period > 0))
            n = 0;
        float frac = 0;
        const float spread = emitterSpread.getValue();
        const float sphere = emitterRadius.getValue();
        const Point3<float> speed = emitVelocity.getValue();
        const float speedVariation = emitVelocityVariation.getValue();
        const float colourVariation = emitColorVariation.getValue();
        // Each particle moves the clock on by one period: at 100 per second, a lag of 0.025 s
        // releases three. If n runs out first, the remaining lag is left to the next step, within
        // the limit set at the top.
        while (time > emitClock && n != 0) {
            frac += s;
            PARTICLE_LIST* p = TakeRecord();
            if (!p)
                return 0;
            p->next = liveList;
            liveList = p;
            ++liveCount;
            --n;
            p->isSpark = 0;
            p->radius = Vary(particleRadius.getValue(), particleRadiusVariation.getValue());
            // Starts are spread along the emitter's path since the last step: with n = 4 they lie
            // at 0.25, 0.5, 0.75 and 1 of the way.
            p->startPosition = lastEmitterPosition + delta * frac;
            Point3<float> dir;
            if (surfaceEmitter) {
                if (!SampleSurface(model, p->startPosition, dir))
                    dir = Point3<float>(0, 1, 0);
            } else {
                const float theta = 2 * kPiSingle * directionSeed.Next();
                // The spread is a fraction of a half turn measured from the +y axis, so 0.5 bounds
                // the angle at 90 degrees for a draw of 1.
                const float phi = kPiSingle * spread * directionSeed.Next();
                dir = Point3<float>(std::cos(theta) * std::sin(phi), std::cos(phi),
                                    std::sin(phi) * std::sin(theta));
            }
            if (turned)
                dir = RotateOnly(turn, dir);
            if (sphere > 0)
                p->startPosition += dir * sphere;
            // One factor serves all three axes, so variation changes the speed but not the
            // direction.
            const float k = speedVariation > 0 ? 1 - speedVariation * variationSeed.Next() : 1;
            p->startVelocity =
                Point3<float>(k * speed.x * dir.x, k * speed.y * dir.y, k * speed.z * dir.z);
            p->position = p->startPosition;
            p->velocity = p->startVelocity;
            if (align)
                p->orientation.Set(Point3<float>(0, -1, 0), p->velocity);
            const Point3<float>& c = emitColor.getValue();
            p->startColor = Point3<float>(Vary(c.x, colourVariation), Vary(c.y, colourVariation),
                                          Vary(c.z, colourVariation));
            p->startAlpha = 1;
            p->endColor = fadeColor.getValue();
            p->endAlpha = fadeAlpha.getValue();
            p->fadeWeight = 1;
            p->birthTime = emitClock;
            const float life = Vary(float(maxLifeTime.getValue()), maxLifeTimeVariation.getValue());
            p->lifeLeft = life;
            p->fadeStart = fadeStartFraction.getValue() * life;
            p->sortKey = 0;
            // The particle was due at birthTime, before now, so it is moved ahead by its age: 0.02
            // s at a speed of 5 puts it 0.1 further on. Without this, particles of one step would
            // bunch at the emitter.
            p->position += p->velocity * float(time - p->birthTime);
            emitClock += period;
        }
    }
    lastEmitterPosition = cur;
    quadsDrawn = 0;
    return 1;
}
