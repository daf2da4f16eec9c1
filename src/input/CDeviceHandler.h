#pragma once
// CDeviceHandler: the dispatcher's first input handler. Every mouse, wheel and key event is
// offered first to the scene's own input nodes (mouse sensors, key and string sensors), then
// described in one shared Event node that reaches the world through the player's event field
// and every DeviceSensor listening for it; a key press not consumed there drives the browser's
// keyboard commands. Answers 1 when the event was consumed.

#include <cstdint>

#include "input/GEventHandler.h"

class SnEvent;
struct GDeviceSensorLists;

class CDeviceHandler : public GEventHandler {
    RT_DECLARE_TYPE(CDeviceHandler);

public:
    // Fields of the shared node an event filled, copied into a device sensor's own Event node.
    enum FieldSet : uint32_t {
        kType = 0x2,
        kButton = 0x20,
        kKeyCode = 0x40,
        kCharacter = 0x80,
        kClient = 0x100,
        kScreen = 0x200,
        kPosition = 0x400,
        kTranslation = 0x800,
        kRotation = 0x1000,
        kData = 0x2000,
        kDataType = 0x4000,
    };

    // Creates the shared Event node and sets the player's event field to it.
    explicit CDeviceHandler(IEventDispatchContext* owner = nullptr);
    ~CDeviceHandler() override;

    int OnMouseMove(uint32_t flags, const Point3<float>& pixel,
                    const Point3<float>& screen) override;
    int OnMouseWheel(uint32_t flags, int16_t delta, const Point3<float>& pixel,
                     const Point3<float>& screen) override;
    int OnKeyDown(uint32_t flags, int key) override;
    int OnKeyUp(uint32_t flags, int key) override;
    int OnChar(uint32_t flags, int8_t character) override;
    int OnButtonDown(uint32_t flags, int button, const Point3<float>& pixel,
                     const Point3<float>& screen, bool doubleClick) override;
    int OnButtonUp(uint32_t flags, int button, const Point3<float>& pixel,
                   const Point3<float>& screen) override;
    int OnDrop(uint32_t flags, const char* text, const char* type, const Point3<float>& pixel,
               const Point3<float>& screen) override;
    int OnUpdateRayHit(const Point3<float>& pixel, const Point3<float>& screen, int) override;
    int OnFocusChanged(bool gained) override;
    int OnMouseLeave(const Point3<float>& pixel, const Point3<float>& screen) override;
    void Flush() { }

    // Sends the modifier keys and returnValue TRUE on the shared node, delivers it through the
    // player's event field and to every listening device sensor. 1 when a listener set
    // returnValue FALSE.
    int triggerEvent(uint32_t modifiers, uint32_t eventBits, uint32_t fieldSet);

    SnEvent* GetEvent() const { return sharedEvent; }

private:
    // The current world's sensor lists. Asked again after sensors were offered an event: their
    // routes may have replaced the world, and the lists with it.
    GDeviceSensorLists* sceneInfo() const;
    // Whether a device sensor or the player's eventMask wants these event bits.
    bool listening(uint32_t eventBits) const;
    // The screen (0 0), position and client fields of a pointer event.
    void sendPoints(const Point3<float>& pixel, const Point3<float>& screen);
    void sendType(uint32_t eventBits);
    // A string sensor is taking typed text.
    bool capturingText() const;
    // The browser's keyboard commands for a key press; answers whether the key is consumed.
    int keyboardCommands(uint32_t flags, int key, bool capturing);

    SnEvent* sharedEvent = nullptr;  // one counted reference
};
