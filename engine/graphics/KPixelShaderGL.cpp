/*
 * Runs pixel shaders as ARB fragment programs, which can be loaded, changed and deleted only while
 * a window is current and the entry points exist. loadProgram and setConstant bind the shader's
 * program for their own work and then put the earlier binding back, so drawing state is
 * undisturbed. The program text is not kept: after releaseAll a shader needs loadProgram again.
 */
#include "engine/graphics/KPixelShaderGL.h"

#include "engine/graphics/KGraphicGL.h"
#include "engine/system/KMiscTools.h"
#include "engine/window/KWindowGL.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>

KList<KPixelShaderGL> KPixelShaderGL::shaders;

namespace {

// The window whose context the programs live in, when it can run them.
const KGLFunctions* programFunctions() {
    const KGLFunctions& gl = KWindowGL::functions();
    if (!KGraphicGL::stateCache.window || !gl.genPrograms || !gl.programString || !gl.bindProgram ||
        !gl.deletePrograms || !gl.programLocalParameter4f)
        return nullptr;
    return &gl;
}

// The program bound while a shader changes its own, bound again afterwards.
GLuint boundProgram() {
    const KGLFunctions& gl = KWindowGL::functions();
    GLint bound = 0;
    // Without this query the result is 0, and callers then leave no program bound.
    if (gl.getProgramiv)
        gl.getProgramiv(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_BINDING_ARB, &bound);
    return GLuint(bound);
}

} // namespace

KPixelShaderGL::KPixelShaderGL() {
    shaders.append(this);
}

KPixelShaderGL::~KPixelShaderGL() {
    release();
    shaders.remove(this);
}

void KPixelShaderGL::release() {
    const KGLFunctions* gl = programFunctions();
    if (program && gl)
        gl->deletePrograms(1, &program);
    // The name is forgotten even when nothing could be deleted, as it means nothing outside its
    // context.
    program = 0;
}

void KPixelShaderGL::releaseAll() {
    for (KPixelShaderGL* shader = shaders.head(); shader; shader = KList<KPixelShaderGL>::next(shader))
        shader->release();
}

bool KPixelShaderGL::loadProgram(const void* code) {
    const auto* text = static_cast<const char*>(code);
    // The old program goes first, even if the new text is then refused. Deleting a bound program
    // resets the binding to 0, so the binding read below cannot name the deleted one.
    release();
    const KGLFunctions* gl = programFunctions();
    if (!gl || !text)
        return false;
    const GLuint previous = boundProgram();
    gl->genPrograms(1, &program);
    gl->bindProgram(GL_FRAGMENT_PROGRAM_ARB, program);
    // Errors left by earlier calls are drained, so that the check below judges this upload alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    gl->programString(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB, GLsizei(std::strlen(text)), text);
    // The position is -1 for an accepted text, otherwise the byte offset of the error.
    GLint errorAt = -1;
    glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &errorAt);
    const bool refused = glGetError() != GL_NO_ERROR || errorAt != -1;
    gl->bindProgram(GL_FRAGMENT_PROGRAM_ARB, previous);
    if (refused) {
        const GLubyte* why = glGetString(GL_PROGRAM_ERROR_STRING_ARB);
        KMiscTools::logMessage("OpenGL: pixel shader refused at %d: %s", int(errorAt),
                               why ? reinterpret_cast<const char*>(why) : "");
        release();
        return false;
    }
    return true;
}

void KPixelShaderGL::setConstant(int32_t index, const float values[4]) {
    const KGLFunctions* gl = programFunctions();
    if (!program || !gl || !values || index < 0)
        return;
    const GLuint previous = boundProgram();
    // Local parameters are written to whichever program is bound, so this one must be bound first;
    // both switches are saved when it already is.
    if (previous != program)
        gl->bindProgram(GL_FRAGMENT_PROGRAM_ARB, program);
    gl->programLocalParameter4f(GL_FRAGMENT_PROGRAM_ARB, GLuint(index), values[0], values[1], values[2],
                                values[3]);
    if (previous != program)
        gl->bindProgram(GL_FRAGMENT_PROGRAM_ARB, previous);
}
