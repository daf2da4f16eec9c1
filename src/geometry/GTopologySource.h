#pragma once
// GTopologySource: what made a shell's face list (and an indexed shell's corner tuples) and can
// make them again, bit for bit, so that a shell its pieces draw need not hold them between the
// rare readers. The shell checks what comes back against what it let go.

#include "base/Array.h"
#include "geometry/GFaceList.h"
#include "geometry/GVertexI.h"

class GShell;

class GTopologySource {
public:
    // Fills faces (and tuples, when not null) as they were made for shell; false when it cannot.
    virtual bool RemakeTopology(GShell const& shell, GFaceList& faces, Array<GVertexI>* tuples) = 0;
    // The lists made again were not those let go (what they were made from changed): the
    // source is not asked again for this shell.
    virtual void TopologyNotRemade(GShell const& shell) { }

protected:
    ~GTopologySource() = default;
};
