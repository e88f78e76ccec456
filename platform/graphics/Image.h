// A plain RGBA picture in memory: straight (not premultiplied) alpha, rows from the top down.
// What the renderer reads back from the screen or an off-screen target, and what PNG files hold.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Types.h"

namespace pf {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    static Image filled(int width, int height, Color4B color);
    bool empty() const { return width <= 0 || height <= 0; }
    // Transparent black outside the picture.
    Color4B at(int x, int y) const;
};

// Writes the picture as an 8-bit PNG, RGBA or (without alpha) RGB; false when the file cannot
// be written.
bool writePng(const std::string& path, const Image& image, bool withAlpha = true);
// The same PNG bytes in memory; empty on failure.
std::vector<uint8_t> encodePng(const Image& image, bool withAlpha = true);

}  // namespace pf
