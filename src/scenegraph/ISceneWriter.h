#pragma once
// ISceneWriter: the scene writer's visits of the model's own classes. A node's writer visit,
// SnNode::Do(ISceneWriter&), picks the visit of its class: the generic node, a PROTO or
// EXTERNPROTO declaration, a prototype instance, a ROUTE statement.
//
// The writer (io/GioTraversal) implements it; the model calls it through these virtuals, so the
// model does not link against its writer.

class SnField;
class SnNode;
class SnProto;
class SnProtoInstance;
class SnRoute;

class ISceneWriter {
public:
    virtual int DoNode(SnNode* node) = 0;  // 2 when written as USE, 1 otherwise
    // Declarations are written once per writer (2 when already written, else 1).
    virtual int DoProto(SnProto* proto) = 0;
    virtual int DoExternProto(SnProto* proto, SnField* url) = 0;
    // 2 for USE, 1 written as an instance, 0 written as its expansion.
    virtual int DoProtoInstance(SnProtoInstance* instance) = 0;
    virtual int DoRoute(SnRoute* route) = 0;

protected:
    ~ISceneWriter() = default;
};
