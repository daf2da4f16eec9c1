#pragma once
// SnRoute: the record of one ROUTE statement, by its two nodes and event indexes. Scenes,
// PROTOs and the player keep these records so that routes can be listed, written back and
// copied; the live connection is made by whoever adds the route. A record that is the last
// holder of an end takes the live route down before that node goes.

#include "base/GName.h"
#include "scenegraph/SnNode.h"
#include "scenegraph/SnSFNode.h"
#include "scenegraph/SnSFNumber.h"

class SnRoute : public SnNode {
    SN_NODE_DECLARE(SnRoute);

public:
    SnRoute();
    ~SnRoute() override;

    int set(SnNode* from, int fromIndex, SnNode* to, int toIndex);
    // By names, with the eventIn matched to the eventOut's value type; reports when asked.
    int set(SnNode* from, const char* eventOut, SnNode* to, const char* eventIn, bool report);

    bool isUnused() const;  // an end is held by nothing but this record
    // The source's eventOut as a world file names it ("fraction_changed", not the table's
    // "fraction").
    GName getFromEventName() const;
    // The name a world file gives the eventOut at index of node: the table's name, with
    // "_changed" for the standard outputs that node tables keep without it.
    static GName FileEventOutName(const SnNode* node, int index);
    GName getToEventName() const;
    bool operator==(const SnRoute& other) const;

    using SnNode::Do;
    int Do(ISceneWriter& writer) override;  // a ROUTE statement
    bool computeCopyOnInstance(SnCopyContext& ctx) override;

    SnNode* getFrom() const { return from.getValue(); }
    SnNode* getTo() const { return to.getValue(); }
    int getFromIndex() const { return fromEventIndex.getValue(); }
    int getToIndex() const { return toEventIndex.getValue(); }

    SnSFNode from;
    SnSFInt32 fromEventIndex;
    SnSFNode to;
    SnSFInt32 toEventIndex;
};
