// The draw: the weights of a rate setting, the choice of the pieces, the payment, the gacha's
// call-back commands and the save, all before the show starts.
#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "data/DataBase.h"
#include "data/GameState.h"
#include "data/GC.h"
#include "data/RowReader.h"
#include "data/RunningGame.h"
#include "data/SaveLoad.h"
#include "data/Variables.h"
#include "platform/services/Log.h"
#include "platform/services/Random.h"
#include "platform/widgets/ListView.h"
#include "text/TagString.h"
#include "toolkit/Playback.h"
#include "windows/GachaParts.h"
#include "windows/GachaWindow.h"

namespace {

// The three labels are searched for literally in the rate setting, so they must match the text in
// the content exactly. A section that is absent gives no weights and does not narrow the draw.
constexpr const char* kLevelSection = "#エクストラレベル:";
constexpr const char* kRaritySection = "#レア度:";
constexpr const char* kNumberSection = "#番号:";

// One point of weight is 100000 units of the random draw, so a weight of 0.5 covers 50000 units.
constexpr float kWeightUnits = 100000;
constexpr int kCappedQuantity = 98;  // a piece owned more often than this turns into money
constexpr long long kCappedPieceMoneyPerCost = 100000;
constexpr float kDrawMusicFadeMs = 100;
// A range expands into one pair per value; a section stops growing here, so that a mistyped
// range cannot take all the memory.
constexpr size_t kMaxPairsPerSection = 100000;

// Strips plain spaces only; tabs and other blanks stay. Text made of nothing but spaces becomes
// empty.
std::string trimmedSpaces(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// sum x 100000 in single precision, truncated to the int range.
int weightRange(float sum) {
    // NaN and out-of-range values are caught first because converting them to int is undefined. A
    // sum of 30000 would be 3,000,000,000 units and comes back as INT_MAX.
    const float units = sum * kWeightUnits;
    if (std::isnan(units)) return 0;
    if (units >= float(INT_MAX)) return INT_MAX;
    if (units <= float(INT_MIN)) return INT_MIN;
    return int(units);
}

using Field = int ::STRUCT_EQUIP_DATA::*;

// Keeps the pool's entries whose field is the weighted choice among the pool's values.
void narrowPool(std::vector<::STRUCT_EQUIP_DATA>& pool, const GachaWindow::RatePairs& weights, Field field) {
    // No weights means no restriction, so the pool stays as it is. With weights, when none names a
    // value in the pool, the choice is 0 and only entries whose field is 0 survive, which can
    // leave the pool empty.
    if (weights.empty()) return;
    std::vector<int> values;
    for (const auto& entry : pool) values.push_back(entry.*field);
    const int chosen = GachaWindow::choiceByRate(weights, values);
    std::erase_if(pool, [&](const ::STRUCT_EQUIP_DATA& entry) { return entry.*field != chosen; });
}

}  // namespace

// ---- weights ----

GachaWindow::RatePairs GachaWindow::parseRateSetting(const std::string& rateSetting, const std::string& sectionTag) {
    RatePairs pairs;
    // An empty result is how narrowPool and drawOnePiece learn that the setting says nothing about
    // this field.
    if (rateSetting.find(sectionTag) == std::string::npos) return pairs;
    for (const std::string& item : CF::toVectorString(CF::getTagValue(rateSetting, sectionTag, "#"), ",")) {
        // Anything before an opening bracket is dropped and the closing one is optional.
        // "[2-4:15]" becomes the key "2-4" and the weight text "15", which yields the pairs 2, 3
        // and 4.
        const size_t open = item.find('[');
        const std::string body = open == std::string::npos ? item : item.substr(open + 1);
        const size_t colon = body.find(':');
        const std::string key = body.substr(0, colon);
        if (key.empty()) continue;
        std::string weightText;
        if (colon != std::string::npos) {
            const size_t close = body.find(']', colon + 1);
            weightText = body.substr(colon + 1, close == std::string::npos ? std::string::npos : close - colon - 1);
        }
        const float weight = CF::toFloat(trimmedSpaces(weightText));

        const size_t dash = key.find('-');
        const long long from = CF::toInt(dash == std::string::npos ? key : key.substr(0, dash));
        const long long to = dash == std::string::npos ? from : CF::toInt(key.substr(dash + 1));
        // Reversed ranges and those starting at 0 are skipped whole.
        if (from > to || from == 0) continue;
        // The counter is 64-bit, so a range ending at INT_MAX can still step past its end. Each
        // value gets the full weight, not a share: "2-4:15" adds 45 in total.
        for (long long value = from; value <= to; ++value) {
            // The limit counts the pairs of the whole section, not of one range. Pairs gathered so
            // far are still returned and used.
            if (pairs.size() >= kMaxPairsPerSection) {
                pf::Log::write("gacha rate setting: section %s stops at %zu values", sectionTag.c_str(),
                               kMaxPairsPerSection);
                return pairs;
            }
            pairs.emplace_back(int(value), weight);
        }
    }
    return pairs;
}

int GachaWindow::choiceByRate(const RatePairs& pairs, std::vector<int> values) {
    // Sorting serves the binary search below. Duplicates go because the pool passes one value per
    // piece; ten pieces of one rarity weigh no more than a single one.
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());

    RatePairs matched;
    float sum = 0;
    int zeros = 0;
    for (const auto& pair : pairs) {
        // Weights for values that the pool lacks are left out of the sum, so they take no part in
        // the draw. A value listed twice is kept twice and its weights add up.
        if (!std::binary_search(values.begin(), values.end(), pair.first)) continue;
        matched.push_back(pair);
        sum += pair.second;
        if (pair.second <= 0) ++zeros;
    }
    // Entries without a positive weight share what is missing to 100. With weights 0, 30 and 0 the
    // rest is 70, each zero becomes 35, and the sum rises to 100. Without such entries the sum
    // stays as it is, and the weights are merely relative to each other.
    const float rest = 100 - sum;
    if (zeros > 0 && rest > 0) {
        for (auto& pair : matched) {
            if (pair.second <= 0) pair.second = rest / float(zeros);
        }
        sum += rest;
    }
    const int drawn = pf::Random::uniformInt(0, weightRange(sum));
    if (matched.empty()) return 0;

    // Walks along the weights until the drawn point is used up. With weights 30 and 10, a draw of
    // 3,500,000 gives 35; subtracting 30 leaves 5, subtracting 10 goes below zero, so the second
    // value wins.
    float x = float(drawn) / kWeightUnits;
    for (const auto& pair : matched) {
        x -= pair.second;
        if (x <= 0) return pair.first;
    }
    // Reached when rounding in single precision leaves x just above zero after the last weight.
    return matched.front().first;
}

int GachaWindow::priceOf(const STRUCT_GACHA_DATA& gacha, bool tenDraw) {
    // Multiplied in 64 bits and then clamped, so that a large cost cannot overflow int.
    const long long price = (long long)gacha.cost * (tenDraw ? kTenDraw : 1);
    return int(std::clamp<long long>(price, INT_MIN, INT_MAX));
}

int GachaWindow::cappedPieceMoney(int cost) {
    // The constant is a long long, which makes the product 64-bit before it is clamped. A cost of
    // 5 gives 500000, unless MONEY_MAX is lower.
    return int(std::clamp<long long>(cost * kCappedPieceMoneyPerCost, INT_MIN, CF::MONEY_MAX));
}

// ---- the draw ----

std::vector<::STRUCT_EQUIP_DATA> GachaWindow::readCandidates() const {
    std::vector<::STRUCT_EQUIP_DATA> candidates;
    ReadNotes notes;
    DataBase::withConnection([&](sqlite3* db) {
        forEachRow(db,
                   "SELECT no, visible_character_nos, extra_level, name, rare, gacha, file_source, hp, atk, def, "
                   "special, description FROM main.table_equip WHERE gacha > 0 ",
                   {}, [&](sqlite3_stmt* row) {
                       // The reader's numbers are column positions in the SELECT above and must
                       // change with it. Position 5, gacha, serves only the WHERE condition and is
                       // not read.
                       const RowReader reader(row, "table_equip", notes);
                       ::STRUCT_EQUIP_DATA piece;
                       reader.readInt(0, piece.no);
                       if (const auto nos = reader.text(1)) piece.visible_character_nos = CF::toVectorInt(*nos);
                       reader.readInt(2, piece.extra_level);
                       reader.readText(3, piece.name);
                       reader.readInt(4, piece.rare);
                       reader.readText(6, piece.file_source);
                       reader.readFloat(7, piece.hp);
                       reader.readFloat(8, piece.atk);
                       reader.readFloat(9, piece.def);
                       reader.readText(10, piece.special);
                       reader.readText(11, piece.description);
                       CF::conversionString(piece.name);
                       CF::conversionString(piece.file_source);
                       CF::conversionString(piece.description);
                       candidates.push_back(std::move(piece));
                   });
    });
    notes.log("gacha candidates");
    return candidates;
}

::STRUCT_EQUIP_DATA GachaWindow::drawOnePiece(const STRUCT_GACHA_DATA& gacha,
                                              const std::vector<::STRUCT_EQUIP_DATA>& candidates,
                                              const RatePairs& levels, const RatePairs& rarities,
                                              const RatePairs& numbers) {
    // Works on a copy, since each draw starts again from all candidates. The order matters: rarity
    // is chosen only among pieces of the drawn level, and the number only among what is left after
    // both.
    std::vector<::STRUCT_EQUIP_DATA> pool = candidates;
    narrowPool(pool, levels, &::STRUCT_EQUIP_DATA::extra_level);
    narrowPool(pool, rarities, &::STRUCT_EQUIP_DATA::rare);
    if (!numbers.empty()) {
        narrowPool(pool, numbers, &::STRUCT_EQUIP_DATA::no);
    } else if (!pool.empty()) {
        // Without number weights every remaining piece is equally likely.
        pool = {pool[size_t(pf::Random::uniformInt(0, int(pool.size()) - 1))]};
    }
    // The weights matched no piece, so the first candidate stands in. This needs a non-empty
    // candidate list, which both choiceGacha and doGacha check before drawing.
    if (pool.empty()) {
        pool = {candidates.front()};
        pf::Log::write("%s", kRateWarning);
    }

    ::STRUCT_EQUIP_DATA piece = pool.front();
    const auto& owned = runningGameOrNewGame().equips;
    const auto entry = std::find_if(owned.begin(), owned.end(), [&](const auto& e) { return e.no == piece.no; });
    // From 99 owned on, the result is turned into a money entry with number 0 and the money
    // picture. The amount depends on the gacha's cost, not on the piece, and is granted per draw,
    // also within a ten-draw.
    if (entry != owned.end() && entry->qty > kCappedQuantity) {
        piece.no = 0;
        piece.rare = 0;
        piece.unread = false;
        piece.file_source = GC::MONEY_UNIT_PATH;
        CF::setMoney(cappedPieceMoney(gacha.cost));
    } else {
        piece.unread = CF::setEquipQty(piece.no, 1);
    }
    return piece;
}

void GachaWindow::drawPieces(const STRUCT_GACHA_DATA& gacha, const std::vector<::STRUCT_EQUIP_DATA>& candidates,
                             bool tenDraw) {
    // The setting is parsed once, and the same weights serve all the draws of the batch.
    const RatePairs levels = parseRateSetting(gacha.rate_setting, kLevelSection);
    const RatePairs rarities = parseRateSetting(gacha.rate_setting, kRaritySection);
    const RatePairs numbers = parseRateSetting(gacha.rate_setting, kNumberSection);
    resultList.clear();
    resultIndex = 0;
    for (int i = 0; i < (tenDraw ? kTenDraw : 1); ++i) {
        resultList.push_back(drawOnePiece(gacha, candidates, levels, rarities, numbers));
    }
}

// Draws and grants the pieces without the payment, call-back, save or show of doGacha. True means
// that resultList holds the new results; false means a bad index or no candidates.
bool GachaWindow::choiceGacha(bool tenDraw) {
    if (gachaIndex < 0 || gachaIndex >= int(gachaList.size())) return false;
    const STRUCT_GACHA_DATA gacha = gachaList[size_t(gachaIndex)];
    const std::vector<::STRUCT_EQUIP_DATA> candidates = readCandidates();
    if (candidates.empty()) {
        reloadWindow();
        return false;
    }
    drawPieces(gacha, candidates, tenDraw);
    return true;
}

void GachaWindow::doGacha(bool tenDraw) {
    if (gachaIndex < 0 || gachaIndex >= int(gachaList.size())) return;
    // A copy, so the price and the call-back do not depend on gachaList staying unchanged while
    // the draw runs.
    const STRUCT_GACHA_DATA gacha = gachaList[size_t(gachaIndex)];
    // Without candidates the window is replaced before anything of the draw happens, the music
    // included: the standby music plays on in the fresh window.
    const std::vector<::STRUCT_EQUIP_DATA> candidates = readCandidates();
    if (candidates.empty()) {
        reloadWindow();
        return;
    }
    pf::RefPtr<pf::Node> keep(this);  // the call-back's commands may take the window away
    gacha::stopMusicSoftly(gacha::kStandbyMusicRecord, kDrawMusicFadeMs);
    CF::playSystemBackgroundMusic(gacha::kActionMusicName, -1);
    drawing = true;
    revealRunning = waitingTap = summaryShown = okShown = false;

    drawPieces(gacha, candidates, tenDraw);
    CF::setRareMoney(-priceOf(gacha, tenDraw));
    removeChildByTag(Tags::RARE_MONEY);
    doCallBack(gacha.call_back);
    // Saved after the pieces, the payment and the call-back, so the save holds all three, and
    // before the show, which only presents results already settled.
    CF::overwriteSave();
    clearBrowsing();
    startShow();
}

void GachaWindow::clearBrowsing() {
    contentLayer->removeAllChildren();
    if (listView) {
        listView->removeAllItems();
        listView->removeFromParent();
        // Cleared because the list may be destroyed once it leaves its parent; a second call then
        // skips this block.
        listView = nullptr;
    }
    removeChildByTag(Tags::BAND);
    // The bar itself stays in the window; only its contents go.
    if (pf::Node* bar = getChildByTag(Tags::BOTTOM_BAR)) bar->removeAllChildren();
}
