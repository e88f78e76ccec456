// A package folder of the fuzz targets' own, in the temporary folder, with sample content files
// copied in: each input is written into it as a file and read through the engine's search paths,
// as the game reads its content. A recorded scene adds a running scene drawn without a driver.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/core/Director.h"
#include "platform/core/Scene.h"
#include "platform/render/RecordingRenderer.h"
#include "platform/services/FileUtils.h"
#include "platform/services/Log.h"

namespace fuzzing {

class FuzzPackage {
public:
    // `sampleFolder` (a folder of the sample package, such as "maps") is copied in whole.
    explicit FuzzPackage(const std::string& sampleFolder)
        : root_(std::filesystem::temp_directory_path() / ("quenda-fuzz-" + std::to_string(::getpid()))) {
        const std::filesystem::path package = root_ / "package";
        std::filesystem::create_directories(package / sampleFolder);
        std::filesystem::copy(std::filesystem::path(QUENDA_SOURCE_DIR) / "content/package" / sampleFolder,
                              package / sampleFolder, std::filesystem::copy_options::recursive);
        pf::Log::setEcho(false);
        pf::FileUtils& files = pf::FileUtils::instance();
        files.setResourceRoot(root_.string() + "/");
        files.setSearchPaths({"package"});
    }
    ~FuzzPackage() { std::filesystem::remove_all(root_); }
    FuzzPackage(const FuzzPackage&) = delete;
    FuzzPackage& operator=(const FuzzPackage&) = delete;

    // Writes the input as the package file `name`.
    void write(const std::string& name, std::string_view bytes) const {
        std::ofstream(root_ / "package" / name, std::ios::binary | std::ios::trunc)
            .write(bytes.data(), std::streamsize(bytes.size()));
    }

private:
    std::filesystem::path root_;
};

// A fuzz package with a running scene that the director draws through a recording renderer.
struct RecordedScene {
    explicit RecordedScene(const std::string& sampleFolder) : package(sampleFolder) {
        pf::Director& director = pf::Director::instance();
        director.setRenderer(&renderer);
        scene = pf::Scene::create();
        director.runWithScene(scene);  // the director holds it
    }
    ~RecordedScene() {
        pf::Director::instance().reset();
        pf::Director::instance().setRenderer(nullptr);
    }
    RecordedScene(const RecordedScene&) = delete;
    RecordedScene& operator=(const RecordedScene&) = delete;

    FuzzPackage package;
    pf::RecordingRenderer renderer;
    pf::Scene* scene = nullptr;
};

}  // namespace fuzzing
