#pragma once
// SnSFImage: a field holding a small uncompressed image. Loader threads fill images while the GUI
// thread reads them, so every operation holds the field's own recursive lock (connections run
// under it when an operation notifies).
//
// Comparing and copying lock both images (deadlock-free, in either order).
//
// Text form: width height components, then width * height packed pixel values
// (1 1 3 0xFF0000 is one red pixel). Sizes from text are checked in 64 bits against
// Image::maxBytes before anything is allocated.

#include <cstdint>
#include <mutex>

#include "scenegraph/Image.h"
#include "scenegraph/SnSField.h"

class SnSFImage : public SnSField {
    RT_DECLARE_TYPE(SnSFImage);

public:
    SnSFImage();
    ~SnSFImage() override;

    // The lock callers hold while they read the image directly.
    std::recursive_mutex& getMutex() const { return mutex; }
    const Image& getValue() const { return image; }
    // Direct access for code that changes pixels or sizes in place (the script image object);
    // nothing is notified. The caller holds the mutex.
    Image& editValue() { return image; }

    // Replaces the pixels by a new block of width * height * components bytes, filled from
    // values (one float per component, byte = trunc(value * 255)) or from packed pixels, or left
    // unset without values. False, without notifying, when the block cannot be made.
    bool set(int width, int height, int components, const float* values = nullptr);
    bool set(int width, int height, int components, const uint32_t* packed);
    // Takes pixels (a malloc block the field frees later) without copying.
    bool setByRef(int width, int height, int components, unsigned char* pixels);
    bool setScaled(int newWidth, int newHeight, int sourceWidth, int sourceHeight, int components,
                   const unsigned char* source, int sourcePitch);
    bool setAlpha(float alpha);
    bool setAlpha(const float* keyColour, float alpha);
    // The first n pixels packed into out.
    bool getData(int n, uint32_t* out) const;

    bool operator==(const SnSFImage& other) const;
    SnSFImage& operator=(const SnSFImage& other);

    SnFieldClass getFieldType() const override { return SnSFImageClass; }
    bool readValue(SnTextParser* parser) override;
    int ioValue(AStream& s) override;
    bool get(GString& text) const override;
    bool set(const char* text) override;
    SnField& operator=(const SnField& other) override;
    int InterpolateFrom(SnField* from, SnField* to, float t) override;  // the nearer image

private:
    void changed();  // clears default, notifies

    Image image;
    // Recursive: holders of getMutex() (texture and elevation nodes) call members that lock it.
    mutable std::recursive_mutex mutex;
};
