// "#BGM:", "#効果音:" and "#効果音+:": one line may hold several commands of its kind, each
// beginning with the keyword and carrying its own key lines. The handlers cut the line into these
// pieces and hand each to its executor in line order, within one script step, then go on.
#include "data/GameRecords.h"
#include "field/Dungeon.h"
#include "script/SoundPieces.h"
#include "text/TagString.h"
#include "toolkit/CAudioManager.h"

namespace {

const std::string kMusicKeyword = "#BGM:";
const std::string kEffectKeyword = "#効果音:";
const std::string kEffectPlusKeyword = "#効果音+:";

// The effect words of a track, in their fixed order, each followed by ",".
std::string effectWordsOf(const CAudioManager::STRUCT_SOUND_DATA& record) {
    std::string text;
    if (record.isBiquad) text += "Biquadフィルタ,";
    if (record.isBitCrusher) text += "ビットクラッシュ,";
    if (record.isRingMod) text += "リングモジュレータ,";
    if (record.isDistortion) text += "ディストーション,";
    return text;
}

}  // namespace

std::vector<script::SoundPiece> script::cutSoundPieces(const std::string& line, const std::string& keyword) {
    std::vector<SoundPiece> pieces;
    std::string rest = line;  // from the current occurrence of the keyword on
    const auto pieceAtStart = [&rest, &keyword] { return keyword + CF::getTagValue(rest, keyword, keyword); };
    const std::string lead = pieceAtStart();
    for (std::string piece = lead; piece.size() > keyword.size(); piece = pieceAtStart()) {
        pieces.push_back({piece, piece == lead ? std::string() : lead});
        const size_t next = rest.find(keyword, rest.find(keyword) + keyword.size());
        if (next == std::string::npos) break;
        rest.erase(0, next);
    }
    return pieces;
}

void Dungeon::runEventBGM(const std::string& line) {
    for (const script::SoundPiece& one : script::cutSoundPieces(line, kMusicKeyword))
        doEventSound(one.piece, one.lead, false);
    updateMusicLists();
    feedBackEvent();
}

void Dungeon::runEventSoundEffect(const std::string& line) {
    for (const script::SoundPiece& one : script::cutSoundPieces(line, kEffectKeyword))
        doEventSound(one.piece, one.lead, true);
    feedBackEvent();
}

void Dungeon::runEventSoundEffectPlus(const std::string& line) {
    for (const script::SoundPiece& one : script::cutSoundPieces(line, kEffectPlusKeyword))
        doEventSoundEffectPlus(one.piece, one.lead);
    feedBackEvent();
}

// One entry per listed name, so that after a load each volume and effect text lands on its own
// track: a name without a record (its file missing) takes volume 1 and no effects.
void Dungeon::updateMusicLists() {
    STRUCT_CURRENT_GAME_SET& game = gameSet();
    CAudioManager* music = CAudioManager::getInstance();
    game.current_bgms_volume.clear();
    game.current_bgms_effect.clear();
    for (const std::string& name : CF::toVectorString(game.current_bgms, ",")) {
        const CAudioManager::STRUCT_SOUND_DATA* record = music ? music->getSoundData("sound/bgm/" + name) : nullptr;
        float volume = 1.0f;
        if (record) volume = record->fadeRemainingMs > 0 ? record->fadeTarget : record->sound.volume();
        game.current_bgms_volume.push_back(volume);
        game.current_bgms_effect.push_back(record ? effectWordsOf(*record) : "");
    }
}
