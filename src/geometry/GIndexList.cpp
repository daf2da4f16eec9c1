#include "geometry/GIndexList.h"

#include <algorithm>

void GIndexList::Assign(const uint32_t* indices, int n)
{
    if (!indices || n <= 0) {
        Clear();
        return;
    }
    // The width in use keeps its storage, so a list rebuilt every frame is not reallocated.
    if (*std::max_element(indices, indices + n) <= UINT16_MAX) {
        narrow.assign(indices, indices + n);
        std::vector<uint32_t>().swap(wide);
    } else {
        wide.assign(indices, indices + n);
        std::vector<uint16_t>().swap(narrow);
    }
}

uint16_t* GIndexList::AssignShort(int n)
{
    if (n <= 0) {
        Clear();
        return nullptr;
    }
    narrow.resize(size_t(n));
    std::vector<uint32_t>().swap(wide);
    return narrow.data();
}

void GIndexList::Relocate()
{
    if (!narrow.empty())
        std::vector<uint16_t>(narrow).swap(narrow);
    if (!wide.empty())
        std::vector<uint32_t>(wide).swap(wide);
}

void GIndexList::Clear()
{
    std::vector<uint16_t>().swap(narrow);
    std::vector<uint32_t>().swap(wide);
}

const void* GIndexList::getData() const
{
    if (getCount() == 0)
        return nullptr;
    return isShort() ? static_cast<const void*>(narrow.data()) : wide.data();
}

std::vector<uint32_t> GIndexList::ToVector() const
{
    if (!isShort())
        return wide;
    return std::vector<uint32_t>(narrow.begin(), narrow.end());
}
