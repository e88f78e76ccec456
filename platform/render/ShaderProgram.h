// A fragment program that nodes draw through, with float uniforms set by name.
//
// Fragment sources are compiled against the standard vertex stage, which passes on positions
// that are already transformed (no matrix uniform) and these varyings:
//   varying vec2 v_texCoord;   texture coordinates
//   varying vec4 v_color;      the vertex colour: displayed colour and opacity
//   uniform sampler2D u_texture;   the node's texture (plain white for colour quads)
//   uniform float u_time;          seconds on the director's clock, when the program declares it
// The standard fragment stage is `gl_FragColor = texture2D(u_texture, v_texCoord) * v_color`.
// Every program object is its own state: two nodes made from one file keep their own uniforms.
#pragma once

#include <map>
#include <string>

#include "platform/core/Ref.h"

namespace pf {

class ShaderProgram : public Ref {
public:
    // The fragment file through the FileUtils search paths. Null, with one log line, when the
    // file is missing or (with a renderer attached to the director) does not compile.
    static ShaderProgram* createWithFragmentFile(const std::string& fileName);
    // `name` only labels log lines and recordings.
    static ShaderProgram* createWithFragmentSource(const std::string& source, const std::string& name);

    const std::string& getName() const { return name_; }
    const std::string& getFragmentSource() const { return source_; }

    // A uniform the program lacks is ignored when drawing.
    void setUniformFloat(const std::string& uniform, float value) { uniforms_[uniform] = value; }
    const std::map<std::string, float>& getUniforms() const { return uniforms_; }

private:
    ShaderProgram() = default;

    std::string name_;
    std::string source_;
    std::map<std::string, float> uniforms_;
};

}  // namespace pf
