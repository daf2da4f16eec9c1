/*
 * Pairs each AddRef with one Release: building from a raw pointer or copying adds a reference,
 * moving hands over the existing one, and destruction or Clear gives it up. Someone who already
 * owns a reference to a raw pointer still has to release it.
 */
#pragma once
// A counted reference to an object with AddRef/Release (streams, requested files).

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
    ~Ref()
    {
        if (p)
            p->Release();
    }

    Ref& operator=(T* object)
    {
        // Counted before the old object is released, so assigning the object already held cannot
        // end its life.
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
