/*
 * Lets tests observe what rendering code does while that code goes on working. Calls made through
 * a GglRenderState reach static functions that note them and pass them on to the OpenGL library,
 * so drawing still takes place. The tallies live in function-local statics, because a plain OpenGL
 * function pointer carries no object to store them in. A second helper swaps the current reporter
 * in the same scoped way and keeps the warning texts. Both hold on to what they replaced and put
 * it back in their destructors.
 */
#pragma once
// Counts the OpenGL calls a render state makes by putting counting forwarders into its
// entry-point table (and its disable/enable pair). The counts are process-wide: one counter is
// installed at a time, and it puts the real entry points back when it goes.

#include <GL/gl.h>

#include <vector>

#include "render/GglRenderState.h"

// The render state must outlive the counter, whose destructor writes into it. The tallies can
// still be read after that, until the next counter or Reset clears them.
class GLCallCounter {
public:
    struct Switch {
        GLenum cap;
        bool on;
    };

    // The old pointers are copied in the initializer list, before the body overwrites them. Create
    // the counter once the state's table is loaded: loading it later would replace the forwarders.
    explicit GLCallCounter(GglRenderState& s) : state(s), saved(s)
    {
        Reset();
        state.glEnable = &Enable;
        state.glDisable = &Disable;
        // The state can also switch capabilities through this pair, indexed 0 for off and 1 for
        // on. Without these two lines such switches would go uncounted.
        state.enableTable[0] = &Disable;
        state.enableTable[1] = &Enable;
        state.glBlendFunc = &BlendFunc;
        state.glLineStipple = &LineStipple;
        state.glClear = &Clear;
        state.glBegin = &Begin;
        state.glVertex3f = &Vertex3f;
        state.glLightfv = &Lightfv;
        state.glPolygonOffset = &PolygonOffset;
    }
    ~GLCallCounter()
    {
        // Entries are put back one by one, not by copying a whole state, so everything else that
        // changed in the render state meanwhile is kept.
        state.glEnable = saved.glEnable;
        state.glDisable = saved.glDisable;
        state.enableTable[0] = saved.enableTable[0];
        state.enableTable[1] = saved.enableTable[1];
        state.glBlendFunc = saved.glBlendFunc;
        state.glLineStipple = saved.glLineStipple;
        state.glClear = saved.glClear;
        state.glBegin = saved.glBegin;
        state.glVertex3f = saved.glVertex3f;
        state.glLightfv = saved.glLightfv;
        state.glPolygonOffset = saved.glPolygonOffset;
    }

    // Can also be called in the middle of a test, to leave the calls made during set-up out of the
    // count.
    static void Reset()
    {
        switches().clear();
        counts() = Counts {};
    }
    // How often cap was switched (either way).
    static int SwitchesOf(GLenum cap)
    {
        // Enable, disable, enable of one capability gives 3. A repeated enable counts as well,
        // since calls are recorded and not changes of state.
        int n = 0;
        for (const Switch& s : switches())
            n += s.cap == cap;
        return n;
    }

    struct Counts {
        int blendFunc = 0, lineStipple = 0, clear = 0, begin = 0, vertex3f = 0, lightfv = 0;
        int polygonOffset = 0;
        // Mask of the latest clear only; earlier masks are overwritten, not combined.
        GLbitfield clearMask = 0;
    };
    static Counts& counts()
    {
        // As a static inside an inline member function this is one object for the whole program,
        // even when several test sources include the header.
        static Counts c;
        return c;
    }
    static std::vector<Switch>& switches()
    {
        static std::vector<Switch> s;
        return s;
    }

private:
    // The forwarders are static and have no access to the saved pointers, so they call the linked
    // library function by its global name. APIENTRY gives them the calling convention that OpenGL
    // function pointers expect.
    static void APIENTRY Enable(GLenum cap)
    {
        switches().push_back({cap, true});
        ::glEnable(cap);
    }
    static void APIENTRY Disable(GLenum cap)
    {
        switches().push_back({cap, false});
        ::glDisable(cap);
    }
    static void APIENTRY BlendFunc(GLenum s, GLenum d)
    {
        ++counts().blendFunc;
        ::glBlendFunc(s, d);
    }
    static void APIENTRY LineStipple(GLint f, GLushort p)
    {
        ++counts().lineStipple;
        ::glLineStipple(f, p);
    }
    static void APIENTRY Clear(GLbitfield mask)
    {
        ++counts().clear;
        counts().clearMask = mask;
        ::glClear(mask);
    }
    static void APIENTRY Begin(GLenum mode)
    {
        ++counts().begin;
        ::glBegin(mode);
    }
    static void APIENTRY Vertex3f(GLfloat x, GLfloat y, GLfloat z)
    {
        ++counts().vertex3f;
        ::glVertex3f(x, y, z);
    }
    static void APIENTRY Lightfv(GLenum l, GLenum p, const GLfloat* v)
    {
        ++counts().lightfv;
        ::glLightfv(l, p, v);
    }
    static void APIENTRY PolygonOffset(GLfloat f, GLfloat u)
    {
        ++counts().polygonOffset;
        ::glPolygonOffset(f, u);
    }

    GglRenderState& state;
    // The member types are taken from GglRenderState, so they follow if an entry's type changes
    // there. An entry added to the counter needs a line here, in the constructor and in the
    // destructor.
    struct Saved {
        explicit Saved(GglRenderState& s)
            : glEnable(s.glEnable),
              glDisable(s.glDisable), enableTable {s.enableTable[0], s.enableTable[1]},
              glBlendFunc(s.glBlendFunc), glLineStipple(s.glLineStipple), glClear(s.glClear),
              glBegin(s.glBegin), glVertex3f(s.glVertex3f), glLightfv(s.glLightfv),
              glPolygonOffset(s.glPolygonOffset)
        {
        }
        decltype(GglRenderState::glEnable) glEnable;
        decltype(GglRenderState::glDisable) glDisable;
        // Within this struct the bare name glDisable means the member, so the leading colons are
        // needed to reach the library function.
        decltype(&::glDisable) enableTable[2];
        decltype(GglRenderState::glBlendFunc) glBlendFunc;
        decltype(GglRenderState::glLineStipple) glLineStipple;
        decltype(GglRenderState::glClear) glClear;
        decltype(GglRenderState::glBegin) glBegin;
        decltype(GglRenderState::glVertex3f) glVertex3f;
        decltype(GglRenderState::glLightfv) glLightfv;
        decltype(GglRenderState::glPolygonOffset) glPolygonOffset;
    } saved;
};

// A reporter that keeps the warnings it is given, installed as the current one for its life.
#include <string>

#include "base/GReporter.h"

// Several of these may be nested, provided that they end in reverse order; otherwise the current
// reporter would be set to one that is already gone.
class CapturingReporter : public GReporter {
public:
    CapturingReporter() : previous(GReporter::current) { GReporter::current = this; }
    ~CapturingReporter() override { GReporter::current = previous; }
    int Warning1(const char* text) override
    {
        // The text is copied into a string, so the caller's buffer need not last, but the pointer
        // must not be null.
        warnings.emplace_back(text);
        return 0;
    }
    std::vector<std::string> warnings;

private:
    GReporter* previous;
};
