#pragma once
// The sprite box's picture as a PNG file.
#include "rom/Error.h"
#include "sprite/Sprite.h"

#include <cstdint>
#include <vector>

namespace tolvane::cli {

// 64 x 64 RGBA, 8 bits a channel: a transparent pixel (colour 0 of the
// palette) has alpha 0, every other pixel is opaque in the editor's colour
// (red + green * 256 + blue * 65536).
Result<std::vector<uint8_t>> EncodeSpritePng(const SpriteImage& image);

} // namespace tolvane::cli
