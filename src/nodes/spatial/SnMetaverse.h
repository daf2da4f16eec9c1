#pragma once
// SnMetaverse: streams a large world as a grid of tiles. The region from start to end is cut
// into boxes of size spacing; when the viewer first enters a tile, an Inline for the file
// "<urlPrefix>x_y_z.wrl" joins the children and loads in the background like any Inline. Tiles
// stay loaded for the node's lifetime; outside the grid nothing is drawn. A tile URL that would
// leave the prefix's host or folder is refused with a message and never loaded.

#include <string>
#include <vector>

#include "base/Ref.h"
#include "nodes/grouping/SnGroup.h"
#include "scenegraph/SnMFString.h"
#include "scenegraph/SnSFNode.h"
#include "scenegraph/SnSFVec.h"

class SnInline;

struct GTileCoord {
    int x = -1, y = -1, z = -1;
    bool operator==(const GTileCoord& o) const { return x == o.x && y == o.y && z == o.z; }
};

class SnMetaverse : public SnGroup {
    SN_NODE_DECLARE(SnMetaverse);

public:
    SnMetaverse();
    ~SnMetaverse() override;

    using SnGroup::Do;
    // Adds the viewer's tile when it is new, then draws every tile added so far; outside the grid
    // draws nothing (0).
    int Do(GglRenderTraversal& t) override;

    // The tile holding p (start <= p < end on every axis with a positive spacing; an axis with
    // spacing 0 or less is flat, tile 0); false outside the grid or past the int range.
    bool computeTileCoord(const Point3<float>& p, GTileCoord& tile) const;
    // The tile's URL: the first urlPrefix string followed by "x_y_z.wrl".
    std::string tileUrl(const GTileCoord& tile) const;
    // Makes url hold exactly the tile's URL, marked set and notified.
    void generateTileUrl(const GTileCoord& tile, SnMFUrl& url) const;
    // Whether url, resolved as the Inline would resolve it, stays on the host and in the folder
    // of prefix.
    static bool StaysInPrefix(const std::string& prefix, const std::string& url);
    // Drops every child and tile.
    void FlushAll();

    SnSFVec3f start {0, 0, 0};
    SnSFVec3f end {1, 1, 1};
    SnSFVec3f spacing {1, 1, 1};
    SnSFNode proxy;  // stored and written; unused
    SnMFString urlPrefix;

    struct Tile {
        GTileCoord coord;
        Ref<SnInline> inlineNode;  // null when its URL was refused
        bool added = false;
    };
    const std::vector<Tile>& tiles() const { return tileList; }

private:
    Tile& tileAt(GglRenderTraversal& t, const GTileCoord& coord);

    std::vector<Tile> tileList;  // in the order first entered
    GTileCoord lastTile;
};
