#pragma once
// GTexCoordGen: what a shell asks of a texture-coordinate generator attached to one of its units.
// Apply either switches on the device's coordinate generation for the unit or computes the
// unit's coordinates into the shell, and answers what it did as a bit set.

class GglRenderTraversal;
class GShell;
template <class T> class Point3;

class GTexCoordGen {
public:
    enum Result : int {
        hardware = 1,       // generation switched on (or off) on the device: ApplyOff after drawing
        viewDependent = 2,  // depends on the camera or the transformation: generate every frame
        fromPositions = 4,
        fromNormals = 8,  // with hardware: the shell sends its normals
    };
    // -1: unknown mode; 0: unit beyond the device's units; else the Result bits.
    virtual int Apply(GglRenderTraversal& t, GShell* shell, unsigned unit) = 0;
    virtual int Apply(GglRenderTraversal& t, int n, const Point3<float>* points,
                      const Point3<float>* normals, Point3<float>* out) = 0;
    // Switches the device's generation off on the unit again.
    virtual int ApplyOff(GglRenderTraversal& t, unsigned unit) = 0;

protected:
    ~GTexCoordGen() = default;
};
