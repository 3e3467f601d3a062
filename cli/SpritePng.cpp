#include "cli/SpritePng.h"

#include <png.h>

#include <string>

namespace tolvane::cli {

Result<std::vector<uint8_t>> EncodeSpritePng(const SpriteImage& sprite) {
    std::vector<uint8_t> rgba(static_cast<size_t>(kSpriteSide * kSpriteSide) * 4, 0);
    for (size_t i = 0; i < sprite.Pixels.size(); ++i) {
        const uint32_t c = sprite.Pixels[i];
        if (c == SpriteImage::kTransparent) continue; // stays 0, 0, 0, 0
        rgba[4 * i + 0] = static_cast<uint8_t>(c & 0xFF);
        rgba[4 * i + 1] = static_cast<uint8_t>((c >> 8) & 0xFF);
        rgba[4 * i + 2] = static_cast<uint8_t>((c >> 16) & 0xFF);
        rgba[4 * i + 3] = 0xFF;
    }
    // libpng's simplified interface reports errors in `message` instead of
    // jumping out of the caller.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kSpriteSide;
    image.height = kSpriteSide;
    image.format = PNG_FORMAT_RGBA;
    // Encoded once into room for the largest PNG the image can give.
    std::vector<uint8_t> png(PNG_IMAGE_PNG_SIZE_MAX(image));
    png_alloc_size_t size = png.size();
    if (!png_image_write_to_memory(&image, png.data(), &size, 0, rgba.data(), 0, nullptr))
        return MakeError(Errc::WriteFailed, std::string("Cannot make the PNG: ") + image.message);
    png.resize(size);
    return png;
}

} // namespace tolvane::cli
