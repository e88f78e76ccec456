// The picture commands: adds of dot images and images (several in one line), their effect steps
// (every "#" piece of the line one step) and the stops of their repeats, by tag.
#include <functional>

#include "field/Dungeon.h"
#include "present/EffectSteps.h"
#include "text/TagString.h"
#include "toolkit/SheetAnimation.h"

namespace {

const std::string kDotImageAdd = "#ドット画像追加:";
const std::string kImageAdd = "#画像追加:";
// Every "#" of an effect line begins a step.
const std::string kStepMark = "#";
// The animation stop passes its line on unchanged; this part of its keyword tells it apart.
const std::string kAnimationStop = "アニメーションエフェクトリピート停止:";

// Each block of the line, its keyword put back in front, to the add executor.
void addEach(Dungeon& field, const std::string& line, const std::string& keyword,
             void (Dungeon::*add)(const std::string&)) {
    for (const std::string& block : CF::toVectorString(line, keyword)) (field.*add)(keyword + block);
    field.feedBackEvent();
}

// The pictures the tags of "タグ:" name, pieces naming none passed over; each piece is one whole
// tag, blanks inside it included.
std::vector<pf::Sprite*> picturesOfTags(const std::string& line, const std::function<pf::Sprite*(const std::string&)>& find) {
    std::vector<pf::Sprite*> pictures;
    for (const std::string& tag : CF::toVectorString(CF::getTagValue(line, "タグ:", "\n"), ",")) {
        if (pf::Sprite* picture = find(tag)) pictures.push_back(picture);
    }
    return pictures;
}

}  // namespace

void Dungeon::runEventDotImageAdd(const std::string& line) { addEach(*this, line, kDotImageAdd, &Dungeon::doEventDotImageAdd); }

void Dungeon::runEventImageAdd(const std::string& line) { addEach(*this, line, kImageAdd, &Dungeon::doEventImageAdd); }

void Dungeon::runEventDotImageEffect(const std::string& line) {
    runEffectSteps(line, kStepMark, &Dungeon::doEventDotImageEffect);
}

void Dungeon::runEventImageEffect(const std::string& line) { runEffectSteps(line, kStepMark, &Dungeon::doEventImageEffect); }

void Dungeon::runEventDotImageEffectStop(const std::string& line) {
    const bool isAnimationStop = line.find(kAnimationStop) != std::string::npos;
    const auto find = [this, isAnimationStop](const std::string& tag) -> pf::Sprite* {
        if (isAnimationStop) return getSheetAnimation(kAnimationNamePrefix + tag);
        return getDotImage(tag);
    };
    effect::stopRepeats<pf::Sprite>(
        picturesOfTags(line, find), effect::StepKeys(line).isAsync, [this] { feedBackEvent(); },
        [this](std::vector<pf::Sprite*>& pictures) { waitingDotImageEffectStop(pictures); });
}

void Dungeon::runEventImageEffectStop(const std::string& line) {
    effect::stopRepeats<pf::Sprite>(
        picturesOfTags(line, [this](const std::string& tag) { return getImage(tag); }), effect::StepKeys(line).isAsync,
        [this] { feedBackEvent(); }, [this](std::vector<pf::Sprite*>& pictures) { waitingImageEffectStop(pictures); });
}
