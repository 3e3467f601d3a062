// `tolvane-cli sprite` on arbitrary bytes: the input is a ROM image whose
// sprite table starts at its first byte; each sprite drawn is written as a
// PNG. Nothing may crash or read outside the file's buffer.
#include "FuzzRom.h"
#include "cli/SpritePng.h"
#include "sprite/Sprite.h"

using namespace tolvane;
using namespace tolvane::fuzzing;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // The first byte: how many sprites the table has and which is drawn.
    const int32_t maxSprite = data[0] % 8;
    const int32_t sprite = (data[0] >> 3) % 10; // a few past the table's end too
    MemoryRomFile file(std::vector<uint8_t>(data + 1, data + size), false);
    SpriteImage image;
    (void)DrawTrainerSprite(file, 0, maxSprite, sprite, image);
    auto png = cli::EncodeSpritePng(image);
    Check(png.ok() && png->size() > 33);
    return 0;
}
