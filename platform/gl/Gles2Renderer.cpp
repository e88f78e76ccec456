/*
 * Turns batches of quads into OpenGL ES 2.0 draw calls and manages the programs, textures and
 * framebuffers they need. For a batch, the texture is bound or uploaded, a program is picked,
 * vertices are projected on the CPU and sent to one shared vertex buffer, and a fixed index buffer
 * makes triangles of them. Between onBeginStencil and applyStencilTest, batches write a stencil
 * layer and no colour. Drawing targets form a stack above the screen, and ending one binds the one
 * below again. Failed shaders and oversized textures are remembered so that they do not flood the
 * log.
 */
#include "platform/gl/Gles2Renderer.h"

#include <cmath>
#include <cstring>

#include "platform/core/Director.h"
#include "platform/graphics/Texture.h"
#include "platform/render/ShaderProgram.h"
#include "platform/services/Log.h"

namespace pf {

namespace {

// Attribute slots shared by the programs: build() binds the names to them and onDrawBatch() points
// the vertex data at them.
constexpr GLuint kPosition = 0, kTexCoord = 1, kColour = 2;
// The most quads that 16-bit indices can reach: 16384 * 4 = 65536 vertices, numbered 0 to 65535.
// The index buffer is filled for this many, so a larger batch would need more than it holds.
constexpr size_t kMaxQuads = 16384;

// Layout of the vertex buffer: four floats and four colour bytes, 20 bytes a vertex. The attribute
// offsets in onDrawBatch() are taken from these fields.
struct GlVertex {
    float x, y, u, v;
    uint8_t r, g, b, a;
};

// Positions arrive already in clip space, because onDrawBatch() applies the projection, so there
// is no matrix uniform to set.
constexpr const char* kVertexShader = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() {
    gl_Position = vec4(a_position, 0.0, 1.0);
    v_texCoord = a_texCoord;
    v_color = a_color;
}
)";

constexpr const char* kStandardFragment = R"(
precision mediump float;
varying vec2 v_texCoord;
varying vec4 v_color;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord) * v_color;
}
)";

// Stencils count a pixel only above the threshold (below zero: every pixel).
constexpr const char* kStencilFragment = R"(
precision mediump float;
varying vec2 v_texCoord;
varying vec4 v_color;
uniform sampler2D u_texture;
uniform float u_alphaThreshold;
void main() {
    vec4 colour = texture2D(u_texture, v_texCoord) * v_color;
    if (colour.a <= u_alphaThreshold) discard;
    gl_FragColor = colour;
}
)";

// Line breaks become spaces before the trim, so the newline that often ends a driver's log is
// removed too.
std::string oneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// Returns a shader the caller must delete, or 0 with the reason in error. On success error is left
// as it was.
GLuint compile(GLenum kind, const std::string& source, std::string& error) {
    GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The reported length can be 0 when there is no log; one byte keeps the buffer usable.
    std::string log(size_t(std::max(length, 1)), '\0');
    glGetShaderInfoLog(shader, GLsizei(log.size()), nullptr, log.data());
    error = oneLine(log.c_str());
    // A failure must never carry an empty text, since programError() uses an empty string to mean
    // success.
    if (error.empty()) error = "compile failed";
    glDeleteShader(shader);
    return 0;
}

GLenum filterOf(Sampling sampling) { return sampling == Sampling::Nearest ? GL_NEAREST : GL_LINEAR; }

void setSampling(Sampling sampling) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(filterOf(sampling)));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(filterOf(sampling)));
}

// Leaves the new texture bound, which bindTexture() and makeFramebuffer() build on. Null pixels
// reserve storage with undefined contents, enough for a framebuffer that is cleared before use;
// otherwise width * height * 4 bytes are read.
GLuint newTexture(int width, int height, const void* pixels, Sampling sampling) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    // Any size: no mipmaps and clamped edges, as ES 2.0 asks of sides that are no power of two.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    setSampling(sampling);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    return id;
}

}  // namespace

Gles2Renderer::Gles2Renderer(Screen screen, const DrawingSurfaceAttributes& attributes)
    : screen_(screen), attributes_(attributes) {
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSide_);
    std::string error;
    standard_ = build(kStandardFragment, error);
    stencil_ = build(kStencilFragment, error);
    // A null program stays null from here on, and onDrawBatch() then draws nothing.
    if (!standard_ || !stencil_) Log::write("standard program does not compile: %s", error.c_str());

    const uint8_t white[4] = {255, 255, 255, 255};
    // Stands in when a batch has no texture: multiplying by white leaves the vertex colour as it
    // is, so the same shaders serve both cases.
    white_ = newTexture(1, 1, white, Sampling::Nearest);

    std::vector<GLushort> indices;
    indices.reserve(kMaxQuads * 6);
    // Two triangles per quad that share the diagonal between corners 1 and 2, so a batch must list
    // corners in zigzag order, with 0 and 3 opposite. Quad 2 starts at vertex 8 and gets 8, 9, 10,
    // 10, 9, 11.
    for (size_t quad = 0; quad < kMaxQuads; ++quad) {
        const auto first = GLushort(quad * 4);
        for (GLushort corner : {0, 1, 2, 2, 1, 3}) indices.push_back(GLushort(first + corner));
    }
    glGenBuffers(1, &indexBuffer_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(GLushort)), indices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &vertexBuffer_);

    // Frees the uploaded copy when its texture goes. Textures that were never uploaded have no
    // entry and are skipped. The callback holds this renderer's pointer, so the destructor has to
    // remove it.
    destroyListener_ = Texture::addDestroyListener([this](uint64_t serial) {
        auto found = textures_.find(serial);
        if (found == textures_.end()) return;
        glDeleteTextures(1, &found->second.id);
        textures_.erase(found);
    });

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Straight alpha: colour blends by the source alpha, and alpha adds up so that a target
    // cleared to transparent keeps what is drawn into it.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

Gles2Renderer::~Gles2Renderer() {
    // Comes first so that no texture destroyed later calls into a dead renderer. The deletions
    // below need the GL context to be still current.
    Texture::removeDestroyListener(destroyListener_);
    for (auto& [serial, uploaded] : textures_) glDeleteTextures(1, &uploaded.id);
    for (Framebuffer& target : targets_) dropFramebuffer(target);
    dropFramebuffer(offscreenScreen_);
    glDeleteTextures(1, &white_);
    glDeleteBuffers(1, &vertexBuffer_);
    glDeleteBuffers(1, &indexBuffer_);
    for (Program* program : {standard_.get(), stencil_.get()}) {
        if (program) glDeleteProgram(program->id);
    }
    for (auto& [source, program] : programsBySource_) {
        // Sources that did not build are kept as null entries.
        if (program) glDeleteProgram(program->id);
    }
}

// ---- programs ----

std::unique_ptr<Gles2Renderer::Program> Gles2Renderer::build(const std::string& fragmentSource,
                                                             std::string& error) const {
    // The vertex shader is the same for each program, so a custom fragment shader has to use its
    // varyings, v_texCoord and v_color.
    const GLuint vertex = compile(GL_VERTEX_SHADER, kVertexShader, error);
    if (!vertex) return nullptr;
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, fragmentSource, error);
    if (!fragment) {
        glDeleteShader(vertex);
        return nullptr;
    }
    auto program = std::make_unique<Program>();
    program->id = glCreateProgram();
    glAttachShader(program->id, vertex);
    glAttachShader(program->id, fragment);
    // Locations take effect at link time, so they must be bound before glLinkProgram. Fixing them
    // lets one vertex layout work with any program.
    glBindAttribLocation(program->id, kPosition, "a_position");
    glBindAttribLocation(program->id, kTexCoord, "a_texCoord");
    glBindAttribLocation(program->id, kColour, "a_color");
    glLinkProgram(program->id);
    // An attached shader is only marked for deletion and goes with its program, so nothing else
    // has to keep these names.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(program->id, GL_LINK_STATUS, &linked);
    if (!linked) {
        GLint length = 0;
        glGetProgramiv(program->id, GL_INFO_LOG_LENGTH, &length);
        std::string log(size_t(std::max(length, 1)), '\0');
        glGetProgramInfoLog(program->id, GLsizei(log.size()), nullptr, log.data());
        error = oneLine(log.c_str());
        if (error.empty()) error = "link failed";
        glDeleteProgram(program->id);
        return nullptr;
    }
    // A uniform that the shader lacks, or that was optimised away, gets -1, and GL silently
    // ignores writes to that location.
    program->texture = glGetUniformLocation(program->id, "u_texture");
    program->alphaThreshold = glGetUniformLocation(program->id, "u_alphaThreshold");
    program->time = glGetUniformLocation(program->id, "u_time");
    return program;
}

// An empty result means the source builds. The program is then cached for programFor(), replacing
// a null entry if there was one. A failure is not stored here, so asking again compiles again.
std::string Gles2Renderer::programError(const std::string& fragmentSource) {
    auto found = programsBySource_.find(fragmentSource);
    if (found != programsBySource_.end() && found->second) return {};
    std::string error;
    std::unique_ptr<Program> program = build(fragmentSource, error);
    if (!program) return error;
    programsBySource_[fragmentSource] = std::move(program);
    return {};
}

const Gles2Renderer::Program& Gles2Renderer::programFor(const ShaderProgram* source) {
    // A stencil being drawn overrides the batch's own shader, because the alpha test lives in the
    // stencil program.
    if (drawingStencil_ || !source) return drawingStencil_ ? *stencil_ : *standard_;
    // The key is the source text, so shader objects with the same text share one GL program. Their
    // uniform values are therefore set again each time the program is picked.
    auto found = programsBySource_.find(source->getFragmentSource());
    if (found == programsBySource_.end()) {
        // Made before this renderer was attached: built now, and a failure logged once.
        std::string error;
        std::unique_ptr<Program> built = build(source->getFragmentSource(), error);
        if (!built) Log::write("shader does not compile:%s: %s", source->getName().c_str(), error.c_str());
        // A failed build is stored as null, which stops it from being compiled and logged again
        // for each batch.
        found = programsBySource_.emplace(source->getFragmentSource(), std::move(built)).first;
    }
    if (!found->second) return *standard_;
    setCustomUniforms(*found->second, *source);
    return *found->second;
}

void Gles2Renderer::setCustomUniforms(Program& program, const ShaderProgram& source) {
    // glUniform calls write to the program in use, so it must be made current before the values
    // are set.
    glUseProgram(program.id);
    // Divides in double so that the fraction survives a large count before narrowing: 2500000
    // microseconds become 2.5 seconds.
    if (program.time >= 0) glUniform1f(program.time, float(double(Director::instance().elapsedMicros()) / 1e6));
    for (const auto& [name, value] : source.getUniforms()) {
        auto location = program.uniforms.find(name);
        if (location == program.uniforms.end()) {
            // The location is cached even when it is -1, so the driver is asked once per name and
            // program. The warning set is keyed by shader name and uniform name, which logs each
            // pair once.
            location = program.uniforms.emplace(name, glGetUniformLocation(program.id, name.c_str())).first;
            if (location->second < 0 && warned_.insert({source.getName(), name}).second) {
                Log::write("shader has no uniform %s:%s", name.c_str(), source.getName().c_str());
            }
        }
        if (location->second >= 0) glUniform1f(location->second, value);
    }
}

// ---- textures ----

bool Gles2Renderer::bindTexture(const Texture* texture, Sampling sampling) {
    // On true the texture is left bound to unit 0, where onDrawBatch() points the sampler. False
    // tells it to skip the batch.
    glActiveTexture(GL_TEXTURE0);
    if (!texture) {
        glBindTexture(GL_TEXTURE_2D, white_);
        return true;
    }
    const int width = texture->getPixelsWide(), height = texture->getPixelsHigh();
    if (width <= 0 || height <= 0) return false;
    if (width > maxTextureSide_ || height > maxTextureSide_) {
        // insert() reports whether the serial is new, so a texture drawn each frame is logged
        // once.
        if (oversized_.insert(texture->getSerial()).second) {
            Log::write("texture larger than the driver's %d pixels, not drawn:%dx%d %s", maxTextureSide_, width, height,
                       texture->getPath().c_str());
        }
        return false;
    }
    // Creates an entry with id 0 on first use, which the next test reads as not yet uploaded.
    Uploaded& uploaded = textures_[texture->getSerial()];
    if (!uploaded.id || uploaded.revision != texture->getRevision()) {
        // A changed revision gets a new GL texture instead of an update in place, so the picture
        // may also have changed size.
        if (uploaded.id) glDeleteTextures(1, &uploaded.id);
        uploaded = {newTexture(width, height, texture->getPixels().data(), sampling), texture->getRevision(), sampling};
        countUpload();
        return true;
    }
    glBindTexture(GL_TEXTURE_2D, uploaded.id);
    // The filter belongs to the GL texture, not to the draw call, so it is changed when a batch
    // asks for another one than last time.
    if (uploaded.sampling != sampling) {
        setSampling(sampling);
        uploaded.sampling = sampling;
    }
    return true;
}

// ---- drawing ----

void Gles2Renderer::onDrawBatch(const Batch& batch) {
    if (!standard_ || !stencil_ || !bindTexture(batch.texture, batch.sampling)) return;
    const Program& program = programFor(batch.program);
    glUseProgram(program.id);
    glUniform1i(program.texture, 0);
    // The batch chooses the colour factors, while alpha always adds up: 0.5 drawn over 0.5 gives
    // 0.5 + 0.5 * (1 - 0.5) = 0.75.
    glBlendFuncSeparate(batch.blend.source, batch.blend.destination, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // The shader discards alpha at or below the threshold. With 0.5 a pixel of alpha 0.4 is
    // dropped; a threshold of 1 or more is sent as -1, which no alpha can fall to, so the whole
    // quad counts.
    if (drawingStencil_) glUniform1f(program.alphaThreshold, alphaThreshold_ >= 1 ? -1.0f : alphaThreshold_);

    const Affine& toClip = projection();
    // The byte buffer is a member so that its memory is reused from batch to batch.
    vertexBytes_.resize(batch.vertices.size() * sizeof(GlVertex));
    auto* out = reinterpret_cast<GlVertex*>(vertexBytes_.data());
    for (const QuadVertex& vertex : batch.vertices) {
        const Vec2 clip = toClip.apply(vertex.position);
        *out++ = {clip.x, clip.y, vertex.uv.x, vertex.uv.y, vertex.color.r, vertex.color.g, vertex.color.b, vertex.color.a};
    }
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    // Replaces the whole store, so the driver need not wait for an earlier draw that still reads
    // the old data.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexBytes_.size()), vertexBytes_.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    const auto stride = GLsizei(sizeof(GlVertex));
    glEnableVertexAttribArray(kPosition);
    glEnableVertexAttribArray(kTexCoord);
    glEnableVertexAttribArray(kColour);
    glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GlVertex, x)));
    glVertexAttribPointer(kTexCoord, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GlVertex, u)));
    // Normalised, so bytes 0 to 255 reach the shader as 0.0 to 1.0.
    glVertexAttribPointer(kColour, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(GlVertex, r)));
    // Four vertices make six indices: 8 vertices give 8 / 4 * 6 = 12. The null pointer is an
    // offset into the bound index buffer.
    glDrawElements(GL_TRIANGLES, GLsizei(batch.vertices.size() / 4 * 6), GL_UNSIGNED_SHORT, nullptr);
}

// ---- frames and targets ----

Gles2Renderer::Framebuffer Gles2Renderer::makeFramebuffer(int width, int height, bool withStencil) const {
    // The caller owns the result and must pass it to dropFramebuffer(). It is left bound, but
    // boundHasStencil_ is not updated until bindFramebuffer() is called.
    Framebuffer made;
    made.width = width;
    made.height = height;
    made.colour = newTexture(width, height, nullptr, Sampling::Nearest);
    glGenFramebuffers(1, &made.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, made.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, made.colour, 0);
    if (withStencil) {
        glGenRenderbuffers(1, &made.stencil);
        glBindRenderbuffer(GL_RENDERBUFFER, made.stencil);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, made.stencil);
        // A driver may refuse this pairing of colour and stencil. The stencil is then detached and
        // the target goes on with colour alone.
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
            glDeleteRenderbuffers(1, &made.stencil);
            made.stencil = 0;
        }
    }
    made.hasStencil = made.stencil != 0;
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        Log::write("cannot make a %dx%d drawing target", width, height);
    }
    return made;
}

// Names of 0 are skipped and the struct is reset, so dropping an empty or already dropped
// framebuffer does nothing.
void Gles2Renderer::dropFramebuffer(Framebuffer& framebuffer) {
    if (framebuffer.framebuffer) glDeleteFramebuffers(1, &framebuffer.framebuffer);
    if (framebuffer.colour) glDeleteTextures(1, &framebuffer.colour);
    if (framebuffer.stencil) glDeleteRenderbuffers(1, &framebuffer.stencil);
    framebuffer = {};
}

void Gles2Renderer::bindFramebuffer(const Framebuffer& framebuffer) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.framebuffer);
    // Name 0 is the window's framebuffer, whose stencil was decided elsewhere. The driver reports
    // bits for the bound framebuffer, so the question has to follow the bind.
    if (framebuffer.framebuffer) {
        boundHasStencil_ = framebuffer.hasStencil;
    } else {
        GLint bits = 0;
        glGetIntegerv(GL_STENCIL_BITS, &bits);
        boundHasStencil_ = bits > 0;
    }
}

bool Gles2Renderer::hasStencil() const { return boundHasStencil_; }

void Gles2Renderer::onBeginFrame(const FrameSetup& setup) {
    frameSize_ = setup.frameSize;
    // Rounded and kept at 1 or more, since a framebuffer cannot have a side of 0: 0.4 rounds to 0
    // and becomes 1.
    const int width = std::max(int(std::lround(setup.frameSize.width)), 1);
    const int height = std::max(int(std::lround(setup.frameSize.height)), 1);
    // The stored size starts at 0 x 0, which never equals a side of at least 1, so the first frame
    // makes the framebuffer and later ones remake it on a change of size.
    if (screen_ == Screen::Offscreen && (offscreenScreen_.width != width || offscreenScreen_.height != height)) {
        dropFramebuffer(offscreenScreen_);
        offscreenScreen_ = makeFramebuffer(width, height, attributes_.stencilBits > 0);
    }
    bindFramebuffer(screen_ == Screen::Offscreen ? offscreenScreen_ : Framebuffer{});
    glViewport(0, 0, width, height);
    // glClear obeys the scissor and the masks. applyStencilTest() leaves the stencil mask at 0, so
    // without these resets old stencil bits would outlive the clear.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilMask(0xff);
    glClearColor(0, 0, 0, 1);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void Gles2Renderer::onEndFrame() { drawingStencil_ = false; }

void Gles2Renderer::applyViewport(const PixelRect& viewport) {
    // Passed on as it is, and GL counts from the lower left corner, so the rectangle must already
    // do so.
    glViewport(viewport.x, viewport.y, viewport.width, viewport.height);
}

void Gles2Renderer::applyScissor(const std::optional<PixelRect>& scissor) {
    if (!scissor) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    glEnable(GL_SCISSOR_TEST);
    glScissor(scissor->x, scissor->y, scissor->width, scissor->height);
}

void Gles2Renderer::onBeginStencil(uint8_t layerBit, float alphaThreshold) {
    drawingStencil_ = true;
    alphaThreshold_ = alphaThreshold;
    glEnable(GL_STENCIL_TEST);
    // Limits both the clear and the writes to this layer's bit, so outer layers survive. With bit
    // 2 drawn over a stored 1, the clear leaves 1 and the drawing makes it 3.
    glStencilMask(layerBit);
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);
    // Any fragment that the shader did not discard passes and writes the bit. Colour is masked off
    // below, so the shape itself stays invisible.
    glStencilFunc(GL_ALWAYS, layerBit, layerBit);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
}

void Gles2Renderer::applyStencilTest(const std::optional<StencilTest>& test) {
    drawingStencil_ = false;
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Freezes the stencil, so the content drawn through it cannot change it.
    glStencilMask(0);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    if (!test) {
        glDisable(GL_STENCIL_TEST);
        return;
    }
    glEnable(GL_STENCIL_TEST);
    // Compares just the masked bits: with ref 3 and mask 3 a pixel passes only where both layers
    // were drawn.
    glStencilFunc(GL_EQUAL, test->ref, test->mask);
}

void Gles2Renderer::onBeginTarget(int width, int height, Color4B clear) {
    // Targets nest: the newest is at the back and receives the drawing until onEndTarget().
    targets_.push_back(makeFramebuffer(width, height, true));
    bindFramebuffer(targets_.back());
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilMask(0xff);
    glClearColor(clear.r / 255.0f, clear.g / 255.0f, clear.b / 255.0f, clear.a / 255.0f);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

Image Gles2Renderer::onEndTarget() {
    // Needs a matching onBeginTarget(), since back() on an empty vector is undefined. The pixels
    // are read while the target is still bound and before it is dropped.
    Framebuffer& target = targets_.back();
    Image raw = readPixels(target.width, target.height);
    dropFramebuffer(target);
    targets_.pop_back();
    // Deleting the bound framebuffer makes GL fall back to name 0, so the enclosing target or the
    // screen has to be bound again.
    if (!targets_.empty()) {
        bindFramebuffer(targets_.back());
    } else {
        bindFramebuffer(screen_ == Screen::Offscreen ? offscreenScreen_ : Framebuffer{});
    }
    return raw;
}

Image Gles2Renderer::readPixels(int width, int height) const {
    // Reads whichever framebuffer is bound, four bytes a pixel with the bottom row first: 2 x 3
    // pixels take 24 bytes. The sizes are widened before multiplying so that the product does not
    // overflow int.
    Image raw{width, height, std::vector<uint8_t>(size_t(width) * size_t(height) * 4)};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.rgba.data());
    return raw;
}

Image Gles2Renderer::readFrame() {
    const int width = int(std::lround(frameSize_.width)), height = int(std::lround(frameSize_.height));
    // Before the first frame the size is still 0 x 0, and the result is an empty image.
    if (width <= 0 || height <= 0) return {};
    if (targets_.empty()) bindFramebuffer(screen_ == Screen::Offscreen ? offscreenScreen_ : Framebuffer{});
    return straightFromBottomUp(readPixels(width, height));
}

}  // namespace pf
