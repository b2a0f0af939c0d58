#pragma once
// A linked GLSL ES 3.00 shader program, with its uniform locations looked up once by name.
#include <GLES3/gl3.h>

#include <string>
#include <string_view>
#include <unordered_map>

namespace vantrel {

class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // Compiles and links; on failure logs the compiler's message, naming the program, and returns false.
    // Attribute locations come from the sources' layout qualifiers.
    bool Build(std::string name, const char* vertex_source, const char* fragment_source);
    void Use() const { glUseProgram(id_); }
    GLuint id() const { return id_; }
    // -1 for a uniform the program does not use (setting it is then a no-op in GL).
    GLint Uniform(const char* name);
    // The GL context went with every object in it: the name is forgotten, not deleted (it may already name
    // an object of a new context). Build again in the new one.
    void ContextLost() {
        id_ = 0;
        uniforms_.clear();
    }

private:
    GLuint Compile(GLenum stage, const char* source);
    std::string name_;
    GLuint id_ = 0;
    std::unordered_map<std::string, GLint> uniforms_;
};

}  // namespace vantrel
