/*
 * Turns a vertex and a fragment source into one linked program and remembers where its uniforms
 * sit. Build compiles both stages through Compile and links them; a failed link resets id_ to 0,
 * so the destructor does not delete the program a second time. The GL calls here need a current
 * context.
 */
#include "platform/desktop/GlProgram.h"

#include <vector>

#include "platform/base/Log.h"

namespace vantrel {

GlProgram::~GlProgram() {
    if (id_) glDeleteProgram(id_);
}

GLuint GlProgram::Compile(GLenum stage, const char* source) {
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The log length is 0 when the driver has nothing to say; one zeroed char still makes
    // text.data() a terminated empty string.
    std::vector<char> text(size_t(std::max(length, 1)));
    glGetShaderInfoLog(shader, GLsizei(text.size()), nullptr, text.data());
    Log::Error(Str("Shader program '", name_, "': the ", stage == GL_VERTEX_SHADER ? "vertex" : "fragment",
                   " shader does not compile: ", text.data()));
    glDeleteShader(shader);
    return 0;
}

bool GlProgram::Build(std::string name, const char* vertex_source, const char* fragment_source) {
    name_ = std::move(name);
    GLuint vs = Compile(GL_VERTEX_SHADER, vertex_source);
    GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, fragment_source) : 0;
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        return false;
    }
    id_ = glCreateProgram();
    glAttachShader(id_, vs);
    glAttachShader(id_, fs);
    glLinkProgram(id_);
    // Still attached, the shaders are only marked for deletion here and go together with the
    // program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (ok) return true;
    GLint length = 0;
    glGetProgramiv(id_, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> text(size_t(std::max(length, 1)));
    glGetProgramInfoLog(id_, GLsizei(text.size()), nullptr, text.data());
    Log::Error(Str("Shader program '", name_, "' does not link: ", text.data()));
    glDeleteProgram(id_);
    id_ = 0;
    return false;
}

GLint GlProgram::Uniform(const char* name) {
    auto it = uniforms_.find(name);
    if (it != uniforms_.end()) return it->second;
    // A -1 is cached as well, so a name the program lacks costs one query, not one per call.
    GLint location = glGetUniformLocation(id_, name);
    uniforms_.emplace(name, location);
    return location;
}

}  // namespace vantrel
