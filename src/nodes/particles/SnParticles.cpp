/*
 * Sets up the particle node's fields and random seeds and owns the memory of its records. A record
 * sits on one of two singly linked chains, live or free: TakeRecord prefers the free chain to the
 * heap, Recycle pushes back onto it, and Term deletes both chains with the surface emitter. Field
 * changes do no rebuilding here; they free, mark or re-arm state that the next drawn frame picks
 * up. DrawnColor and TrailCopies are shared by the quad and geometry drawing, so both fade and
 * trail alike.
 */
#include "nodes/particles/SnParticles.h"

#include <new>

#include "base/GReporter.h"
#include "geometry/GShell.h"
#include "nodes/shape/SnShape.h"
#include "render/GTime.h"
#include "render/IBrowserContext.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnParticles, SnGeometryNode)

SnParticles::SnParticles()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    emitColor.editValue() = Point3<float>(1, 1, 1);
    fadeColor.editValue() = Point3<float>(0.25f, 0.25f, 0.25f);
    const SnFieldType exposed = SnFieldKindExposedField;
    r.field("bboxSize", bboxSize, exposed);
    r.field("bboxCenter", bboxCenter, exposed);
    r.field("lodRange", lodRange, exposed);
    r.field("enabled", enabled, exposed);
    r.field("particleRadius", particleRadius, exposed);
    r.field("particleRadiusVariation", particleRadiusVariation, exposed);
    r.field("particleRadiusRate", particleRadiusRate, exposed);
    r.field("geometry", geometry, exposed);
    r.field("emitterPosition", emitterPosition, exposed);
    r.field("emitterRadius", emitterRadius, exposed);
    r.field("emitterSpread", emitterSpread, exposed);
    r.field("emitVelocity", emitVelocity, exposed);
    r.field("emitVelocityVariation", emitVelocityVariation, exposed);
    r.field("emitterOrientation", emitterOrientation, exposed);
    r.field("creationRate", creationRate, exposed);
    r.field("creationRateVariation", creationRateVariation, exposed);
    r.field("maxParticles", maxParticles, exposed);
    r.field("maxLifeTime", maxLifeTime, exposed);
    r.field("maxLifeTimeVariation", maxLifeTimeVariation, exposed);
    r.field("gravity", gravity, exposed);
    r.field("acceleration", acceleration, exposed);
    r.field("emitColor", emitColor, exposed);
    r.field("emitColorVariation", emitColorVariation, exposed);
    r.field("emitter", emitter, exposed);
    r.field("fadeColor", fadeColor, exposed);
    r.field("fadeAlpha", fadeAlpha, exposed);
    r.field("fadeRate", fadeRate, exposed);
    r.field("fadeStartFraction", fadeStartFraction, exposed);
    r.field("numTrails", numTrails, exposed);
    r.field("numSparks", numSparks, exposed);
    r.field("sparkGravity", sparkGravity, exposed);
    r.field("sparkFadeColor", sparkFadeColor, exposed);
    r.field("sort", sort, exposed);
    r.field("billboard", billboard, exposed);
    r.field("emitLocal", emitLocal, exposed);
    r.field("directionAlign", directionAlign, exposed);
    addMetadataField(r);
    if (r.declares())
        r.data()->classFlags |= SnFieldData::wantsTimeSteps;

    // Two runs differ: the generators start from the clock, the browser's once it has one.
    SeedFromClock(GTime::GetGlobalTime());
    setFlags(initAfterSetBrowser);
}

void SnParticles::SeedFromClock(double now)
{
    // The clock goes through int64_t because converting a double beyond the int32_t range directly
    // is undefined. A clock of 5000000000.7 becomes 5000000000 and then wraps to 705032704, while
    // directionSeed gets 5000000, so the two generators start apart.
    variationSeed.SetSeed(int32_t(int64_t(now)));
    directionSeed.SetSeed(int32_t(int64_t(now / 1000)));
}

void SnParticles::InitAfterSetBrowser()
{
    if (IBrowserContext* b = getBrowser())
        SeedFromClock(b->GlobalTime());
}

SnParticles::~SnParticles()
{
    Term();
}

void SnParticles::FreeChain(PARTICLE_LIST*& head)
{
    // next is read before the delete that destroys it. head is a reference, so the caller's list
    // pointer ends up null.
    while (head) {
        PARTICLE_LIST* next = head->next;
        delete head;
        head = next;
    }
}

void SnParticles::Term()
{
    FreeChain(liveList);
    FreeChain(freeList);
    liveCount = 0;
    sparkCount = 0;
    recordCount = 0;
    // sortList holds bare pointers to the records just deleted, so it must be emptied with them;
    // the swap also gives back its capacity, which clear would keep.
    std::vector<PARTICLE_LIST*>().swap(sortList);
    delete surfaceEmitter;
    surfaceEmitter = nullptr;
    // With the emitter gone, this mark makes InitGenerator build it again if the node is enabled
    // later.
    emitterChanged = true;
    std::vector<float>().swap(quadVertices);
}

SnParticles::PARTICLE_LIST* SnParticles::TakeRecord()
{
    // A recycled record still holds the values of its former life, apart from next, so the caller
    // must set every member. recordCount stays as it is, since it counts free records too.
    if (PARTICLE_LIST* p = freeList) {
        freeList = p->next;
        p->next = nullptr;
        return p;
    }
    PARTICLE_LIST* p = new (std::nothrow) PARTICLE_LIST;
    if (p)
        ++recordCount;
    return p;
}

void SnParticles::Recycle(PARTICLE_LIST* p)
{
    // Overwrites p->next, so the caller must have taken p out of the live chain and saved its
    // successor first.
    p->next = freeList;
    freeList = p;
}

void SnParticles::WarnOnce(uint32_t bit, const char* text)
{
    // A bit stays set until OnFieldChanged clears it for the field concerned, so a new value can
    // be reported again.
    if (warned & bit)
        return;
    warned |= bit;
    IBrowserContext* b = getBrowser();
    GReporter* reporter = b && b->GetReporter() ? b->GetReporter() : GReporter::current;
    if (reporter)
        reporter->Warning("Particles: %s", text);
}

int SnParticles::OnFieldChanged(SnField* field)
{
    if (field == &enabled) {
        if (!enabled.getValue())
            Term();
        // Position and frame time restart from the present on both switching on and off, so that
        // values from before a pause are not carried over.
        lastEmitterPosition = emitterPosition.getValue();
        if (IBrowserContext* b = getBrowser())
            lastFrameTime = b->getTime();
    } else if (field == &emitter) {
        emitterChanged = true;
    } else if (field == &maxParticles) {
        warned &= ~warnedMaxParticles;
    } else if (field == &creationRate) {
        warned &= ~warnedCreationRate;
    } else if (field == &numSparks) {
        warned &= ~warnedSparks;
    } else if (field == &geometry) {
        warned &= ~warnedCopiedTriangles;
    }
    setRedraw();
    return OnChanged();
}

int SnParticles::OnTimeChange(double)
{
    if (!enabled.getValue())
        return 0;
    setRedraw();
    return 1;
}

int SnParticles::addChild(SnNode* child)
{
    if (!child || !(child->IsA(SnGeometryNode::info) || child->IsA(SnShape::info)))
        return 0;
    geometry.set(child, true);
    return 1;
}

void SnParticles::DrawnColor(const PARTICLE_LIST& p, Point3<float>& rgb, float& alpha)
{
    // With a weight of 0.25, a start red of 1 and an end red of 0.2 give 0.25 + 0.15 = 0.4.
    const float w = p.fadeWeight;
    rgb = p.startColor * w + p.endColor * (1 - w);
    alpha = w * p.startAlpha + (1 - w) * p.endAlpha;
}

int SnParticles::TrailCopies(const Point3<float>& v, int numTrails)
{
    if (numTrails <= 0)
        return 1;
    // Compares squared speeds, which saves the root: the limits are the squares of 1, 2, 3, 3.5, 4
    // and 4.5. A speed of 3 gives q = 9, which first falls below 12.25 at i = 3, so 5 copies, or 4
    // when numTrails is 4. The result is at least 1, and callers divide by it.
    const float q = v.x * v.x + v.y * v.y + v.z * v.z;
    static const float limits[] = {1, 4, 9, 12.25f, 16, 20.25f};
    int bySpeed = 8;
    for (int i = 0; i < 6; ++i)
        if (q < limits[i]) {
            bySpeed = i + 2;
            break;
        }
    return numTrails < bySpeed ? numTrails : bySpeed;
}
