// What the message, backlog and telop commands share: the text of a line, the blank lead-in of
// an appended text, the pages, and the labels and backlog text of the pages.
#include <algorithm>
#include <string_view>

#include "data/RunningGame.h"
#include "data/Variables.h"
#include "field/Dungeon.h"
#include "platform/graphics/Label.h"
#include "toolkit/Labels.h"

namespace {

constexpr std::string_view kTextMarker = "テキスト:\n";
constexpr std::string_view kIdeographicSpace = "　";
constexpr int kLinesPerPage = 3;
constexpr float kFontSize = 64;
constexpr float kLineHeight = 84;

bool isLineBreakByte(unsigned char byte) { return byte >= 10 && byte <= 13; }

}  // namespace

// With the marker, the text is what follows its first occurrence. Without it, a 9-byte keyword
// drops 10 bytes, and a line of 10 bytes or fewer gives an empty text.
std::string Dungeon::getCommandText(const std::string& line, const std::string& keyword) {
    std::string text;
    if (const size_t marker = line.find(kTextMarker); marker != std::string::npos) {
        text = line.substr(marker + kTextMarker.size());
    } else {
        // The keyword and the byte after it, normally the line break.
        const size_t dropped = keyword.size() + 1;
        if (line.size() > dropped) text = line.substr(dropped);
    }
    CF::conversionString(text);
    return text;
}

// Blanks out the text already shown, so that a second label laid over the first starts its letters
// where the first one stopped: "AB", a line break and one kana become two spaces, a line break and
// one full-width blank.
std::string Dungeon::getLeadIn(const std::string& shown) {
    std::string leadIn;
    for (size_t i = 0; i < shown.size();) {
        const auto byte = static_cast<unsigned char>(shown[i]);
        if (byte >= 32 && byte <= 126) {
            leadIn += ' ';
            ++i;
        } else if (isLineBreakByte(byte)) {
            leadIn += '\n';
            ++i;
        } else {
            // Taken as the first byte of a three-byte letter, which takes a full-width blank.
            leadIn += kIdeographicSpace;
            i += 3;
        }
    }
    return leadIn;
}

// The third line break closes a page and belongs to neither side: "a\nb\nc\nd" gives "a\nb\nc" and
// "d". A page of line breaks alone is dropped, so "\n\n\nx" gives just "x".
std::vector<std::string> Dungeon::toPages(const std::string& text) {
    std::vector<std::string> pages;
    // Without a null byte `find` returns `npos`, the largest value, and the minimum is the text's
    // size.
    const size_t end = std::min(text.find('\0'), text.size());
    size_t pageStart = 0;
    int lineBreaks = 0;
    bool hasLetters = false;
    for (size_t i = 0; i < end; ++i) {
        if (text[i] != '\n') {
            hasLetters = true;
            continue;
        }
        if (lineBreaks < kLinesPerPage - 1) {
            ++lineBreaks;
            continue;
        }
        if (hasLetters) pages.push_back(text.substr(pageStart, i - pageStart));
        pageStart = i + 1;
        lineBreaks = 0;
        hasLetters = false;
    }
    if (hasLetters) pages.push_back(text.substr(pageStart, end - pageStart));
    return pages;
}

// Returns the tag of the newest label before it is overwritten; `prepareTextPages` needs it to
// find the text that an append continues. The append flag itself is left as the style keys set it.
int Dungeon::beginTextRun(STRUCT_MESSAGE_SET& set) {
    const int rememberedTag = set.textTag;
    set.cursorTag = 1;
    set.pages.clear();
    set.letters.clear();
    set.pageIndex = 0;
    set.isRunning = set.isTelopRunning = set.isEffecting = set.isLeadingNewLine = set.isKeepLayer = false;
    set.textTag = set.cursorTag + 1;
    return rememberedTag;
}

void Dungeon::prepareTextPages(STRUCT_MESSAGE_SET& set, const std::string& line, const std::string& keyword,
                               int rememberedTag, const pf::Node* textParent) {
    std::string text = getCommandText(line, keyword);
    if (set.isAppend) {
        // Noted before the lead-in goes in front, because `appendToNewestBacklog` strips leading
        // breaks and has to put this one back.
        set.isLeadingNewLine = !text.empty() && text.front() == '\n';
        set.textTag = rememberedTag;
        const auto* shown = textParent ? dynamic_cast<const pf::Label*>(textParent->getChildByTag(rememberedTag)) : nullptr;
        // The lead-in's lines count towards the page: after "a\nb", the text "\nc\nd" puts c on
        // the third line and d on a new page.
        if (shown) text = getLeadIn(shown->getString()) + text;
    }
    set.pages = toPages(text);
}

// Strips the blank lead-in, which only serves the layout on screen, and joins the rest to the last
// entry. Without a running game or an entry nothing is recorded.
void Dungeon::appendToNewestBacklog(const std::string& page, bool leadingNewLine) {
    STRUCT_CURRENT_GAME_SET* game = runningGame();
    if (!game || game->backlog.empty()) return;
    std::string_view rest = page;
    while (!rest.empty()) {
        if (rest.front() == '\n' || rest.front() == ' ') {
            rest.remove_prefix(1);
        } else if (rest.starts_with(kIdeographicSpace)) {
            rest.remove_prefix(kIdeographicSpace.size());
        } else {
            break;
        }
    }
    std::string& newest = game->backlog.back().text;
    if (leadingNewLine) newest += '\n';
    newest += rest;
}

// Letters are laid out at one fixed size and the style's scale shrinks them: at 0.25 a line of 84
// is 21 high.
pf::Label* Dungeon::createTextLabel(const std::string& text, const STRUCT_MESSAGE_SET& set) {
    pf::Label* label = pf::Label::createWithTTF(text, set.font, kFontSize, {}, pf::TextAlign::Left, pf::TextVAlign::Top);
    label->setLineHeight(kLineHeight);
    label->setTextColor(pf::Color4B(CF::kTextColor, 255));
    label->setColor(set.textColor);
    label->setScale(set.scale);
    return label;
}
