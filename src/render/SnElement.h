#pragma once
// SnElement: the traversal state elements that scene nodes push (lights, anchors, inlines).

class SnElement {
public:
    // Deletes every pooled element of the element classes; run once at program end.
    static void termClass();
};
