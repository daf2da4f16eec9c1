// The OpenGL render state's GLSL shader and program objects: making, sharing, using and sweeping
// them.

#include "render/GglRenderState.h"
#include "render/GglShader.h"
#include "render/GglShaderProgram.h"
#include "render/GglTexture.h"

namespace {

// Links object in right after the head of the list (or as the head).
void InsertAfterHead(GShader*& head, GShader* object)
{
    // The head never moves: a new object becomes the second member, so inserting C into A, B gives
    // A, C, B.
    if (!head) {
        head = object;
        return;
    }
    object->prev = head;
    object->next = head->next;
    if (head->next)
        head->next->prev = object;
    head->next = object;
}

void Unlink(GShader*& head, GShader* object)
{
    // An object with no predecessor that is not the head is in no list, and then the head must
    // stay as it is.
    if (object->prev)
        object->prev->next = object->next;
    else if (head == object)
        head = object->next;
    if (object->next)
        object->next->prev = object->prev;
    // With both links cleared, unlinking the same object again changes nothing.
    object->next = object->prev = nullptr;
}

// Frees the GL objects of every unreferenced member of the list and deletes it; true when one
// had a GL object.
bool SweepList(GShader*& head, GOpenGLCalls& calls)
{
    bool hadObject = false;
    GShader* s = head;
    while (s) {
        // The successor is read first, because s may be deleted before the loop moves on.
        GShader* next = s->next;
        if (s->refCount <= 0) {
            Unlink(head, s);
            // Ok() is asked before Release, so the answer describes the object as it was while it
            // still held its GL object.
            hadObject |= s->Ok();
            s->Release(calls);
            delete s;
        }
        s = next;
    }
    return hadObject;
}

// Orphans every member: the GL objects go with the context; a counted object is deleted by its
// last holder.
void OrphanList(GShader*& head)
{
    GShader* s = head;
    head = nullptr;
    while (s) {
        GShader* next = s->next;
        s->next = s->prev = nullptr;
        // One function serves both lists, so the cast finds out which kind of object this is. The
        // names are zeroed without a GL call.
        if (auto* shader = dynamic_cast<GglShader*>(s))
            shader->handle = 0;
        if (auto* program = dynamic_cast<GglShaderProgram*>(s)) {
            program->program = 0;
            program->calls = nullptr;
        }
        if (s->refCount > 0)
            s->orphaned = true;
        else
            delete s;
        s = next;
    }
}

GglShader* MakeShader(GglRenderState& rs, GLenum type, const char* source, const char* name,
                      GReporter* reporter)
{
    const std::string text = source ? source : "";
    // The same text of the same kind compiles to the same object: nodes share it (and a failed
    // compile is reported once).
    for (GShader* s = rs.shaders; s; s = s->next) {
        auto* shader = static_cast<GglShader*>(s);
        // The name is not compared, so a second caller with the same text and type gets the object
        // under the first caller's name. The reference count is not raised here.
        if (shader->shaderType == type && shader->Ok() && shader->source == text)
            return shader;
    }
    auto* shader = new GglShader;
    shader->shaderType = type;
    shader->name = name ? name : "";
    shader->source = text;
    InsertAfterHead(rs.shaders, shader);
    shader->handle = rs.glCreateShaderObjectARB(type);
    ++rs.shadersMade;
    // The GL handle has to exist before the source is set. The outcome is not looked at here: the
    // caller gets the object either way and can ask Ok().
    shader->SetSource(rs, shader->source.c_str(), reporter);
    return shader;
}

}  // namespace

GglShader* GglRenderState::CreateVertexShader(int, const char* source, unsigned long,
                                              const char* name, GReporter* reporter)
{
    // Without the needed extensions nothing is created or listed, so callers must expect null.
    if (!hasVertexProgram || !hasShaderObjects)
        return nullptr;
    return MakeShader(*this, GL_VERTEX_SHADER_ARB, source, name, reporter);
}

GglShader* GglRenderState::CreateFragmentShader(int, const char* source, unsigned long,
                                                const char* name, GReporter* reporter)
{
    if (!hasFragmentProgram || !hasShaderObjects)
        return nullptr;
    return MakeShader(*this, GL_FRAGMENT_SHADER_ARB, source, name, reporter);
}

GglShaderProgram* GglRenderState::CreateProgram()
{
    if (!hasShaderObjects)
        return nullptr;
    auto* program = new GglShaderProgram;
    InsertAfterHead(programs, program);
    program->program = glCreateProgramObjectARB();
    // The program keeps a pointer to this state for its GL calls; OrphanList clears it when the
    // context goes.
    program->calls = this;
    ++programsMade;
    return program;
}

GglShaderProgram* GglRenderState::FindProgram(const std::vector<GglShader*>& wanted) const
{
    // An empty request would otherwise equal a program with no shaders attached.
    if (wanted.empty())
        return nullptr;
    for (GShader* s = programs; s; s = s->next) {
        auto* program = static_cast<GglShaderProgram*>(s);
        // The vectors compare pointers in order, so a program made of V, F is not found by asking
        // for F, V. Comparing pointers is enough because MakeShader hands out one object for equal
        // text.
        if (program->Ok() && program->Shaders() == wanted)
            return program;
    }
    return nullptr;
}

int GglRenderState::UseProgram(GglShaderProgram* program)
{
    // A null or unusable program means fixed-function drawing, so the call still returns 1.
    if (!program || !program->Ok())
        return SetShaderOff();
    if (currentProgram == program)
        return 1;
    if (currentProgram)
        currentProgram->inUse = false;
    currentProgram = program;
    program->inUse = true;
    glUseProgramObjectARB(program->program);
    return 1;
}

int GglRenderState::SetShaderOff()
{
    if (currentProgram) {
        currentProgram->inUse = false;
        currentProgram = nullptr;
        glUseProgramObjectARB(0);
    }
    if (programTextureUnits) {
        // Units above 0 are otherwise never switched off by fixed-function appearances.
        const unsigned keep = currentTexUnit;
        // Only units marked by BindProgramTexture are visited: a mask of binary 110 switches off
        // units 1 and 2.
        for (unsigned unit = 1; unit < unsigned(kMaxTextureUnits); ++unit) {
            if (!(programTextureUnits & (1u << unit)) || !SetTexUnit(unit))
                continue;
            if (texturing[unit]) {
                texturing[unit] = false;
                SetTexturing();
            }
        }
        programTextureUnits = 0;
        // The loop moved the current unit, so the caller's unit is selected again.
        SetTexUnit(keep);
    }
    return 1;
}

int GglRenderState::BindProgramTexture(unsigned unit, GTextureHandle& handle)
{
    if (unit != currentTexUnit && !SetTexUnit(unit))
        return 0;
    const unsigned u = CurrentUnit();
    GTexture* texture = handle.get();
    if (texture != boundTexture[u]) {
        if (texture) {
            BindTexture(*static_cast<GglTexture*>(texture));
        } else {
            if (texturing[u])
                Enable(textureTarget[u], false);
            boundTexture[u] = nullptr;
        }
    }
    // This test has to follow the bind, because BindTexture clears the flag when the unit changes
    // to another texture target.
    if (!texturing[u]) {
        texturing[u] = true;
        SetTexturing();
    }
    // Unit 0 is not recorded, so SetShaderOff leaves its texturing alone.
    if (u > 0)
        programTextureUnits |= 1u << u;
    return 1;
}

bool GglRenderState::DeleteUnusedShader()
{
    // The current program must be let go before the sweep, or currentProgram would point to a
    // deleted object.
    if (currentProgram && currentProgram->refCount <= 0)
        SetShaderOff();
    const bool programsHadObjects = SweepList(programs, *this);
    // The sweep stands left of the || so that it runs even when the programs already gave true.
    return SweepList(shaders, *this) || programsHadObjects;
}

void GglRenderState::DeleteShaders()
{
    // The pointer is simply dropped, with no GL call, as the program object goes with the context.
    currentProgram = nullptr;
    programTextureUnits = 0;
    OrphanList(programs);
    OrphanList(shaders);
}
