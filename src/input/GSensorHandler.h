#pragma once
// GSensorHandler: drives one active pointing-device sensor from the press of a
// button to its release, turning pointer positions into the sensor's outputs:
// the hit outputs and times of touch sensors, trackPoint and translation of
// plane sensors, trackPoint and rotation of sphere and cylinder sensors,
// isActive, and offset under autoOffset. The player's pick makes one per sensor
// it collected on a press; the multi-sensor handler forwards the events to it.

#include <cstdint>

#include "base/Ref.h"
#include "base/math/Quaternation.h"
#include "input/GPathHandler.h"

class SnGeometrySensor;

class GSensorHandler : public GPathHandler {
    RT_DECLARE_TYPE(GSensorHandler);

public:
    enum State : int32_t { kCreated = 0, kPressed = 1, kEnded = 2 };
    enum DragKind : int32_t {
        kUnbound = 0,
        kTouch = 1,
        kPlane = 2,
        kPlane2D = 3,
        kSphere = 4,
        kCylinder = 6,
    };
    // Answers of the event operations.
    enum Answer : int { kNothingSent = 0, kSent = 1, kFinished = 2 };

    GSensorHandler();
    explicit GSensorHandler(IEventDispatchContext* owner);
    ~GSensorHandler() override;

    // Binds a sensor (counted) and chooses the drag kind and mapping mode by its
    // class; a class the handler does not drive (a DiscSensor among them) or null
    // leaves it unbound.
    void SetSensor(SnGeometrySensor* sensor);
    SnGeometrySensor* GetSensor() const { return sensor; }
    // Finds the sensor's grouping node on the hit path and takes the path up to
    // it with its matrices; 0 (identity matrices) when no node on the path holds
    // the sensor.
    int InitPath();

    // The press: the outputs of a touch sensor, the drag's starting geometry,
    // isActive TRUE. Answers 1, or 2 when no sensor is bound. The depth of the
    // press goes into screen.z.
    int OnLButtonDown(uint32_t flags, const Point3<float>& pixel, Point3<float>& screen,
                      bool doubleClick);
    // A drag step; screen.z takes the depth of the previous step.
    int OnMouseMove(uint32_t flags, const Point3<float>& pixel,
                    const Point3<float>& screen) override;
    // A ray update is a drag step for the point.
    int OnUpdateRayHit(const Point3<float>& pixel, const Point3<float>& screen, int) override;
    int OnCaptureChanged() override { return 0; }
    // The release (cancel: the right button, or navigation took over, and no
    // touchTime): isActive FALSE, then touchTime or offset. Answers 2.
    int EndSensors(bool cancel) override;
    // Forgets the sensor and the hit (a flushed handler answers 2 to the next
    // press).
    void Reset();

    int32_t state = kCreated;
    int32_t dragKind = kUnbound;

private:
    // One drag step for screen point p (its depth already set); answers whether
    // events went out.
    int drag(Point3<float>& p);
    bool dragPlane(const Point3<float>& mapped, bool twoD);
    void dragSphere(const Point3<float>& p);
    void dragCylinder(const Point3<float>& p, const Point3<float>& mapped);
    // The step angle between two unit vectors about their cross product's
    // direction.
    static double stepAngle(const Point3<float>& from, const Point3<float>& to);

    Ref<SnGeometrySensor> sensor;
    Point3<float> pressPoint;  // screen point of the press with the hit's depth
    Point3<float> pressLocal;
    Point3<float> lastScreen;
    Point3<float> centre;
    float radius = 0;
    bool diskMode = false;
    Point3<float> diskNormal {0, 1, 0};
    float diskDistance = 0;
    Point3<float> previousUnit;
    Point3<float> lastStep;
    float lastStepAngle = 0;
    float lastStepLength = 0;
    float angle = 0;  // the cylinder's accumulated angle, unclamped
    Quaternation dragRotation;
    bool doubleClicked = false;
};
