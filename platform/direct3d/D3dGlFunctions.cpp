/*
 * Finds out what the current OpenGL context offers the device layer, from its version and
 * extension strings and by resolving entry points by name. The results stay in one process-wide
 * set, whose pointers are null until load has run. Load needs a current context, and it fills in
 * what it finds even when it answers false.
 */
#include "platform/direct3d/D3dGlFunctions.h"

#include "platform/gl/GlContext.h"

#include <cstring>

namespace platform {

namespace {

// Accepts whole names only, bounded by spaces or the ends of the list. GL_ARB_fragment_program is
// also the start of GL_ARB_fragment_program_shadow; there the next character is '_', so the search
// goes on behind the match.
bool hasExtension(const char* name) {
    const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!list)
        return false;
    size_t length = std::strlen(name);
    for (const char* at = list; (at = std::strstr(at, name)) != nullptr; at += length)
        if ((at == list || at[-1] == ' ') && (at[length] == 0 || at[length] == ' '))
            return true;
    return false;
}

template <class T> void lookUp(T& slot, const char* name) {
    slot = reinterpret_cast<T>(getGlProcAddress(name));
}

} // namespace

bool D3dGlFunctions::load() {
    lookUp(activeTexture, "glActiveTexture");
    lookUp(clientActiveTexture, "glClientActiveTexture");
    lookUp(genFramebuffers, "glGenFramebuffers");
    lookUp(deleteFramebuffers, "glDeleteFramebuffers");
    lookUp(bindFramebuffer, "glBindFramebuffer");
    lookUp(framebufferTexture2D, "glFramebufferTexture2D");
    lookUp(framebufferRenderbuffer, "glFramebufferRenderbuffer");
    lookUp(checkFramebufferStatus, "glCheckFramebufferStatus");
    lookUp(genRenderbuffers, "glGenRenderbuffers");
    lookUp(deleteRenderbuffers, "glDeleteRenderbuffers");
    lookUp(bindRenderbuffer, "glBindRenderbuffer");
    lookUp(renderbufferStorage, "glRenderbufferStorage");
    lookUp(blitFramebuffer, "glBlitFramebuffer");
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    bool framebufferObjects =
        (version && version[0] >= '3' && version[1] == '.') || hasExtension("GL_ARB_framebuffer_object");
    // Optional: it does not affect the result of load.
    bgraColors = (version && version[0] >= '4') || hasExtension("GL_ARB_vertex_array_bgra") ||
                 hasExtension("GL_EXT_vertex_array_bgra");
    fragmentPrograms = hasExtension("GL_ARB_fragment_program");
    // Fragment programs are optional too. The flag stays true only if all five entry points
    // resolve, so code that tests it can call them without checking each pointer.
    if (fragmentPrograms) {
        lookUp(genPrograms, "glGenProgramsARB");
        lookUp(deletePrograms, "glDeleteProgramsARB");
        lookUp(bindProgram, "glBindProgramARB");
        lookUp(programString, "glProgramStringARB");
        lookUp(programEnvParameter4fv, "glProgramEnvParameter4fvARB");
        fragmentPrograms =
            genPrograms && deletePrograms && bindProgram && programString && programEnvParameter4fv;
    }
    return framebufferObjects && activeTexture && clientActiveTexture && genFramebuffers &&
           deleteFramebuffers && bindFramebuffer && framebufferTexture2D && framebufferRenderbuffer &&
           checkFramebufferStatus && genRenderbuffers && deleteRenderbuffers && bindRenderbuffer &&
           renderbufferStorage && blitFramebuffer;
}

D3dGlFunctions& d3dGlFunctions() {
    static D3dGlFunctions functions;
    return functions;
}

} // namespace platform
