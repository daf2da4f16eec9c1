#pragma once
// The texture-coordinate generators: TextureCoordinateGenerator (X3D) and TextureCoordGen (this
// browser's own node). Attached to a unit of a shell, a generator either switches on the
// device's coordinate generation for the unit ("GLSPHERE", "OBJECTPLANE", ...) or computes the
// unit's coordinates from the shell's points and normals ("SPHERE", "COORD-LOCAL", "BOX", ...).
// The mode is compared as it stands, case included; an unknown mode answers -1 and writes
// nothing.

#include "base/math/Matrix.h"
#include "geometry/GTexCoordGen.h"
#include "nodes/shape/SnGeometryAttribute.h"
#include "scenegraph/SnMFNumber.h"
#include "scenegraph/SnSFString.h"

class SnFieldRegistration;

class SnTexCoordGenerator : public SnGeometryAttribute, public GTexCoordGen {
    SN_NODE_DECLARE_ABSTRACT(SnTexCoordGenerator);

public:
    // What the software modes need of the frame: the model (object-to-world) and view
    // (world-to-eye) matrices and the eye in object coordinates.
    struct Frame {
        Matrix model;
        Matrix view;
        Point3<float> localEye;
    };

    int OnFieldChanged(SnField* field) override;  // asks for a redraw, tells the owners

    int Apply(GglRenderTraversal& t, GShell* shell, unsigned unit) override;
    int Apply(GglRenderTraversal&, int, const Point3<float>*, const Point3<float>*,
              Point3<float>*) override
    {
        return 0;
    }
    int ApplyOff(GglRenderTraversal& t, unsigned unit) override;
    // The device path: 0 when the mode is not a device mode (or the device lacks it).
    int ApplyHardwareModes(GglRenderTraversal& t, unsigned unit);
    // The software path on unit `unit` of shell: -1 for a mode without a software form.
    int Generate(GShell& shell, unsigned unit, const Frame& frame);

    SnSFString mode;
    SnMFFloat parameter;

protected:
    SnTexCoordGenerator();
    void registerFields(SnFieldRegistration& r);
    // Output arrays are made at least one entry long.
    bool atLeastOne = false;
};

class SnTextureCoordinateGenerator : public SnTexCoordGenerator {
    SN_NODE_DECLARE(SnTextureCoordinateGenerator);

public:
    SnTextureCoordinateGenerator();
};

class SnTextureCoordGen : public SnTexCoordGenerator {
    SN_NODE_DECLARE(SnTextureCoordGen);

public:
    SnTextureCoordGen();
};
