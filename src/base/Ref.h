#pragma once
// The one counted pointer: holds a reference to an object with AddRef/Release (nodes, scenes,
// streams, requested files) for as long as it lives. Fields keep their own storage; code that
// holds an object as an owner anywhere else holds it in a Ref.

#include <utility>

template <class T> class Ref {
public:
    Ref() = default;
    Ref(T* object) : p(object)
    {
        if (p)
            p->AddRef();
    }
    Ref(const Ref& other) : Ref(other.p) { }
    Ref(Ref&& other) noexcept : p(other.p) { other.p = nullptr; }
    template <class U> Ref(const Ref<U>& other) : Ref(other.get()) { }
    ~Ref()
    {
        if (p)
            p->Release();
    }

    // Takes over a reference the caller already counted (a factory that returns its object
    // referenced).
    static Ref Adopt(T* object)
    {
        Ref r;
        r.p = object;
        return r;
    }

    Ref& operator=(T* object)
    {
        if (object)
            object->AddRef();
        T* old = p;
        p = object;
        if (old)
            old->Release();
        return *this;
    }
    Ref& operator=(const Ref& other) { return *this = other.p; }
    Ref& operator=(Ref&& other) noexcept
    {
        if (this != &other) {
            T* old = p;
            p = other.p;
            other.p = nullptr;
            if (old)
                old->Release();
        }
        return *this;
    }

    void Clear() { *this = nullptr; }
    T* get() const { return p; }
    T* operator->() const { return p; }
    T& operator*() const { return *p; }
    operator T*() const { return p; }
    explicit operator bool() const { return p != nullptr; }

private:
    T* p = nullptr;
};
