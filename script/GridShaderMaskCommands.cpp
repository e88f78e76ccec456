// The grid-effect command (a list of steps) and the shader, mask and particle commands (each
// block of the line to its executor, then the script goes on once).
#include <string>
#include <vector>

#include "field/Dungeon.h"
#include "text/TagString.h"

namespace {

// Each block of the line, its keyword put back in front, to the executor.
void eachBlock(Dungeon& field, const std::string& line, const std::string& keyword,
               void (Dungeon::*executor)(const std::string&)) {
    for (const std::string& piece : CF::toVectorString(line, keyword)) (field.*executor)(keyword + piece);
}

}  // namespace

void Dungeon::runEventGridEffect(const std::string& line) {
    std::vector<std::string> steps = CF::toVectorString(line, "#");
    if (steps.empty()) {
        feedBackEvent();
        return;
    }
    doEventGridEffect(0, steps);
}

void Dungeon::runEventShader(const std::string& line) {
    eachBlock(*this, line, "#シェーダ:", &Dungeon::doEventShader);
    feedBackEvent();
}

void Dungeon::runEventMask(const std::string& line) {
    eachBlock(*this, line, "#マスク:", &Dungeon::doEventMask);
    feedBackEvent();
}

void Dungeon::runEventParticle(const std::string& line) {
    eachBlock(*this, line, "#パーティクル:", &Dungeon::doEventParticle);
    feedBackEvent();
}
