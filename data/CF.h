// The game's toolkit and game-state functions. Static members only; the definitions live in
// data/ and toolkit/, one file per area.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "data/GC.h"
#include "platform/Types.h"

class CF {
public:
    CF() = delete;

    // ---- Tag strings and lists ----
    // Parameter texts are lines of "key:value"; keys are found by a plain search anywhere in the
    // text, the first occurrence wins, and absent keys read as the empty text. Numbers inside
    // values read leniently: leading white space, an optional sign, digits; trailing text is
    // ignored and a piece without digits reads 0.

    // Menu slots of the map screen and the menu window: slot -> (kind, (flag, text)).
    using MapMenu = std::map<int, std::pair<GC::MenuType, std::pair<bool, std::string>>>;

    // The text after the first `startTag` (from the start when it is empty) up to the next
    // `endTag` or the end, trimmed of spaces (0x20 only). Absent start tag or empty end tag: "".
    static std::string getTagValue(const std::string& text, const std::string& startTag,
                                   const std::string& endTag);
    // The part after the first `tag`; the whole text when the tag is empty or absent.
    static std::string eraseTagLeft(const std::string& text, const std::string& tag);
    // The part before the first `tag`; the whole text when absent, "" when the tag is empty.
    static std::string eraseTagRight(const std::string& text, const std::string& tag);

    // Pieces between separators; empty pieces are dropped, nothing is trimmed. An empty
    // separator gives the whole text as one piece.
    static std::vector<std::string> toVectorString(const std::string& text,
                                                   const std::string& separator);
    // Comma lists of numbers; out-of-range numbers saturate at the limits of the type.
    static std::vector<int> toVectorInt(const std::string& text);
    static std::vector<float> toVectorFloat(const std::string& text);
    // "x,y"; missing parts read 0.
    static pf::Vec2 toVec2(const std::string& text);
    // "[r,g,b]"; each channel keeps the low 8 bits of its number; "" gives white.
    static pf::Color3B toColor(const std::string& text);

    static std::string toString(const std::vector<int>& numbers);
    // Six significant digits, as a text stream writes them by default.
    static std::string toString(const std::vector<float>& numbers);
    // The separator goes before an element only once something has been written.
    static std::string toString(const std::vector<std::string>& texts,
                                const std::string& separator);
    // "[slot,kind,flag,text]" entries in slot order, joined by "##:##".
    static std::string toString(const MapMenu& menus);
    // Reads what toString(MapMenu) writes; the first entry of a slot wins.
    static MapMenu toMapMenuType(const std::string& text);

    // Replaces every occurrence, never rescanning inserted text; an empty search does nothing.
    static void replaceStr(std::string& text, const std::string& search,
                           const std::string& replacement);
    // Replaces the first occurrence; an empty search inserts at the start.
    static void replaceFirstStr(std::string& text, const std::string& search,
                                const std::string& replacement);

    // ---- Letters and shortening ----
    // A letter is one byte for printable ASCII and the line breaks 0x0A-0x0D, and three bytes
    // (fewer at the very end of the text) for every other leading byte.

    // The text cut into letters; joining them gives the text back.
    static std::vector<std::string> toVectorLetter(const std::string& text);
    // The first line of the text, kept to 3 x `width` bytes ("。" always fits); "…" marks a cut.
    static std::string omitStr(const std::string& text, int width);
};
