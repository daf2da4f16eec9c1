/*
 * Converts between the stored centre and size fields and a min/max box, with a negative x size
 * standing for no box.
 */
#include "nodes/shape/SnBoundedObject.h"

SnBoundedObject::SnBoundedObject()
{
    bboxSize.editValue() = Point3<float>(-1, -1, -1);
}

bool SnBoundedObject::getBBox(BBox3<float>& box) const
{
    const Point3<float>& size = bboxSize.getValue();
    if (size.x < 0) {
        box.SetEmpty();
        return false;
    }
    const Point3<float>& center = bboxCenter.getValue();
    const Point3<float> half(size.x / 2, size.y / 2, size.z / 2);
    box = BBox3<float>(center - half, center + half);
    return true;
}

void SnBoundedObject::setBBox(const BBox3<float>& box)
{
    if (box.IsEmpty()) {
        bboxSize.setValue(Point3<float>(-1, -1, -1));
        return;
    }
    // A box from 1 to 5 in x gives size 4 and centre 1 + 2 = 3.
    const Point3<float> size = box.max - box.min;
    bboxSize.setValue(size);
    bboxCenter.setValue(box.min + Point3<float>(size.x / 2, size.y / 2, size.z / 2));
}
