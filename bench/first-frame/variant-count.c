// Preloaded into a browser drawing on Mesa's llvmpipe: counts the shader variants the driver compiles
// for each frame, and prints them on stderr as each frame is read back:
//   VARIANTS <n>: <name> <name> ...
// llvmpipe builds one LLVM module per variant and names it after it: fsN_variantM (a fragment
// shader for one set of per-fragment state), setup_variant_N (triangle setup for one set of
// fragment inputs), draw_llvm_vs_variantN (a vertex shader for one vertex layout and clip state).
// Both the exported glReadPixels and the one handed out by eglGetProcAddress are watched.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

typedef void (*ReadPixels)(int, int, int, int, unsigned, unsigned, void*);
typedef void* (*GetProcAddress)(const char*);

static char names[16384];
static int count;
static ReadPixels realReadPixels;

void* LLVMModuleCreateWithNameInContext(const char* name, void* context)
{
    static void* (*real)(const char*, void*);
    if (!real)
        real = (void* (*)(const char*, void*))dlsym(RTLD_NEXT, "LLVMModuleCreateWithNameInContext");
    ++count;
    size_t used = strlen(names);
    snprintf(names + used, sizeof names - used, " %s", name);
    return real(name, context);
}

static void countedReadPixels(int x, int y, int w, int h, unsigned format, unsigned type, void* p)
{
    realReadPixels(x, y, w, h, format, type, p);
    fprintf(stderr, "VARIANTS %d:%s\n", count, names);
    count = 0;
    names[0] = 0;
}

static GetProcAddress realGetProcAddress(void)
{
    static GetProcAddress real;
    if (!real)
        real = (GetProcAddress)dlsym(RTLD_NEXT, "eglGetProcAddress");
    return real;
}

void* eglGetProcAddress(const char* name)
{
    void* p = realGetProcAddress()(name);
    if (p && strcmp(name, "glReadPixels") == 0) {
        realReadPixels = (ReadPixels)p;
        return (void*)countedReadPixels;
    }
    return p;
}

void glReadPixels(int x, int y, int w, int h, unsigned format, unsigned type, void* p)
{
    if (!realReadPixels)
        realReadPixels = (ReadPixels)realGetProcAddress()("glReadPixels");
    countedReadPixels(x, y, w, h, format, type, p);
}
