/*
 * Makes fragment programs from a file or from text. The file route only reads the source and
 * passes it on, so both go through the same trial compile and hand out the same kind of object.
 */
#include "platform/render/ShaderProgram.h"

#include "platform/core/Director.h"
#include "platform/render/Renderer.h"
#include "platform/services/FileUtils.h"
#include "platform/services/Log.h"

namespace pf {

ShaderProgram* ShaderProgram::createWithFragmentFile(const std::string& fileName) {
    FileUtils& files = FileUtils::instance();
    const std::string path = files.fullPathForFilename(fileName);
    std::string source;
    if (path.empty() || !files.readFile(path, source)) {
        Log::write("missing file:%s", fileName.c_str());
        return nullptr;
    }
    return createWithFragmentSource(source, fileName);
}

ShaderProgram* ShaderProgram::createWithFragmentSource(const std::string& source, const std::string& name) {
    // With no renderer attached there is nothing to compile with, and the source is accepted
    // unchecked.
    if (Renderer* renderer = Director::instance().getRenderer()) {
        const std::string error = renderer->programError(source);
        if (!error.empty()) {
            Log::write("shader does not compile:%s: %s", name.c_str(), error.c_str());
            return nullptr;
        }
    }
    auto* program = new ShaderProgram();
    program->name_ = name;
    program->source_ = source;
    // A caller that keeps the program has to retain it.
    program->autorelease();
    return program;
}

}  // namespace pf
