/*
 * Turns the viewer's position into whole-number tile coordinates, the coordinates into a URL, and
 * the URL into an Inline among the children. Do runs that chain when the viewer's tile differs
 * from lastTile and otherwise goes straight to drawing. tileList remembers each tile entered,
 * including refused ones, so a tile is checked and added once until FlushAll forgets it.
 */
#include "nodes/spatial/SnMetaverse.h"

#include <cmath>
#include <cstdio>
#include <string>

#include <Poco/Exception.h>
#include <Poco/URI.h>

#include "base/GReporter.h"
#include "base/GString.h"
#include "player/SnInline.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnMetaverse, SnGroup)

SnMetaverse::SnMetaverse()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    registerBBoxFields(r);
    addMetadataField(r);
    r.field("start", start, SnFieldKindExposedField);
    r.field("end", end, SnFieldKindExposedField);
    r.field("spacing", spacing, SnFieldKindExposedField);
    r.field("proxy", proxy, SnFieldKindExposedField);
    r.field("urlPrefix", urlPrefix, SnFieldKindExposedField);
    registerChildrenField(r);
    registerChildEvents(r);
    setStandardNode(false);
}

SnMetaverse::~SnMetaverse()
{
    FlushAll();
}

void SnMetaverse::FlushAll()
{
    children.deleteAll();
    tileList.clear();
    // Back to (-1, -1, -1), which no computed tile equals, so the next Do looks up the viewer's
    // tile again even if the viewer has not moved.
    lastTile = GTileCoord();
}

// When this answers false, tile may already hold new values for the earlier axes, so callers must
// not use it then.
bool SnMetaverse::computeTileCoord(const Point3<float>& p, GTileCoord& tile) const
{
    const Point3<float>& s = start.getValue();
    const Point3<float>& e = end.getValue();
    const Point3<float>& d = spacing.getValue();
    int* out[3] = {&tile.x, &tile.y, &tile.z};
    for (int a = 0; a < 3; a++) {
        if (!(d[a] > 0)) {
            *out[a] = 0;
            continue;
        }
        if (!(p[a] < e[a]))
            return false;  // also a NaN position
        // With start 0, end 110 and spacing 25, position 60 gives 2.4 and so tile 2; position 105
        // falls into tile 4, which end cuts short. The bound tested below is the largest float
        // under 2^31, so the conversion to int cannot overflow.
        const float q = (p[a] - s[a]) / d[a];
        // A grid too fine for int coordinates has no tile names: treated as outside.
        if (!(q >= 0) || q >= 2147483520.0f)
            return false;
        *out[a] = int(q);
    }
    return true;
}

std::string SnMetaverse::tileUrl(const GTileCoord& tile) const
{
    // Three ints of at most 11 characters, two underscores and the extension need 39 characters,
    // so the name is never cut.
    char name[100];
    std::snprintf(name, sizeof name, "%d_%d_%d.wrl", tile.x, tile.y, tile.z);
    const std::string prefix = urlPrefix.getNum() > 0 ? urlPrefix[0].getString() : "";
    return prefix + name;
}

void SnMetaverse::generateTileUrl(const GTileCoord& tile, SnMFUrl& url) const
{
    url.allocValues(1, true);
    url.set1(0, GString(tileUrl(tile).c_str()));
    url.setDefault(false);
    url.OnChanged();
}

bool SnMetaverse::StaysInPrefix(const std::string& prefix, const std::string& url)
{
    // Both are resolved against the same stand-in base, so relative prefixes compare too.
    try {
        const Poco::URI base("http://base.invalid/world/");
        // A network-path reference ("//host/...") keeps only the base's scheme.
        auto resolve = [&base](const std::string& relative) {
            return relative.compare(0, 2, "//") == 0 ? Poco::URI(base.getScheme() + ":" + relative)
                                                     : Poco::URI(base, relative);
        };
        const Poco::URI from = resolve(prefix.empty() ? std::string("./") : prefix);
        const Poco::URI to = resolve(url);
        // The tile name is appended without a separator, so it can run into the host: "//host"
        // becomes "//host2_0_3.wrl", another authority.
        if (from.getScheme() != to.getScheme() || from.getAuthority() != to.getAuthority())
            return false;
        std::string folder = from.getPath();
        // Prefix "tiles/t" resolves to "/world/tiles/t" and leaves the folder "/world/tiles/".
        // With no slash at all, npos + 1 wraps to 0 and the folder becomes empty.
        folder.erase(folder.rfind('/') + 1);
        const std::string& path = to.getPath();
        return path.compare(0, folder.size(), folder) == 0 &&
            path.find('/', folder.size()) == std::string::npos && to.getQuery().empty() &&
            to.getFragment().empty();
    } catch (const Poco::Exception&) {
        return false;
    }
}

// The reference points into tileList and holds until the next tile is appended. A refused tile is
// stored too, with a null inlineNode, so its message is not repeated when the viewer comes back.
SnMetaverse::Tile& SnMetaverse::tileAt(GglRenderTraversal& t, const GTileCoord& coord)
{
    for (Tile& tile : tileList)
        if (tile.coord == coord)
            return tile;
    Tile tile;
    tile.coord = coord;
    const std::string url = tileUrl(coord);
    const std::string prefix = urlPrefix.getNum() > 0 ? urlPrefix[0].getString() : "";
    if (StaysInPrefix(prefix, url)) {
        tile.inlineNode = new SnInline;
        generateTileUrl(coord, tile.inlineNode->url);
    } else if (GReporter* reporter = t.getReporter()) {
        reporter->Error("Metaverse: tile URL \"%s\" leaves the host or folder of \"%s\"; "
                        "the tile is not loaded",
                        url.c_str(), prefix.c_str());
    }
    tileList.push_back(std::move(tile));
    return tileList.back();
}

int SnMetaverse::Do(GglRenderTraversal& t)
{
    GTileCoord coord;
    if (!t.physicalCamera && !t.camera)
        return 0;
    if (!computeTileCoord(t.eye, coord))
        return 0;
    if (!(coord == lastTile)) {
        Tile& tile = tileAt(t, coord);
        if (!tile.added && tile.inlineNode) {
            children.add(tile.inlineNode);
            // The status flags were computed for the children before this one joined, so they have
            // to be worked out again.
            status &= ~statusComputed;
            tile.added = true;
        }
        lastTile = coord;
    }
    return SnGroup::Do(t);
}
