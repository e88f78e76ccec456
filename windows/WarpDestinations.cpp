/*
 * Reads the known warp maps from the save, pairs each with its arrival text from the content, and
 * turns the usable pairs into destinations. A chosen one is then written into the running game's
 * map fields by headFor, which itself neither loads a map nor saves.
 */
#include "windows/WarpDestinations.h"

#include <sqlite3.h>

#include "data/DataBase.h"
#include "data/GameRecords.h"
#include "text/TagString.h"

namespace warp {

namespace {

// The left join keeps a known map that the content lacks, with a NULL arrival; that becomes an
// empty text, which parseArrival rejects.
constexpr const char* kDestinationsQuery =
    "SELECT _1.map_name, _2.map_warp FROM save.table_warp AS _1 LEFT JOIN main.table_map AS _2"
    " ON _1.map_name = _2.map_name WHERE _1.game_no = ?1 ";
constexpr const char* kNearestOnly = "AND _1.is_nearest = ?2 ";
constexpr int kWorkingSlot = 0;

// SQLite returns a null pointer for NULL, from which a std::string must not be built.
std::string textColumn(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? std::string(text, size_t(sqlite3_column_bytes(statement, column))) : std::string();
}

}  // namespace

// "Gate:12,34" gives the label "Gate" and the point 12,34; "Gate" alone keeps the default
// position, and ":12,34" gives nothing.
std::optional<Destination> parseArrival(const std::string& mapName, const std::string& arrival) {
    const size_t colon = arrival.find(':');
    Destination destination{mapName, arrival.substr(0, colon), {}};
    if (destination.label.empty()) return std::nullopt;
    if (colon != std::string::npos) {
        const std::string point = arrival.substr(colon + 1);
        destination.position = CF::toVec2(point.substr(0, point.find('\n')));
    }
    return destination;
}

std::vector<Destination> readDestinations(bool nearestOnly) {
    std::vector<Destination> destinations;
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    const std::string sql = std::string(kDestinationsQuery) + (nearestOnly ? kNearestOnly : "");
    if (DataBase::openDb(&db) && DataBase::runSql(db, &statement, sql)) {
        sqlite3_bind_int(statement, 1, kWorkingSlot);
        // The second parameter exists only when the nearest clause was appended.
        if (nearestOnly) sqlite3_bind_int(statement, 2, 1);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            if (auto destination = parseArrival(textColumn(statement, 0), textColumn(statement, 1))) {
                destinations.push_back(std::move(*destination));
            }
        }
    }
    DataBase::closeDb(db, &statement);
    return destinations;
}

void headFor(STRUCT_CURRENT_GAME_SET& game, const Destination& destination) {
    game.map_type = "dungeon";
    game.map_name = destination.mapName;
    game.map_pos_x = destination.position.x;
    game.map_pos_y = destination.position.y;
    game.map_direction = 0;
}

}  // namespace warp
