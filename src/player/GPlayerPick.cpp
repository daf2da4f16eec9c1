// GPlayer: picking under the pointer. A ray through the pointer finds the
// nearest hit and the sensors and Anchors that apply to it; that becomes touch
// sensors' over state and hit outputs, drag handlers on a press, a pending
// Anchor jump, the status text and tooltip, and the cursor's over-sensor bits.

#include <algorithm>

#include "geometry/GRaySelectTraversal.h"
#include "input/GMultiSensorHandler.h"
#include "input/GSensorHandler.h"
#include "input/SnGeometrySensor.h"
#include "input/SnTouchSensor.h"
#include "nodes/grouping/SnAnchor.h"
#include "player/GPlayer.h"
#include "player/GViewController.h"
#include "player/SnScene.h"
#include "render/GCamera.h"
#include "view/CNavigation.h"

namespace {

constexpr int kPickMessageType = 1;
constexpr uint32_t kCursorOverSensor = 0x8;
constexpr uint32_t kCursorOverBits = 0x8 | 0x10;
constexpr int kTooltipMax = 59;
constexpr int kExactPicking = 2;

enum Action : int { kMove = 1, kPress = 3, kFollow = 5, kDoubleClick = 6 };
enum Element : int { kNoElement = 0, kEmptyAnchor = 1, kSensor = 3, kAnchor = 5, kDragSensor = 19 };

}  // namespace

GCamera* GPlayer::GetPointerCamera() const
{
    return thirdPersonView && thirdPersonCamera ? thirdPersonCamera : globalCamera;
}

void GPlayer::ComputeWorldRay(const Point3<float>& point, RayRange3<float>& ray)
{
    GCamera* camera = GetPointerCamera();
    if (!camera) {
        ray = RayRange3<float>();
        return;
    }
    camera->UpdateViewProjectionMatrix();
    Point3<float> nearPoint, farPoint;
    camera->ComputeWorldRay((point.x + 1) / 2, (point.y + 1) / 2, nearPoint, farPoint, 0, 1);
    ray.Set(nearPoint, farPoint);
}

GMultiSensorHandler* GPlayer::GetSensorHandler()
{
    if (!sensorHandler)
        sensorHandler = new GMultiSensorHandler(this);
    return sensorHandler.get();
}

int GPlayer::CheckForSensors(float x, float y, int mouseFlags, int action, bool)
{
    if (preloadInlines || !worldScene || !renderState)
        return 0;
    GStringT<char> startText;
    if (hostWindow)
        startText = hostWindow->GetLastMessage();
    GStringT<char> statusText, tooltip;

    GRaySelectTraversal t;
    t.mode = GRaySelectTraversal::PICK_SENSORS;
    t.precision = kExactPicking;
    t.hitDetails = t.recordPath = true;
    // Without a viewport of its own the player draws into the whole window.
    const GRectInt& v =
        viewportRect.width > 0 && viewportRect.height > 0 ? viewportRect : windowRect;
    t.viewport = v;
    t.pickPoint =
        Point3<float>(v.x + (x + 1) / 2 * (v.width - 1), v.y + (y + 1) / 2 * (v.height - 1), 0);
    GCamera* camera = GetPointerCamera();
    if (camera) {
        t.SetCamera(globalCamera);
        t.SetPhysicalCamera(camera, GDB_BACK);
        t.lastHitWins = camera->orthographic;
    }
    ComputeWorldRay(Point3<float>(x, y, 0), t.ray);
    t.InitializeAttributes();
    t.layerMode = 1;  // layers queue themselves and are tested over the scene
    Traverse(t);
    t.RaySelectLayerElements(0);
    GHitInfo* hit = t.GetHit();

    int answer = 0;
    if (!hit) {
        ClearTouchSensorsIsOver();
        if (action == kMove && hostWindow && hostWindow->GetLastMessageType() == kPickMessageType &&
            !startText.isEmpty())
            Message("", kPickMessageType);
        return 0;
    }
    if (action == kMove || action == kPress) {
        // Touch sensors no longer under the pointer leave the over list.
        for (int i = 0; i < overTouchSensors.getNum();) {
            SnNode* node = overTouchSensors.get1(i);
            const bool stillHit =
                std::find(hit->sensors.begin(), hit->sensors.end(), node) != hit->sensors.end();
            if (stillHit) {
                i++;
                continue;
            }
            Ref<SnNode> held(node);
            overTouchSensors.remove(node);
            if (auto* touch = dynamic_cast<SnTouchSensor*>(node))
                touch->isOver.setValue(false);
        }
        if (hit->sensors.empty()) {
            if (hostWindow) {
                if (action == kMove && hostWindow->GetLastMessageType() == kPickMessageType &&
                    !startText.isEmpty())
                    Message("", kPickMessageType);
                hostWindow->SetToolTipText("", MESSAGE_TYPE(kPickMessageType));
            }
        } else {
            answer = 1;
            GMultiSensorHandler* handler = GetSensorHandler();
            // The hit's list is copied: sensor events may run routes that pick again.
            const std::vector<SnNode*> elements = hit->sensors;
            GHitInfo copy = *hit;
            for (SnNode* element : elements)
                answer |= DoHitElement(action, x, y, mouseFlags, copy, element, statusText, tooltip,
                                       handler);
            if (hostWindow) {
                if (action == kMove && !(hostWindow->GetLastMessage() == startText))
                    statusTextLocked = true;
                if (!statusTextLocked && !(statusText == startText))
                    Message(statusText.getString(), kPickMessageType);
                hostWindow->SetToolTipText(tooltip.getString(), MESSAGE_TYPE(kPickMessageType));
            }
        }
    } else {
        answer = 1;  // follow and double click only ask whether something is there
        if (action == kFollow) {
            // The view leaves the bound viewpoint's frame and rides along with the object.
            const GHitInfo copy = *hit;
            BindViewpoint(nullptr);
            if (navigation)
                navigation->SetFollowObject(copy.path, copy.localPoint, copy.worldPoint,
                                            copy.normal);
        }
    }
    pickResult = answer | 1;
    if (hostWindow) {
        if ((answer & (2 | 4)) && action != kFollow)
            SetCursorModeDW(GetCursorModeDW() | kCursorOverSensor);
        else
            SetCursorModeDW(GetCursorModeDW() & ~(unsigned long)kCursorOverBits);
    }
    return answer;
}

int GPlayer::DoHitElement(int action, float, float, int, GHitInfo& hit, SnNode* element,
                          GStringT<char>& statusText, GStringT<char>& tooltip,
                          GMultiSensorHandler*& sensorHandler)
{
    if (!element)
        return kNoElement;
    if (auto* anchor = dynamic_cast<SnAnchor*>(element)) {
        const GStringT<char>& description = anchor->description.getValue();
        if (!description.isEmpty()) {
            statusText += description.getString();
            statusText += "  ";
        }
        if (std::optional<GString> title = anchor->GetParameter("title="))
            tooltip = title->getString();
        else if (!description.isEmpty() && description.getLength() <= kTooltipMax)
            tooltip = description;
        if (anchor->url.getNum() == 0)
            return kEmptyAnchor;
        if (description.isEmpty() && !anchor->url[0].isEmpty()) {
            statusText += anchor->url[0].getString();
            statusText += " ";
        }
        if (action == kPress)
            pendingAnchor = anchor;
        return kAnchor;
    }
    auto* touch = dynamic_cast<SnTouchSensor*>(element);
    auto markOver = [&]() {
        if (touch && !touch->isOver.getValue()) {
            touch->isOver.setValue(true);
            if (overTouchSensors.find(touch) < 0)
                overTouchSensors.append(touch);
        }
    };
    if (action == kPress) {
        if (auto* sensor = dynamic_cast<SnGeometrySensor*>(element)) {
            Ref<GSensorHandler> handler(new GSensorHandler(this));
            handler->hit = hit;
            handler->SetSensor(sensor);
            handler->InitPath();
            markOver();
            if (sensorHandler)
                sensorHandler->add(handler.get());
            return sensor->NeedMouseDrag() ? kDragSensor : kSensor;
        }
    }
    if (touch) {
        const GStringT<char>& description = touch->description.getValue();
        if (!description.isEmpty()) {
            statusText += description.getString();
            statusText += "  ";
            if (description.getLength() <= kTooltipMax)
                tooltip = description;
        } else {
            if (!(statusText == GStringT<char>("Touch ")))
                statusText += "Touch ";
            if (!touch->getName().isEmpty())
                statusText += touch->getName().getString();
        }
        markOver();
        MatrixAndInverse frame;
        hit.GetSensorMatrix(touch, frame);
        if (touch->hitNormal.getConnections() && hit.normal != Point3<float>()) {
            Point3<float> n = RotateOnly(frame.inverse, RotateOnly(hit.matrix, hit.normal));
            touch->hitNormal.setValue(n.Normalize());
        }
        const Point3<float> point = frame.inverse * hit.worldPoint;
        if (point != touch->hitPoint.getValue())
            touch->hitPoint.setValue(point);
        touch->hitTexCoord.setValue(Point2d<float>(hit.texCoord[0].x, hit.texCoord[0].y));
        return kSensor;
    }
    if (auto* sensor = dynamic_cast<SnSensor*>(element)) {
        statusText += sensor->Id().getName();
        statusText += " ";
        if (!sensor->getName().isEmpty())
            statusText += sensor->getName().getString();
        return kSensor;
    }
    return kNoElement;
}
