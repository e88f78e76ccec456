// A content package and a writable folder of one test's own.
//
// Builds "package/main" from content/schema.sql followed by the rows the test writes, points the
// engine's file utilities at it (resource root, search paths "package" then "package/image",
// writable folder) and clears the engine log. Everything is removed again at the end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testenv {

class ContentFixture {
public:
    explicit ContentFixture(const std::string& rows = "");
    ~ContentFixture();
    ContentFixture(const ContentFixture&) = delete;
    ContentFixture& operator=(const ContentFixture&) = delete;

    // Folders end with "/".
    const std::string& rootDir() const { return root_; }
    std::string packageDir() const { return root_ + "package/"; }
    std::string writableDir() const { return root_ + "writable/"; }
    std::string packagedDbPath() const { return packageDir() + "main"; }
    std::string workingDbPath() const { return writableDir() + ".data/main"; }
    std::string saveDbPath() const { return writableDir() + ".data/save"; }

    // Replaces the packaged content database by one from the schema and `rows`.
    void buildPackage(const std::string& rows) const;

    // Runs SQL on a database file directly (creating it when missing), outside the code under
    // test; throws on errors.
    static void execOn(const std::string& dbPath, const std::string& sql);
    // Rows of a query, each as its columns joined by "|" (NULL reads "NULL"); throws on errors
    // and when the file is missing.
    static std::vector<std::string> queryRows(const std::string& dbPath, const std::string& sql);
    // Write transactions committed to a database file so far: the change counter in its header.
    static std::uint32_t commitCount(const std::string& dbPath);

private:
    std::string root_;
};

}  // namespace testenv
