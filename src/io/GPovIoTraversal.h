#pragma once
// GPovIoTraversal: a scene writer whose traversal writes nothing. Its user writes on its stream
// directly while it walks the scene; every node it visits answers 0.

#include "io/GioTraversal.h"

class GPovIoTraversal : public GioTraversal {
    RT_DECLARE_TYPE(GPovIoTraversal);

public:
    using GioTraversal::Do;
    using GioTraversal::GioTraversal;
    GPovIoTraversal() = default;  // standard output, mode "w"

    int Do(GNode* node) override;  // 0, nothing written
};
