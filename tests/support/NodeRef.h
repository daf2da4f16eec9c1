#pragma once
// A new node of the class, held by the one counted pointer for as long as the test keeps it.

#include "base/Ref.h"

template <class T> Ref<T> MakeNode()
{
    return Ref<T>(new T);
}
