#pragma once
// The cursor kinds the player, navigation, sensors and the window share. The window's cursor list
// holds one cursor per kind (NavCursor::kCount of them); kinds without a name have no
// navigation meaning of their own. The enumeration itself stays opaque (GViewController.h) so its
// names cannot clash with the navigation modes of the same spelling.

#include <cstdint>

enum NavCursorMode : int32_t;
enum MESSAGE_TYPE : int32_t;

namespace NavCursor {
constexpr NavCursorMode kArrow {0};
constexpr NavCursorMode kCollision {1};
constexpr NavCursorMode kNone {2};  // no cursor: shown while hidden
constexpr NavCursorMode kWalk {4};
constexpr NavCursorMode kSlide {5};
constexpr NavCursorMode kRotate {6};
constexpr NavCursorMode kExamine {7};
constexpr NavCursorMode kFly {8};
constexpr NavCursorMode kPan {9};
constexpr NavCursorMode kWalkRot {10};
constexpr NavCursorMode kWalkSlide {11};
constexpr NavCursorMode kZoom {12};
constexpr NavCursorMode kRotSlide {13};
constexpr NavCursorMode kSlideRot {14};
constexpr NavCursorMode kExaSlide {15};
constexpr NavCursorMode kMove {16};
constexpr NavCursorMode kGame {17};
constexpr NavCursorMode kJumpTo {18};
constexpr NavCursorMode kFollow {19};
constexpr NavCursorMode kUnknown {20};
constexpr NavCursorMode kAnchor {21};
constexpr NavCursorMode kNoneSensor {22};
constexpr NavCursorMode kWalkSensor {23};
constexpr NavCursorMode kSlideSensor {24};
constexpr NavCursorMode kRotateSensor {25};
constexpr NavCursorMode kExamineSensor {26};
constexpr NavCursorMode kFlySensor {27};
constexpr NavCursorMode kAnchorSensor {28};
constexpr NavCursorMode kBusy {41};
constexpr int kCount = 42;
}  // namespace NavCursor
