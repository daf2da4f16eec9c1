// GPlayer: placing the camera at viewpoints, camera values and the world's box, animating it
// from where it is to where it should go, stepping through the world's viewpoints, the named
// camera operations and saved cameras.

#include "base/TextUtil.h"
#include "base/math/Rotation.h"
#include "nodes/animation/CInterpolatorAsVrmlScript.h"
#include "player/GPlayer.h"
#include "player/GSnBBoxTraversal.h"
#include "player/GViewController.h"
#include "player/SnScene.h"
#include "player/SnSceneInfo.h"
#include "render/GBBoxTraversal.h"
#include "render/GCamera.h"
#include "view/CNavigation.h"
#include "view/GCameraValue.h"
#include "view/SnViewVolume.h"
#include "view/SnViewpoint.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// In radians, 45 degrees; ResetCamera uses it both for its fixed default view and for fitting the
// world's box.
constexpr double kDefaultFieldOfView = M_PI / 4;
constexpr double kFitScale = 1.2;
// Progress this close to 1 counts as arrived, so rounding in the time division cannot hold an
// animation open just short of its end.
constexpr double kAnimationDone = 0.99999999;
constexpr double kLongestBackdate = 1.0;  // seconds

// The view modes by name, looked up exactly.
struct ViewModeName {
    const char* name;
    int mode;
};
// CURRENT and FIT share one mode: both fit the world's box without first replacing the present
// camera.
const ViewModeName viewModeS[] = {
    {"FRONT", FRONT},     {"BACK", BACK},   {"LEFT", LEFT},
    {"RIGHT", RIGHT},     {"TOP", TOP},     {"BOTTOM", BOTTOM},
    {"CURRENT", CURRENT}, {"FIT", CURRENT}, {"FRONT_TOP_RIGHT", FRONT_TOP_RIGHT},
    {"ISO", ISO},
};

// The comparison is case-sensitive, and a name not in the table gives FRONT, so the caller cannot
// tell an unknown name from a request for the front view.
int LookupViewMode(const char* name)
{
    for (const ViewModeName& entry : viewModeS)
        if (std::strcmp(entry.name, name) == 0)
            return entry.mode;
    return FRONT;
}

// The mode indexes the table directly, so the strings must stay in the order of the enum's values,
// counted from zero. A mode outside FIT to STRETCH gives null, which callers must check.
const char* AspectModeName(int mode)
{
    static const char* const names[] = {"FIT", "FITX", "FITY", "STRETCH"};
    return mode >= FIT && mode <= STRETCH ? names[mode] : nullptr;
}

// Reads up to count numbers separated by blanks; answers how many were read.
int ReadNumbers(const char* text, float* values, int count)
{
    // Commas count as blanks too. Reading stops at the first text that is not a number, and values
    // beyond the count returned keep what the caller put there: "1, +2 x" gives 2 and leaves the
    // third value alone.
    const char* p = text;
    const char* end = text + std::strlen(text);
    int read = 0;
    while (read < count) {
        while (p < end && (*p == ' ' || *p == '\t' || *p == ','))
            ++p;
        // std::from_chars accepts a minus sign but neither a leading plus nor leading blanks, so
        // both are skipped by hand.
        if (p < end && *p == '+')
            ++p;
        float value = 0;
        const auto result = std::from_chars(p, end, value);
        if (result.ec != std::errc())
            break;
        values[read++] = value;
        p = result.ptr;
    }
    return read;
}

// The end of an animation from now; the start moves back by the last frame's time so that the
// first step already shows movement.
void TimeAnimation(GCameraInterpolator& animation, double now, double duration, double lastFrameMs)
{
    // With now = 10, a duration of 2 and a last frame of 50 ms, the animation runs from 9.95 to
    // 12. A step at time 10 is then at 0.05 / 2.05, about 0.024, instead of 0. The backdate is
    // capped at one second, so a 3000 ms frame moves the start to 9, not 7.
    animation.startTime = now;
    animation.endTime = now + duration;
    animation.startTime -= std::min(lastFrameMs / 1000, kLongestBackdate);
    animation.fraction = 0;
    animation.current = animation.from;
}

}  // namespace

// Answers 1 when an animation was started, 0 when the camera was placed or the node is null, and
// -1 when the node is no viewpoint or there is no camera to place. The matrix matters only for an
// animation to a node that FindNodePath cannot find.
int GPlayer::SetCamera(SnNode* node, const Matrix* matrix, bool animate, double duration)
{
    if (!node)
        return 0;
    if (animate) {
        const double length = duration > 0 ? duration : viewpointAnimationDuration;
        SnPath path;
        // With a path, AnimateCameraStep can measure the node's place again at each step and
        // follow it. Without one, the end is worked out once from the caller's matrix.
        if (FindNodePath(node, path, nullptr))
            return AnimateToCamera(node, path, length);
        return AnimateToCamera(node, matrix, length);
    }
    if (!node->IsA(SnViewpointNode::info) || !viewCamera) {
        UpdateGlobalCamera();
        return -1;
    }
    auto* viewpoint = static_cast<SnViewpointNode*>(node);
    // A viewpoint that is already bound is not bound a second time; only its values are applied
    // again.
    if (boundViewpoint.getValue() != node)
        BindViewpoint(viewpoint);
    const BBox3<float> box = GetSceneBoundingBox();
    if (navigation)
        navigation->SettingViewPoint();
    viewpoint->getCamera(*viewCamera, box, localVisibilityLimitNear,
                         localVisibilityLimit * lodScale, nullptr);
    // An empty box has no usable extent, so the camera keeps its earlier world reference.
    if (!box.IsEmpty())
        viewCamera->SetWorldReference(box);
    viewCamera->ComputeWorldUpFromUp();
    viewCamera->OnChanged();
    // Comes after getCamera and SetWorldReference because it reads the centre fields of
    // viewCamera.
    TakeExamineCenter();
    bindables.viewpointChanged = false;
    UpdateGlobalCamera();
    return 0;
}

// Placing at once leaves the bound viewpoint as it is, while animating unbinds it through
// AnimateToCamera. Zero or negative durations mean viewpointAnimationDuration.
int GPlayer::SetCamera(const GCamera* camera, const Matrix* matrix, bool animate, double duration)
{
    if (!camera)
        return 0;
    if (animate)
        return AnimateToCamera(camera, matrix,
                               duration > 0 ? duration : viewpointAnimationDuration);
    const BBox3<float> box = GetSceneBoundingBox();
    if (navigation)
        navigation->SettingViewPoint();
    *viewCamera = *camera;
    if (!box.IsEmpty())
        viewCamera->SetWorldReference(box);
    viewCamera->ComputeWorldUpFromUp();
    viewCamera->OnChanged();
    TakeExamineCenter();
    UpdateGlobalCamera();
    return 0;
}

// Takes either the name or description of a viewpoint, where the first exact match in list order
// wins, or a string such as "position=0 1.6 10&orientation=0 1 0 1.57&animate=true". Answers 1
// when the text was understood and 0 when it was not; the result of the placement itself is not
// passed on.
int GPlayer::SetCamera(const char* text, bool animate)
{
    if (!text || !*text)
        return 0;
    if (sceneInfo)
        for (int i = 0; i < sceneInfo->viewpoints.getNum(); i++) {
            SnNode* node = sceneInfo->viewpoints.get1(i);
            if (!node)
                continue;
            const char* name = node->getName().getString();
            const bool named = name && std::strcmp(name, text) == 0;
            const bool described = node->IsA(SnViewpointNode::info) &&
                std::strcmp(static_cast<SnViewpointNode*>(node)->description.getValue().getString(),
                            text) == 0;
            if (named || described) {
                // Set before the call because an animation reads viewpointIndex on arrival to
                // decide which viewpoint to bind.
                viewpointIndex = i;
                SetCamera(node, nullptr, animate, 0);
                return 1;
            }
        }

    // These are arrays, not pointers, so sizeof counts the closing zero: "position=" has size 10
    // and a prefix of 9 characters.
    constexpr char kPosition[] = "position=", kOrientation[] = "orientation=",
                   kAnimate[] = "animate=";
    if (std::strncmp(text, kPosition, sizeof kPosition - 1) != 0)
        return 0;
    float p[3] = {0, 1.6f, 0};
    // A position needs all three numbers; with fewer, the text is refused and the camera does not
    // move.
    if (ReadNumbers(text + sizeof kPosition - 1, p, 3) < 3)
        return 0;
    Rotation orientation;
    if (const char* o = std::strstr(text, kOrientation)) {
        float r[4] = {0, 0, 1, 0};
        // Unless four numbers can be read, the orientation is ignored and the default Rotation
        // stands, but the position is still applied.
        if (ReadNumbers(o + sizeof kOrientation - 1, r, 4) == 4)
            orientation = Rotation(r[0], r[1], r[2], r[3]);
    }
    if (const char* a = std::strstr(text, kAnimate)) {
        char word[8] = {};
        // Copies the word up to the next separator, at most seven characters, since parseBool gets
        // a terminated string rather than the rest of the text.
        std::snprintf(word, sizeof word, "%.*s", int(std::strcspn(a + sizeof kAnimate - 1, " &,;")),
                      a + sizeof kAnimate - 1);
        if (parseBool(word))
            animate = true;
    }
    // Flag 2 unbinds the viewpoint even without animation; with animation the flags come to 3.
    setViewpointByValue(Point3<float>(p[0], p[1], p[2]), orientation, (animate ? 1 : 0) | 2);
    return 1;
}

// Frames the box, then orbits by angles.x and angles.y and rolls by angles.z. The duration is used
// as given, so a caller that wants the default length must fill it in, as SetCameraToNode does.
// Answers -1 without a camera, otherwise 0.
int GPlayer::SetCamera(BBox3<float>& box, float fieldOfView, const Point3<float>& angles,
                       float zoom, const Matrix* matrix, bool animate, double duration)
{
    if (!viewCamera)
        return -1;
    if (hostWindow)
        hostWindow->OnStopNavigation();
    BindViewpoint(nullptr);
    // When animating, the framing is worked out on this copy, so viewCamera stays where it is and
    // the copy only supplies the animation's end.
    GCamera copy = *viewCamera;
    GCamera* camera = viewCamera;
    if (animate) {
        if (!cameraAnimation)
            cameraAnimation = new GCameraInterpolator(getInterpolateTargetScript());
        cameraAnimation->from.Set(*viewCamera, nullptr);
        camera = &copy;
    } else {
        // A running animation has to end here, or its next step would overwrite the camera that is
        // about to be placed.
        AnimateCameraStop();
    }
    // An empty box leaves the camera's pose unchanged, but the steps below still run.
    if (!box.IsEmpty()) {
        // Zero or a negative angle means keeping the camera's present field of view.
        if (fieldOfView <= 0)
            fieldOfView = float(camera->GetFovY());
        if (worldScene && worldScene->is2D.getValue()) {
            camera->SetByVolume(box.min.x, box.max.x, box.min.y, box.max.y, true, false, false,
                                FIT);
            camera->Zoom(zoom);
        } else {
            camera->SetByVolume(box.min, box.max, fieldOfView, zoom, FRONT, camera->aspectMode);
        }
        camera->Orbit(angles.x, angles.y, 1);
        camera->Roll(angles.z);
    }
    if (animate) {
        cameraAnimation->to.Set(*camera, matrix);
        TimeAnimation(*cameraAnimation, currentTime, duration, frame.lastFrameTime);
        PrepareNavigationForAnimation();
        // With a target left over from an earlier animation, AnimateCameraStep would replace the
        // end just computed with that node's place.
        animationTarget.set(nullptr, true);
        animationPath.Flush();
        // No viewpoint belongs to this end, so on arrival the step finds none to jump to and sets
        // the index back to 0.
        viewpointIndex = -1;
    } else {
        UpdateGlobalCamera();
    }
    setRedraw();
    return 0;
}

// Measures the node by a traversal that starts at the node itself, so the transforms above it are
// missing from the box. They come back through the path's matrix: in the animation's end, or as
// the viewpoint matrix when the camera is placed at once.
int GPlayer::SetCameraToNode(SnNode* node, float fieldOfView, const Point3<float>& angles,
                             float zoom, bool animate, double duration)
{
    if (!node)
        return -1;
    GBBoxTraversal measure;
    measure.player = this;
    measure.InitializeAttributes();
    node->Traverse(measure);
    BBox3<float> box = measure.worldBox;
    if (duration <= 0)
        duration = viewpointAnimationDuration;
    SnPath path;
    Matrix matrix;
    // Without a path there is no matrix to apply, so the box is framed in the coordinates in which
    // it was measured.
    if (!FindNodePath(node, path, &matrix)) {
        const int answer = SetCamera(box, fieldOfView, angles, zoom, nullptr, animate, duration);
        bindables.boundViewpointPath.Flush();
        return answer;
    }
    if (animate) {
        const int answer = SetCamera(box, fieldOfView, angles, zoom, &matrix, true, duration);
        bindables.boundViewpointPath.Flush();
        return answer;
    }
    const int answer = SetCamera(box, fieldOfView, angles, zoom, nullptr, false, duration);
    // Framed in the node's coordinates, the node is shown where it stands in the world.
    bindables.boundViewpointPath = path;
    // These are set after SetCamera, because that call unbinds the viewpoint first. The matrix,
    // its inverse and the identity flag describe one transform and must change together.
    viewpointMatrix = matrix;
    viewpointMatrixInverse.SetToInverse(matrix);
    viewpointMatrixIsIdentity = matrix.kind == MK_IDENTITY;
    // SetCamera already updated the global camera, but before the matrix above was in place, so it
    // has to be derived again.
    UpdateGlobalCamera();
    return answer;
}

// With defaultView the camera stands ten units in front of the origin and takes only its world
// reference from the box; otherwise it is fitted to the box from the side viewMode names. Mode
// CURRENT skips the starting pose, so the fit works from the camera as it stands.
void GPlayer::ResetCamera(bool defaultView, bool perspective, int viewMode, bool animate)
{
    if (!viewCamera)
        return;
    BindViewpoint(nullptr);
    // The "reset" operation passes 0, which becomes 1 here.
    if (viewMode < 1)
        viewMode = 1;
    GCamera copy = *viewCamera;
    // An animated reset edits the copy and leaves the live camera where it is, to be carried there
    // by the steps.
    GCamera* camera = animate ? &copy : viewCamera;
    if (viewMode != CURRENT) {
        if (defaultView)
            camera->SetByPoints(Point3<float>(0, 0, 10), Point3<float>(0, 0, 0),
                                Point3<float>(0, 1, 0), kDefaultFieldOfView, camera->aspectMode);
        else
            camera->SetByVolume(-1, 1, -1, 1, false, false, false, FIT);
    }
    // The two flags are kept as opposites here, as in the setPerspective and setOrthographic
    // operations.
    camera->perspective = perspective;
    camera->orthographic = !perspective;

    if (worldScene) {
        // Forces a fresh measurement, so a reset fits the world as it is now and not a box kept
        // from earlier.
        boundingBoxOutdated = true;
        const BBox3<float> box = GetSceneBoundingBox();
        if (!box.IsEmpty()) {
            if (!defaultView) {
                if (worldScene->is2D.getValue()) {
                    camera->SetByVolume(box.min.x, box.max.x, box.min.y, box.max.y, true, false,
                                        false, FIT);
                } else {
                    camera->SetByVolume(box.min, box.max, kDefaultFieldOfView, kFitScale,
                                        ViewMode(viewMode), camera->aspectMode);
                }
            }
            camera->SetWorldReference(box);
        }
    }
    if (animate)
        SetCamera(&copy, nullptr, true, 0);
    else
        UpdateGlobalCamera();
}

// Stops input at the start of an animation. AnimateCameraStep raises cameraAnimating again at each
// step, and AnimateCameraStop lowers it.
void GPlayer::PrepareNavigationForAnimation()
{
    if (!navigation)
        return;
    // The user's input waits while the camera is carried, and nothing of it is left over.
    navigation->cameraAnimating = true;
    navigation->mfResetPValues();
    navigation->groundHold = navigation->stepPending = true;
}

// Animates towards a node that may move: target and path are kept so that each step can work out
// the end again. viewpointIndex is left alone, so on arrival the viewpoint at that index is bound.
int GPlayer::AnimateToCamera(SnNode* node, SnPath& path, double duration)
{
    PrepareNavigationForAnimation();
    BindViewpoint(nullptr);
    if (!cameraAnimation)
        cameraAnimation = new GCameraInterpolator(getInterpolateTargetScript());
    animationTarget.set(node, true);
    animationPath = path;
    Matrix matrix;
    // The matrix is taken down to the last entry of the path, the node itself.
    path.getMatrix(matrix, path.getLength() - 1, 0);
    cameraAnimation->from.Set(*globalCamera, nullptr);
    cameraAnimation->to.Set(*cameraAnimation, node, &matrix);
    TimeAnimation(*cameraAnimation, currentTime, duration, frame.lastFrameTime);
    return 1;
}

// Animates to a fixed camera value. Target and path are cleared so that no step recomputes the
// end, and the index becomes -1 so that arrival does not jump to a viewpoint.
int GPlayer::AnimateToCamera(const GCamera* camera, const Matrix* matrix, double duration)
{
    PrepareNavigationForAnimation();
    BindViewpoint(nullptr);
    if (!cameraAnimation)
        cameraAnimation = new GCameraInterpolator(getInterpolateTargetScript());
    animationTarget.set(nullptr, true);
    animationPath.Flush();
    cameraAnimation->from.Set(*globalCamera, nullptr);
    cameraAnimation->to.Set(*camera, matrix);
    TimeAnimation(*cameraAnimation, currentTime, duration, frame.lastFrameTime);
    viewpointIndex = -1;
    return 1;
}

// For a node without a path in the world: the end is computed once from the given matrix and does
// not follow the node. Unlike the overload for a camera, it keeps viewpointIndex, so arrival still
// binds that viewpoint.
int GPlayer::AnimateToCamera(SnNode* node, const Matrix* matrix, double duration)
{
    PrepareNavigationForAnimation();
    BindViewpoint(nullptr);
    if (!cameraAnimation)
        cameraAnimation = new GCameraInterpolator(getInterpolateTargetScript());
    animationTarget.set(nullptr, true);
    animationPath.Flush();
    cameraAnimation->from.Set(*globalCamera, nullptr);
    cameraAnimation->to.Set(*cameraAnimation, node, matrix);
    TimeAnimation(*cameraAnimation, currentTime, duration, frame.lastFrameTime);
    return 1;
}

// Moves a running animation to currentTime. Answers 0 when there is nothing to animate, 1 while
// under way and 2 on the step that arrives.
int GPlayer::AnimateCameraStep()
{
    GCameraInterpolator* animation = cameraAnimation;
    if (!animation || !viewCamera)
        return 0;
    if (navigation) {
        // The user's input waits while the camera is carried.
        navigation->cameraAnimating = true;
        // Refreshed at each step, so a change of the examine centre during the animation takes
        // effect at once.
        animation->center = navigation->examineCenter;
    }
    // A zero-length animation has arrived at once.
    const double span = animation->endTime - animation->startTime;
    // The lower bound keeps a clock that reads earlier than the start from running the
    // interpolation backwards.
    const double t = span > 0 ? std::max(0.0, (currentTime - animation->startTime) / span) : 1.0;

    // A viewpoint that moves is followed.
    if (SnNode* target = animationTarget.getValue()) {
        Matrix matrix;
        animationPath.getMatrix(matrix, animationPath.getLength() - 1, 0);
        animation->to.Set(*animation, target, &matrix);
    }

    if (t >= kAnimationDone) {
        ::SetCamera(viewCamera, animation->to, nullptr);
        *globalCamera = *viewCamera;
        // This deletes the interpolator, so its end value had to be copied into the cameras first
        // and the local pointer must not be used below.
        AnimateCameraStop();
        SnNode* arrival =
            sceneInfo && viewpointIndex >= 0 && viewpointIndex < sceneInfo->viewpoints.getNum()
            ? sceneInfo->viewpoints.get1(viewpointIndex)
            : nullptr;
        // Placing the camera without animation binds the viewpoint, which had been unbound for the
        // duration of the ride.
        if (arrival)
            SetCamera(arrival, nullptr, false, 0);
        else
            viewpointIndex = 0;
        setRedraw();
        return 2;
    }
    const float pi = float(M_PI);
    // The cosine eases the motion in and out: a quarter of the time gives (1 - cos 45°) / 2, about
    // 0.15 of the way, half gives 0.5 and three quarters about 0.85. The linear setting uses the
    // time fraction as it is.
    const double progress = viewpointAnimationLinear ? t : (1 - std::cos(t * pi)) / 2;
    animation->fraction = float(progress);
    if (AnimatesAboutCenter())
        animation->current.InterpolateTarget(animation->from, animation->to, animation->center,
                                             float(progress), animation->script);
    else
        animation->current.Interpolate(animation->from, animation->to, float(progress));
    ::SetCamera(viewCamera, animation->current, nullptr);
    *globalCamera = *viewCamera;
    setRedraw();
    return 1;
}

// A choice made through the "animate-center" operation wins. Otherwise the navigation mode
// decides: those that rotate or examine turn about the centre, others take the direct
// interpolation.
bool GPlayer::AnimatesAboutCenter() const
{
    if (viewpointAnimationCenterSet)
        return viewpointAnimationCenter;
    if (!navigation)
        return false;
    const _NavigationMode mode = navigation->getNavigationMode();
    return mode == NAV_ROTATE || mode == NAV_EXAMINE || mode == NAV_EXAMINE_MODIFIED;
}

// Created on first use and kept by the player, so successive interpolators share one script that
// is initialised once.
CInterpolatorAsVrmlScript* GPlayer::getInterpolateTargetScript()
{
    if (!viewpointAnimationScript) {
        viewpointAnimationScript = new CInterpolatorAsVrmlScript;
        viewpointAnimationScript->Init(this);
    }
    return viewpointAnimationScript;
}

void GPlayer::TakeExamineCenter()
{
    if (!navigation || !viewCamera)
        return;
    // A viewpoint's centre of rotation is fixed; without one the world's centre serves.
    CNavigation& n = *navigation;
    // Exactly one of these two flags is set, and the centre below is chosen by the same test, so
    // the three always agree.
    n.examineCenterFixed = viewCamera->useCenter;
    n.examineCenterFromBox = !viewCamera->useCenter;
    n.examineCenter = viewCamera->useCenter ? viewCamera->center : viewCamera->worldCenter;
}

// Can be called with no animation running, since deleting a null pointer does nothing. The camera
// stays where the last step left it, and viewpointIndex is kept because AnimateCameraStep reads it
// right after this call.
void GPlayer::AnimateCameraStop()
{
    if (navigation && navigation->cameraAnimating) {
        navigation->cameraAnimating = false;
        navigation->groundHold = navigation->stepPending = true;
    }
    delete cameraAnimation;
    cameraAnimation = nullptr;
    animationTarget.set(nullptr, true);
    animationPath.Flush();
}

// An index out of range moves no camera: it resets viewpointIndex to 0 and answers 0. With an
// empty list even the index is left alone.
int GPlayer::SetViewpoint(int index, bool animate)
{
    const int n = sceneInfo ? sceneInfo->viewpoints.getNum() : 0;
    if (n == 0)
        return 0;
    if (index < 0 || index >= n) {
        viewpointIndex = 0;
        return 0;
    }
    viewpointIndex = index;
    return SetCamera(sceneInfo->viewpoints.get1(index), nullptr, animate, 0);
}

int GPlayer::SetNextViewpoint(bool animate)
{
    const int n = sceneInfo ? sceneInfo->viewpoints.getNum() : 0;
    if (n == 0)
        return 0;
    // A negative index means no viewpoint is current; stepping then starts at the first entry,
    // without asking IsUiViewpoint.
    if (viewpointIndex < 0)
        return SetViewpoint(0, animate);
    // Running up to n itself lets the search wrap and try the current viewpoint last. With three
    // viewpoints and index 2 the order is 0, 1, 2.
    for (int step = 1; step <= n; step++) {
        const int i = (viewpointIndex + step) % n;
        if (IsUiViewpoint(i))
            return SetViewpoint(i, animate);
    }
    viewpointIndex = 0;
    return 0;
}

int GPlayer::SetPrevViewpoint(bool animate)
{
    const int n = sceneInfo ? sceneInfo->viewpoints.getNum() : 0;
    if (n == 0)
        return 0;
    // Starting from n when none is current makes the last viewpoint the first candidate.
    const int start = viewpointIndex < 0 ? n : viewpointIndex;
    for (int step = 1; step <= n; step++) {
        // The remainder of a negative number is negative in C++, hence the added n: with four
        // viewpoints, going back from 0 gives -1, then 3.
        const int i = ((start - step) % n + n) % n;
        if (IsUiViewpoint(i))
            return SetViewpoint(i, animate);
    }
    viewpointIndex = 0;
    return 0;
}

// Decides which viewpoints the next and previous steps may stop at; SetViewpoint by index does not
// ask it.
bool GPlayer::IsUiViewpoint(int index)
{
    if (!sceneInfo || index < 0 || index >= sceneInfo->viewpoints.getNum())
        return false;
    SnNode* node = sceneInfo->viewpoints.get1(index);
    if (!node)
        return false;
    // A viewpoint without a description is passed over. SaveCamera fills the description in, so
    // saved cameras pass this test.
    if (node->IsA(SnViewpointNode::info) &&
        static_cast<SnViewpointNode*>(node)->description.getValue().isEmpty())
        return false;
    // Saved cameras live in the world's children; anything else must still be in the world,
    // outside layers and not hidden by a Switch.
    SnPath path;
    if (!FindNodePath(node, path, nullptr))
        return worldScene && worldScene->children.find(node) >= 0;
    return path.GetSceneRootIndex() < 1 && !path.IsDisabledBySwitch();
}

// Flags: 1 animates, 2 unbinds the viewpoint, 4 takes the values as a movement from the present
// camera, 8 stops the move at an obstacle. Answers the host's result when that is nonzero,
// otherwise 0.
int GPlayer::setViewpointByValue(const Point3<float>& position, const Rotation& orientation,
                                 int flags)
{
    constexpr int kAnimate = 1, kUnbind = 2, kRelative = 4, kCollide = 8;
    // A host that moves the view itself answers nonzero; this platform's host leaves it to us.
    if (hostWindow)
        if (const int answer = hostWindow->SetViewpointByValue(position, orientation, -1.0, flags))
            return answer;
    if (!viewCamera)
        return 0;
    // Animation unbinds even without flag 2.
    if (flags & (kAnimate | kUnbind))
        BindViewpoint(nullptr);
    // Taken before any movement, as the start of the line that is tested for collision.
    const Point3<float> start = viewCamera->position;
    const bool animate = flags & kAnimate;
    if (animate && !cameraAnimation)
        cameraAnimation = new GCameraInterpolator(getInterpolateTargetScript());
    if (animate) {
        animationTarget.set(nullptr, true);
        animationPath.Flush();
    }

    if (flags & kRelative) {
        // The starting value must be stored before viewCamera is moved, because a relative move is
        // applied to viewCamera itself and its new pose then becomes the animation's end.
        if (animate)
            cameraAnimation->from.Set(*globalCamera, nullptr);
        viewCamera->Dolly(position.x, position.y, position.z, 0);
        // Here the orientation is no axis and angle: x and y are used as pan amounts and z as
        // roll.
        viewCamera->Pan(orientation.x, orientation.y, 0);
        viewCamera->Roll(orientation.z);
        if (animate)
            cameraAnimation->to.Set(*viewCamera, nullptr);
    } else {
        // Starts from the camera's present values, so what the caller does not give, such as the
        // field of view, is carried over.
        GCameraValue value;
        value.Set(*viewCamera, nullptr);
        value.position = position;
        orientation.get(value.orientation);
        if (animate) {
            cameraAnimation->from.Set(*viewCamera, nullptr);
            cameraAnimation->to = value;
        } else {
            ::SetCamera(viewCamera, value, nullptr);
        }
    }
    // The move stops in front of a wall: the camera, or the animation's end, is pulled back.
    if (flags & kCollide) {
        // Tells where the end pose is held: in viewCamera after an immediate or relative move, but
        // only in the animation's end for an absolute animated one.
        const bool moved = !animate || (flags & kRelative);
        const Point3<float> end = moved ? viewCamera->position : cameraAnimation->to.position;
        Point3<float> stop, normal;
        if (CollisionDetect(start, end, stop, normal)) {
            if (moved) {
                // Position and target shift by the same amount, which keeps the direction of view.
                // If the move ends at z = -10 and the stop is at z = -7, both move by +3.
                viewCamera->position += stop - end;
                viewCamera->target += stop - end;
                viewCamera->OnChanged();
            }
            if (animate)
                cameraAnimation->to.position = moved ? viewCamera->position : stop;
        }
    }
    // The animation runs from now like every other, so the tick's step can time it, and it
    // ends at the value, not at the viewpoint last bound.
    if (animate) {
        TimeAnimation(*cameraAnimation, currentTime, viewpointAnimationDuration,
                      frame.lastFrameTime);
        viewpointIndex = -1;
    }
    UpdateGlobalCamera();
    setRedraw();
    return 0;
}

// Reads the global camera for 1, the third-person camera for 2 while that view is on (otherwise
// the global one), and viewCamera for other values. Answers 0 and leaves both results untouched
// when that camera does not exist.
int GPlayer::getViewpointByValue(Point3<float>& position, Rotation& orientation, int which)
{
    GCamera* camera = viewCamera;
    if (which == 1 || (which == 2 && !thirdPersonView))
        camera = globalCamera;
    else if (which == 2)
        camera = thirdPersonCamera;
    if (!camera)
        return 0;
    position = camera->position;
    Vector3t<float> axis;
    float angle;
    ConvertCameraToOrientation(camera->position, camera->target, camera->up, axis, angle);
    orientation = Rotation(axis.x, axis.y, axis.z, angle);
    return 1;
}

// Adds to the list without clearing it, and answers 1 even when there is no list or no scene
// information.
int GPlayer::getViewpointList(SnMFNode* list)
{
    if (list && sceneInfo)
        for (int i = 0; i < sceneInfo->viewpoints.getNum(); i++)
            list->append(sceneInfo->viewpoints.get1(i));
    return 1;
}

// Names are compared exactly. The viewpoint steps answer with their own result, other operations
// handled here answer 0, a null name gives -1, and unknown names go on to the global ApplyCameraOp
// with its answer.
int GPlayer::ApplyCameraOp(const char* op, const Point3<float>& value)
{
    setRedraw();
    if (!op)
        return -1;
    auto is = [op](const char* name) { return std::strcmp(op, name) == 0; };
    // Conversion to int drops the fraction, so 0.5 counts as 0, that is, as no animation for the
    // viewpoint steps. The "animate" settings compare value.x itself with zero, and there 0.5
    // switches on.
    const int x = int(value.x), y = int(value.y);
    if (is("unbindViewpoint"))
        BindViewpoint(nullptr);
    else if (is("stopViewpointAnimation"))
        AnimateCameraStop();
    else if (is("reset"))
        ResetCamera(false, true, 0, false);
    else if (is("setNextViewpoint"))
        return SetNextViewpoint(x != 0);
    else if (is("setPreviousViewpoint"))
        return SetPrevViewpoint(x != 0);
    else if (is("setFirstViewpoint"))
        return SetViewpoint(0, x != 0);
    else if (is("setLastViewpoint"))
        return SetViewpoint(sceneInfo ? sceneInfo->viewpoints.getNum() - 1 : 0, x != 0);
    else if (is("setViewpointIndex"))
        return SetViewpoint(x, y != 0);
    else if (is("animate"))
        viewpointAnimation = value.x > 0;
    else if (is("animate-linear"))
        viewpointAnimationLinear = value.x > 0;
    else if (is("animate-center")) {
        // From here on the stated choice overrides the navigation mode in AnimatesAboutCenter,
        // until it is set back to the default.
        viewpointAnimationCenterSet = true;
        viewpointAnimationCenter = value.x > 0;
    } else if (is("animate-center-defaul") || is("animate-center-default"))
        viewpointAnimationCenterSet = false;
    else if (is("setCenterOfRotation")) {
        if (viewCamera) {
            viewCamera->center = value;
            viewCamera->useCenter = true;
        }
        // Examining turns about the new centre from now on.
        if (navigation) {
            navigation->examineCenterFixed = true;
            navigation->setExamineCenter(&value);
        }
    } else if (std::strncmp(op, "view ", 5) == 0)
        ResetCamera(false, viewCamera ? viewCamera->perspective : true, LookupViewMode(op + 5),
                    false);
    else if (is("setPerspective") || is("setOrthographic")) {
        if (viewCamera) {
            viewCamera->perspective = is("setPerspective");
            viewCamera->orthographic = !viewCamera->perspective;
            viewCamera->OnChanged();
        }
    } else {
        const int answer = ::ApplyCameraOp(viewCamera, op, value);
        if (viewCamera && viewCamera->changeCount > 0)
            setRedraw();
        return answer;
    }
    return 0;
}

// Stores the present camera as a new node, a ViewVolume or a Viewpoint, and makes it the current
// one without moving the camera. The answer is 1 whether or not a node was made.
int GPlayer::SaveCamera(const char* name, bool viewVolume)
{
    if (!sceneInfo)
        UpdateSceneInfo(false, true);
    // The global camera is preferred, so a pose seen through a moved viewpoint is saved as it
    // stands in the world.
    GCamera* camera = globalCamera ? globalCamera : viewCamera;
    SnNode* node = NewBuiltInNode(viewVolume ? "ViewVolume" : "Viewpoint");
    if (!camera || !node || !node->IsA(SnViewpoint::info))
        return 1;
    // Held until the Release at the end, so the node stays alive while it is named, registered and
    // appended.
    node->AddRef();
    // Counted before the node is registered, so it also serves as the new node's index: with four
    // viewpoints the name is "UserViewpoint:5" and the index 4. That relies on registration adding
    // at the end of the list.
    const int count = sceneInfo ? sceneInfo->viewpoints.getNum() : 0;
    // Declared outside the block below because name may point into it until the end of the
    // function.
    char generated[61];
    if (!name || !*name) {
        std::snprintf(generated, sizeof generated, "UserViewpoint:%d", count + 1);
        name = generated;
    }
    Vector3t<float> axis;
    float angle;
    ConvertCameraToOrientation(camera->position, camera->target, camera->up, axis, angle);

    auto* viewpoint = static_cast<SnViewpoint*>(node);
    if (viewVolume && node->IsA(SnViewVolume::info)) {
        auto* volume = static_cast<SnViewVolume*>(node);
        // A mode without a name leaves the node's aspectMode at its initial value.
        if (const char* mode = AspectModeName(camera->aspectMode))
            volume->aspectMode.setValue(GString(mode));
        volume->perspective.setValue(camera->perspective);
        volume->eyeDistance.setValue(float(camera->eyeDistance));
        volume->eyeVertDistance.setValue(float(camera->eyeVertDistance));
        volume->focalDistance.setValue(camera->GetTargetDistance());
        volume->size.setValue(Point2d<float>(float(camera->width), float(camera->height)));
        if (camera->useCenter)
            volume->centerOfRotation.setValue(camera->center);
        if (camera->useProjectionMatrix)
            volume->projectionMatrix.setValue(camera->customProjection);
    }
    viewpoint->position.setValue(camera->position);
    viewpoint->orientation.setValue(Rotation(axis.x, axis.y, axis.z, angle));
    viewpoint->fieldOfView.setValue(float(camera->GetFovY()));
    // For a plain viewpoint the centre of rotation is written only in an X3D world.
    if (worldScene && worldScene->x3d.getValue() && camera->useCenter)
        viewpoint->centerOfRotation.setValue(camera->center);
    node->setName(GName(name), false);
    // Besides showing the name, this lets SetCamera find the node by its text and IsUiViewpoint
    // accept it.
    viewpoint->description.setValue(GString(name));

    viewpointIndex = count;
    if (sceneInfo)
        sceneInfo->RegisterViewpoint(node);
    viewpoints.append(node);
    // IsUiViewpoint falls back on this child list when no path to the node is found; the test
    // keeps the node from being listed twice.
    if (worldScene && worldScene->children.find(node) < 0)
        worldScene->children.append(node);
    node->setBrowser(this);
    node->Release();
    return 1;
}

// Measures only when the box is marked outdated and otherwise returns the stored one. Without a
// world the box is emptied, but the mark stays, so a world set later can still be measured.
BBox3<float> GPlayer::GetSceneBoundingBox()
{
    if (boundingBoxOutdated && worldScene) {
        sceneBox = ComputeWorldBox();
        boundingBoxOutdated = false;
    } else if (!worldScene) {
        sceneBox.SetEmpty();
    }
    return sceneBox;
}

int GPlayer::UpdateBoundingBox(bool quick)
{
    // Also applies to a quick measure: its result is what GetSceneBoundingBox returns until the
    // box is marked outdated again.
    boundingBoxOutdated = false;
    if (!worldScene) {
        sceneBox.SetEmpty();
        return 0;
    }
    // The quick measure counts what is shown now: the chosen Switch child and LOD level, and
    // the boxes groups and Inlines declare instead of their children.
    GSnBBoxTraversal t;
    t.player = this;
    t.viewCulling = false;
    t.traverseAll = !quick;
    t.traverseAllFields = true;
    t.useDeclaredBoxes = quick;
    t.InitializeAttributes();
    // Measured from the cameras the frame is drawn with, so that Billboards stand turned as
    // they are drawn.
    t.UseBrowserCameras();
    const int answer = Traverse(t);
    sceneBox = t.worldBox;
    return answer;
}

// Chooses the near and far planes for the camera being drawn with. With autoDepthRange they are
// fitted to the scene's box; without it they come from the far plane of viewCamera and the
// visibility limits.
void GPlayer::UpdateDefaultZRange()
{
    if (!viewCamera || !globalCamera)
        return;
    GCamera* camera = thirdPersonView && thirdPersonCamera ? thirdPersonCamera : globalCamera;
    // A projection the world fixed, or a depth range its viewpoint gave, is kept.
    if (viewCamera->useProjectionMatrix || !viewCamera->autoZRange)
        return;
    const double viewFar = viewCamera->zFar;
    const auto nearFor = [&](double far) {
        return visibilityLimitNear > 0 ? double(visibilityLimitNear) : far * GCamera::znearFactor;
    };
    // A limit below a thousandth of the far distance is ignored. With a limit of 50, a far plane
    // of 1000 becomes 50 times lodScale, while one of 100000 stays as it is.
    const auto limited = [&](double far) {
        return visibilityLimit > 0 && visibilityLimit > 0.001 * far
            ? double(visibilityLimit) * lodScale
            : far;
    };
    double zNear = 0, zFar = 0;
    if (!autoDepthRange) {
        zFar = limited(viewFar);
        zNear = nearFor(zFar);
    } else {
        UpdateBoundingBox(true);
        const Point3<float> extent = sceneBox.max - sceneBox.min;
        // Nothing measured yet: the range the viewpoint set stays.
        if (sceneBox.IsEmpty() || std::max({extent.x, extent.y, extent.z}) <= 9e-6f)
            return;
        const Point3<float> centre = (sceneBox.min + sceneBox.max) * 0.5f;
        const double d = (centre - camera->position).Length();
        const double s = extent.Length();
        if (GCamera::Inside(sceneBox, camera->position)) {
            // Half the diagonal is the radius of the sphere around the box, so from inside,
            // distance plus radius reaches past the farthest corner.
            zFar = limited(d + 0.5 * s);
            zNear = nearFor(zFar);
        } else {
            // From outside, 0.7 of the diagonal leaves some room behind the box. The visibility
            // limit is not applied in this case.
            zFar = d + 0.7 * s;
            zNear = 0;
            if (camera->perspective && !camera->orthographic) {
                Point3<float> u = camera->position - camera->target;
                const float length = u.Length();
                if (length > 0)
                    u = u * (1.0f / length);
                const Point3<float> toCentre = centre - camera->position;
                // The unit vector u points from the target back to the camera, so a centre ahead
                // gives a negative product and fabs turns it into a depth. Looking from 10 units
                // away at the centre of a box with diagonal 4, near is 10 - 2 = 8 and far is 10 +
                // 2.8 = 12.8.
                zNear = std::fabs(toCentre.x * u.x + toCentre.y * u.y + toCentre.z * u.z) - 0.5 * s;
            }
            // Reached by orthographic cameras and when the sphere around the box extends to the
            // camera; the near plane must stay positive, so it becomes a fixed fraction of the far
            // one.
            if (zNear <= 0)
                zNear = zFar * GCamera::znearFactor;
        }
    }
    // Outside the third-person view both entries are the same camera, and the break ends the loop
    // after the first. OnChanged is called only when a plane really differs.
    for (GCamera* c : {camera, globalCamera}) {
        if (c->zNear != zNear || c->zFar != zFar) {
            c->zNear = zNear;
            c->zFar = zFar;
            c->OnChanged();
        }
        if (c == globalCamera)
            break;
    }
}

bool GPlayer::SetThirdPersonView(bool on, bool)
{
    thirdPersonView = on;
    // The third-person camera starts at the global camera's pose. Switching on while already on
    // puts it back there.
    if (on && thirdPersonCamera && globalCamera)
        *thirdPersonCamera = *globalCamera;
    setRedraw();
    return thirdPersonView;
}
