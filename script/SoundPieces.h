// The pieces of a sound command line: "#BGM:", "#効果音:" and "#効果音+:" lines may hold several
// commands of their kind, each beginning with the keyword and carrying its own key lines.
#pragma once

#include <string>
#include <vector>

namespace script {

struct SoundPiece {
    std::string piece;  // the keyword and its text up to the next occurrence, spaces trimmed
    std::string lead;   // the line's first piece; empty for a piece that repeats it
};

// The pieces in line order, each occurrence of the keyword visited once. A line whose first piece
// has no text gives none; an empty piece later in the line ends the list there.
std::vector<SoundPiece> cutSoundPieces(const std::string& line, const std::string& keyword);

}  // namespace script
