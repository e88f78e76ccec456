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

// The pixels of PNG file bytes, any colour type and depth as 8-bit RGBA; false for bytes that are
// no PNG, are damaged, or are wider or higher than 8192 pixels.
bool decodePng(const std::string& bytes, Image& out);

// Writes the picture as an 8-bit PNG, RGBA or (without alpha) RGB; false when the file cannot
// be written. Screenshots are written while the game runs, so the encoding is the fastest zlib
// has (compression level 1, rows unfiltered) over the smallest file.
bool writePng(const std::string& path, const Image& image, bool withAlpha = true);
// The same for pixels kept elsewhere: `rgba` holds width x height RGBA pixels, rows from the top.
bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, bool withAlpha);
// The same PNG bytes in memory; empty on failure.
std::vector<uint8_t> encodePng(const Image& image, bool withAlpha = true);
std::vector<uint8_t> encodePng(int width, int height, const std::vector<uint8_t>& rgba, bool withAlpha);

// Fills the width x height RGBA pixels at `into` (rows from the top) with the picture scaled
// evenly to cover them, centred, what sticks out on one axis cut off, each pixel from the nearest
// source pixel. An empty picture leaves them as they are.
void scaleToCover(const Image& picture, int width, int height, uint8_t* into);

}  // namespace pf
