// Builds a content database from SQL text: build_content_db <output-db> <sql-file>...
// The output is made afresh; the files are applied in the order given. On any error the
// half-built output is deleted and the tool exits with a message and a non-zero status.
#include <sqlite3.h>

#include <cstdio>
#include <string>

namespace {

// Stdio, so that a read that fails half-way is told from the end of the file.
bool readFile(const char* path, std::string& text) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    char buffer[64 * 1024];
    size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, count);
    const bool complete = !std::ferror(file);
    std::fclose(file);
    return complete;
}

bool applyFile(sqlite3* db, const char* path) {
    std::string sql;
    if (!readFile(path, sql)) {
        std::fprintf(stderr, "build_content_db: cannot read %s\n", path);
        return false;
    }
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "build_content_db: %s: %s\n", path, error ? error : "unknown error");
        sqlite3_free(error);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: build_content_db <output-db> <sql-file>...\n");
        return 2;
    }
    const char* output = argv[1];
    std::remove(output);

    sqlite3* db = nullptr;
    bool built = sqlite3_open(output, &db) == SQLITE_OK;
    if (!built) std::fprintf(stderr, "build_content_db: cannot create %s: %s\n", output, sqlite3_errmsg(db));
    for (int i = 2; built && i < argc; ++i) built = applyFile(db, argv[i]);
    sqlite3_close(db);

    if (!built) {
        std::remove(output);
        return 1;
    }
    return 0;
}
