#pragma once
// GPovIoTraversal: a scene writer whose traversal writes nothing. Its user writes on its stream
// directly while it walks the scene; a node answers 0 unless it writes itself (its
// Do(GPovIoTraversal&)).

#include "io/GioTraversal.h"

class GPovIoTraversal : public GioTraversal {
    RT_DECLARE_TYPE(GPovIoTraversal);

public:
    using GioTraversal::Do;
    using GioTraversal::GioTraversal;
    GPovIoTraversal() = default;  // standard output, mode "w"

    int Do(GNode* node) override;  // the node's Do(GPovIoTraversal&); 0 for none
};
