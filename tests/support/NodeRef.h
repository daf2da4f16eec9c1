#pragma once
// A new node of the class, held by one reference for the scope of a test.

template <class T> struct Ref {
    Ref() : node(new T) { node->AddRef(); }
    ~Ref() { node->Release(); }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    T* operator->() { return node; }
    T* node;
};
