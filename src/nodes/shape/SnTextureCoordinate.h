#pragma once
// The texture-coordinate nodes: 2D, 3D and 4D coordinates per vertex (SnTextureCoordinateNode is
// their common kind), and MultiTextureCoordinate, one coordinate source per texture unit in the
// order of its "coord" list.

#include "nodes/shape/SnGeometryAttribute.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnMFVec.h"

class SnTextureCoordinateNode : public SnGeometryAttribute {
    SN_NODE_DECLARE_ABSTRACT(SnTextureCoordinateNode);

public:
    SnTextureCoordinateNode();
    // The value array as geometry reads it (see SnGetFieldData).
    virtual int getData(int& count, int& dimension, int& stride, const float*& data) const = 0;
};

class SnTextureCoordinate : public SnTextureCoordinateNode {
    SN_NODE_DECLARE(SnTextureCoordinate);

public:
    SnTextureCoordinate();
    int getData(int& count, int& dimension, int& stride, const float*& data) const override;

    SnMFVec2f point;
};

class SnTextureCoordinate3D : public SnTextureCoordinateNode {
    SN_NODE_DECLARE(SnTextureCoordinate3D);

public:
    SnTextureCoordinate3D();
    int getData(int& count, int& dimension, int& stride, const float*& data) const override;

    SnMFVec3f point;
};

class SnTextureCoordinate4D : public SnTextureCoordinateNode {
    SN_NODE_DECLARE(SnTextureCoordinate4D);

public:
    SnTextureCoordinate4D();
    int getData(int& count, int& dimension, int& stride, const float*& data) const override;

    SnMFVec4f point;
};

class SnMultiTextureCoordinate : public SnGeometryAttribute {
    SN_NODE_DECLARE(SnMultiTextureCoordinate);

public:
    SnMultiTextureCoordinate();
    // A TextureCoordinate or a texture-coordinate generator is appended to coord (also when it is
    // there already: units may share coordinates) and coord is notified; metadata goes to
    // metadata. Anything else, 3D and 4D coordinates included, is refused with 0.
    int addChild(SnNode* child) override;

    SnMFNode coord;
};
