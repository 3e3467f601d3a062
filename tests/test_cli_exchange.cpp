// tolvane-cli's export, import, party text, sprite and sample-rom: round
// trips through files, a party copied between trainers, the sprite PNG as the
// editor draws it, and trainer files that import refuses.
#include "CliFixture.h"
#include "EditorFixture.h"

#include "rom/LoadedRom.h"
#include "rom/Pointers.h"
#include "samples/SampleRom.h"
#include "sprite/Sprite.h"
#include "text/Text.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace tolvane;
namespace fs = std::filesystem;
namespace st = tolvane::samples::trainers;
using tolvane::testing::ChangedOffsets;
using tolvane::testing::CliTest;
using tolvane::testing::Outcome;
using tolvane::testing::ReadBytes;
using tolvane::testing::WriteBytes;
using tolvane::testing::WriteText;

namespace {

// Gives the file's bytes as a string, for comparing with text the CLI printed.
std::string ReadText(const fs::path& path) {
    const auto bytes = ReadBytes(path);
    return {bytes.begin(), bytes.end()};
}

TEST_F(CliTest, ExportImportRoundTrip) {
    const std::string rom = Sample();
    const std::string joe = Path("joe.tvd").string();
    ASSERT_EQ(Cli({"export", rom, "1", joe}).Code, 0);
    // A trainer file is a 54-byte head followed by the party bytes, 16 per member here. Joe's file
    // therefore has 54 + 2 * 16 = 86 bytes.
    const auto file = ReadBytes(joe);
    EXPECT_EQ(file.size(), 54u + 2 * 16); // two members of type 3
    // The 12 bytes from offset 4 must decode to the name Joe.
    EXPECT_EQ(DecodeText(std::span(file).subspan(4, 12), false), u"Joe");

    // Into a trainer with room enough (six members): saved, and exported again it is the same file.
    const auto before = ReadBytes(rom);
    // Trainer 7 has room for six members, so Joe's two fit where its party already is.
    const Outcome imported = Cli({"import", rom, "7", joe});
    ASSERT_EQ(imported.Code, 0) << imported.Err;
    ASSERT_EQ(Cli({"export", rom, "7", Path("again.tvd").string()}).Code, 0);
    // The same file, but for the party address: trainer 007 keeps its own.
    auto expected = file;
    // Bytes 36 to 39 of the file hold the party address as a ROM pointer, which is the offset plus
    // 0x08000000. The re-export carries trainer 7's own address there.
    PutU32(&expected[36], static_cast<uint32_t>(0x08000000 + m_layout.PartyOffsets[7]));
    EXPECT_EQ(ReadBytes(Path("again.tvd")), expected);
    const auto after = ReadBytes(rom);
    // Each changed byte must lie in trainer 7's 40-byte record or in the first 32 bytes of its
    // party. The unsigned subtraction makes an offset below either start wrap to a huge number, so
    // one comparison checks both ends of each range.
    for (size_t at : ChangedOffsets(before, after))
        EXPECT_TRUE(at - static_cast<size_t>(RecordOffset(7)) < 40u ||
                    at - static_cast<size_t>(m_layout.PartyOffsets[7]) < 32u)
            << at;

    // Into a trainer without a party: the save is refused and nothing changes.
    const Outcome refused = Cli({"import", rom, "0", joe});
    // Without --repoint, the import exits with code 3 and the message that the party must be
    // moved.
    EXPECT_EQ(refused.Code, 3);
    EXPECT_NE(refused.Err.find(kRepointPendingMessage), std::string::npos);
    EXPECT_EQ(ReadBytes(rom), after);

    // A missing folder for the output and a missing input file both exit 2 with the system's error
    // text. The ROM keeps the bytes that the import wrote.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"export", rom, "1", Path("no/such/folder/x.tvd").string()},
             {"import", rom, "1", Path("missing.tvd").string()},
         }) {
        const Outcome run = Cli(args);
        EXPECT_EQ(run.Code, 2) << args[0];
        EXPECT_NE(run.Err.find("No such file or directory"), std::string::npos) << run.Err;
    }
    EXPECT_EQ(ReadBytes(rom), after);
}

// A party copied as text from one trainer to another, through the editor's
// rules: the same bytes, a party that outgrows its own moved by --repoint,
// and texts or trainers that cannot be used refused with nothing written.
TEST_F(CliTest, PartyTextCopiesAPartyBetweenTrainers) {
    const std::string rom = Sample();
    // Without a text file, party prints the trainer's party as text. Trainer 7's six-member text
    // is kept as full.txt.
    const Outcome joe = Cli({"party", rom, "1"});
    ASSERT_EQ(joe.Code, 0) << joe.Err;
    const std::string joeText = Path("joe.txt").string(), full = Path("full.txt").string();
    WriteText(joeText, joe.Out);
    WriteText(full, Cli({"party", rom, "7"}).Out);

    // Into six members' room: the record's count and Joe's 32 bytes, nothing else.
    const auto before = ReadBytes(rom);
    const Outcome copied = Cli({"party", rom, "7", joeText});
    ASSERT_EQ(copied.Code, 0) << copied.Err;
    // Changes are printed one a line, each led by the trainer's three hex digits, and the count of
    // saved trainers comes last.
    EXPECT_EQ(copied.Out.find("007 partyCount: 6 -> 2\n007 party[0].species: "), 0u) << copied.Out;
    EXPECT_TRUE(copied.Out.ends_with("\n1 trainer saved.\n")) << copied.Out;
    auto expected = before;
    // The party count is a 32-bit word at byte 32 of the record. Joe's 32 party bytes go to the
    // start of trainer 7's party, and its other 64 bytes stay as they were.
    PutU32(&expected[static_cast<size_t>(RecordOffset(st::kFullParty) + 32)], 2);
    std::copy_n(before.begin() + m_layout.PartyOffsets[st::kJoe], 32,
                expected.begin() + m_layout.PartyOffsets[st::kFullParty]);
    EXPECT_EQ(ReadBytes(rom), expected);
    // Read back, trainer 7's party is word for word Joe's.
    EXPECT_EQ(Cli({"party", rom, "7"}).Out, joe.Out);

    // Six members into Joe's two: refused, then moved as apply moves parties.
    const auto copiedBytes = ReadBytes(rom);
    // Six members of 16 bytes need 96 bytes and Joe's party has 32, so without --repoint the copy
    // is refused with code 3.
    const Outcome refused = Cli({"party", rom, "1", full});
    EXPECT_EQ(refused.Code, 3);
    EXPECT_EQ(refused.Err,
              full + " was not applied; nothing was written:\n  001: " + kRepointPendingMessage +
                  " (the party needs 96 bytes and has 32; --repoint moves it)\n");
    // --dry-run together with --repoint reports the save but leaves the ROM as it was.
    const Outcome dry = Cli({"party", rom, "1", full, "--repoint", "--dry-run"});
    EXPECT_EQ(dry.Code, 0) << dry.Err;
    EXPECT_TRUE(dry.Out.ends_with("Dry run: 1 trainer would be saved; nothing was written.\n"));
    EXPECT_EQ(ReadBytes(rom), copiedBytes);
    const Outcome moved = Cli({"party", rom, "1", full, "--repoint", "--no-backup"});
    ASSERT_EQ(moved.Code, 0) << moved.Err;
    EXPECT_NE(moved.Out.find("001 party moved from"), std::string::npos) << moved.Out;
    // After the move, trainer 1 shows the six members exactly as full.txt has them.
    EXPECT_EQ(Cli({"party", rom, "1"}).Out, ReadText(full));

    // Trainers without a party to show, and texts that cannot be used.
    const auto after = ReadBytes(rom);
    // The first line of Joe's text serves below as the start of a member that the party reader
    // accepts.
    const std::string species = joe.Out.substr(0, joe.Out.find('\n'));
    const std::string stdinText = Path("stdin.txt").string();
    struct Case {
        std::vector<std::string> Args;
        std::string Text; // on standard input, when not empty
        int Code;
        std::string Err;
    };
    const Case cases[] = {
        {{"party", rom, "0"}, "", 2, "Trainer 000: the party has no members.\n"},
        {{"party", rom, "4"},
         "",
         2,
         "Trainer 004: party type 5 has no members the editor reads.\n"},
        {{"party", rom, "5"},
         "",
         2,
         "Trainer 005 has a party pointer that is not a ROM pointer: no party to show.\n"},
        {{"party", rom, "2E7"}, "", 1, ""},
        {{"party", rom, "7", "-"},
         species + "\r\nLevel: 5\r\n- Tackel\r\n",
         2,
         "- was not applied; nothing was written:\n  line 3: no attack named \"Tackel\" in this "
         "ROM\n"},
        {{"party", rom, "5", "-"},
         species + "\n",
         2,
         "- was not applied; nothing was written:\n  Trainer 005 has a party pointer that is not "
         "a ROM pointer, so its party cannot be saved there.\n"},
        {{"party", rom, "7", Path("missing.txt").string()}, "", 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Args[2] + " " + c.Text);
        WriteText(stdinText, c.Text);
        // The shell runs the command that follows with its own arguments, taking standard input
        // from stdin.txt, which is empty where Text is.
        const Outcome run =
            Cli(c.Args, {"/bin/sh", "-c", "exec \"$0\" \"$@\" < '" + stdinText + "'"});
        EXPECT_EQ(run.Code, c.Code);
        // No refusal prints anything on standard output, and each writes to standard error even
        // where its words are not checked.
        EXPECT_TRUE(run.Out.empty()) << run.Out;
        EXPECT_FALSE(run.Err.empty());
        if (!c.Err.empty()) {
            EXPECT_EQ(run.Err, c.Err);
        }
        EXPECT_EQ(ReadBytes(rom), after);
    }

    // A member the game cannot use is saved, with a warning.
    WriteText(stdinText, species + "\nLevel: 0\n");
    const Outcome warned = Cli({"party", rom, "7", stdinText, "--dry-run"});
    EXPECT_EQ(warned.Code, 0);
    EXPECT_EQ(warned.Err,
              "warning: 007 party[0] has species 0 or level 0: no Pokemon the game can use\n");
}

TEST_F(CliTest, SpritePngIsTheEditorsPicture) {
    const std::string rom = Sample();
    const auto bytes = ReadBytes(rom);
    // The sprites tried are 0, 3 and 147, the last one the range allows.
    for (int sprite : {0, 3, 147}) {
        SCOPED_TRACE(sprite);
        const std::string out = Path("sprite.png").string();
        const Outcome run = Cli({"sprite", rom, std::to_string(sprite), out});
        ASSERT_EQ(run.Code, 0) << run.Err;
        const auto png = ReadBytes(out);
        // The 8-byte PNG signature and the 25-byte IHDR chunk (length, type, 13 data bytes, CRC)
        // take 33 bytes.
        ASSERT_GT(png.size(), 33u);
        EXPECT_EQ(std::vector<uint8_t>(png.begin(), png.begin() + 8),
                  (std::vector<uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
        EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
        // GetU32 reads the four bytes in the other order, so a big-endian 64, the bytes 00 00 00
        // 40, comes back as 64 << 24.
        EXPECT_EQ(GetU32(&png[16]), 64u << 24); // width and height, big-endian
        EXPECT_EQ(GetU32(&png[20]), 64u << 24);

        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        // libpng's simplified API decodes the whole image to 8-bit RGBA. A row stride of 0 means
        // the rows are packed with no gaps.
        ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size()))
            << image.message;
        image.format = PNG_FORMAT_RGBA;
        std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr))
            << image.message;
        ASSERT_EQ(image.width, 64u);
        ASSERT_EQ(image.height, 64u);

        // The expected picture is drawn by the editor's own sprite code from the same ROM bytes.
        MemoryRomFile file(bytes, false);
        auto opened = LoadRom(file);
        ASSERT_TRUE(opened.ok());
        SpriteImage expected;
        ASSERT_EQ(DrawTrainerSprite(file, opened->Rom.SpriteTableOffset,
                                    opened->Rom.Profile.MaxSprite, sprite, expected),
                  SpriteDrawResult::Drawn);
        int transparent = 0, opaque = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                // Each pixel takes four bytes and each row 64 pixels, so pixel (x, y) starts at 4
                // * (y * 64 + x).
                const uint8_t* p = &rgba[static_cast<size_t>(4 * (y * 64 + x))];
                const uint32_t c = expected.At(x, y);
                if (c == SpriteImage::kTransparent) {
                    ++transparent;
                    ASSERT_EQ(p[3], 0) << x << "," << y;
                } else {
                    ++opaque;
                    ASSERT_EQ(p[3], 255) << x << "," << y;
                    // The colour packs red in the low byte, then green, then blue: red 1, green 2
                    // and blue 3 give 0x030201.
                    ASSERT_EQ(p[0] + p[1] * 256u + p[2] * 65536u, c) << x << "," << y;
                }
            }
        // Both kinds of pixel must occur, so a picture that is all transparent or all opaque
        // fails.
        EXPECT_GT(transparent, 0);
        EXPECT_GT(opaque, 0);
    }
    const Outcome unwritable = Cli({"sprite", rom, "3", Path("no/such/folder/x.png").string()});
    EXPECT_EQ(unwritable.Code, 2);
    EXPECT_NE(unwritable.Err.find("No such file or directory"), std::string::npos);
}

TEST_F(CliTest, SampleRomIsTheBuildersImage) {
    const std::string out = Path("sample.gba").string();
    // The written file must match the builder's image for game code BPEE byte for byte. A missing
    // folder gives exit code 2.
    ASSERT_EQ(Cli({"sample-rom", out, "--code", "BPEE"}).Code, 0);
    samples::SampleOptions options;
    options.Code = "BPEE";
    EXPECT_EQ(ReadBytes(out), *samples::BuildSampleRom(options));
    const Outcome run = Cli({"sample-rom", Path("no/such/folder/x.gba").string()});
    EXPECT_EQ(run.Code, 2);
}

TEST_F(CliTest, ImportRefusesFilesThatAreNoTrainerFiles) {
    const std::string rom = Sample();
    ASSERT_EQ(Cli({"export", rom, "1", Path("joe.tvd").string()}).Code, 0);
    const auto joe = ReadBytes(Path("joe.tvd"));
    // 64 KiB of noise comes from a linear congruential generator with a fixed seed, taking the top
    // byte of each state, so it is the same on every run.
    std::string noise(64 * 1024, '\0');
    uint32_t seed = 99;
    for (char& c : noise)
        c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
    auto classBeyond = joe;
    // Byte 1 holds the class, and 250 lies beyond the ROM's classes.
    classBeyond[1] = 250;
    // The cases are an empty file, the 54-byte head without its two members, noise, and a class
    // out of range. Each message follows the common prefix that names the file.
    const std::pair<std::string, const char*> cases[] = {
        {"", "it has 0 bytes, and a trainer file has at least 54"},
        {std::string(joe.begin(), joe.begin() + 54),
         "it has 54 bytes, but a trainer file of party type 3 with 2 members has 86"},
        {noise, "This is no valid trainer file"},
        {std::string(classBeyond.begin(), classBeyond.end()), "its class 250 is not in"},
    };
    const auto before = ReadBytes(rom);
    for (const auto& [bytes, message] : cases) {
        SCOPED_TRACE(message);
        WriteText(Path("bad.tvd"), bytes);
        const Outcome run = Cli({"import", rom, "7", Path("bad.tvd").string()});
        EXPECT_EQ(run.Code, 2);
        EXPECT_NE(run.Err.find(Path("bad.tvd").string() + ": This is no valid trainer file: "),
                  std::string::npos)
            << run.Err;
        EXPECT_NE(run.Err.find(message), std::string::npos) << run.Err;
        EXPECT_EQ(ReadBytes(rom), before);
    }
}

TEST_F(CliTest, ImportKeepsTheTargetsPartyAddress) {
    const std::string rom = Sample();
    const std::string joe = Path("joe.tvd").string();
    ASSERT_EQ(Cli({"export", rom, "1", joe}).Code, 0);
    // The file's party address leads to the ROM's header: it is not followed.
    auto file = ReadBytes(joe);
    // 0x08000000 is the pointer to offset 0. The first 0x100 bytes are checked below to stay
    // untouched.
    PutU32(&file[36], 0x08000000);
    WriteBytes(joe, file);
    const auto original = ReadBytes(rom);
    struct Case {
        int Trainer;
        std::vector<std::string> Options;
        int Code;
        const char* Message; // on stdout for 0, stderr otherwise
    };
    // Without options the party must stay at the target's own address. With --repoint it must land
    // elsewhere, and a refusal leaves the ROM whole.
    const Case cases[] = {
        {st::kFullParty, {}, 0, ""},
        {st::kSharedA, {}, 3, kRepointPendingMessage}, // two 8-byte members: too small
        {st::kSharedA, {"--repoint"}, 0, "002 party moved from "},
        // No party yet: the moved party is the file's, its first member too.
        {st::kEmpty, {"--repoint"}, 0, "000 party moved from 0 to "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Trainer);
        WriteBytes(rom, original);
        // The trainer is named by three hex digits, as the CLI prints it.
        std::vector<std::string> args{"import", rom, ToHexLowDigits(c.Trainer, 3), joe};
        args.insert(args.end(), c.Options.begin(), c.Options.end());
        const Outcome run = Cli(args);
        EXPECT_EQ(run.Code, c.Code) << run.Err;
        EXPECT_NE((c.Code ? run.Err : run.Out).find(c.Message), std::string::npos)
            << run.Out << run.Err;
        const auto after = ReadBytes(rom);
        EXPECT_TRUE(std::equal(original.begin(), original.begin() + 0x100, after.begin()));
        // The target's party pointer is read from byte 36 of its record.
        const int32_t pointer =
            static_cast<int32_t>(GetU32(&after[static_cast<size_t>(RecordOffset(c.Trainer) + 36)]));
        const int32_t own = m_layout.PartyOffsets[static_cast<size_t>(c.Trainer)];
        if (c.Code != 0) {
            EXPECT_EQ(after, original);
        } else if (c.Options.empty()) {
            EXPECT_EQ(*PointerToOffset(pointer), own); // its own party, rewritten in place
            for (size_t at : ChangedOffsets(original, after))
                EXPECT_TRUE(at - static_cast<size_t>(RecordOffset(c.Trainer)) < 40 ||
                            at - static_cast<size_t>(own) < 32)
                    << at;
        } else {
            EXPECT_NE(*PointerToOffset(pointer), own); // moved to free space
            // The moved party holds the file's party bytes, those after its 54-byte head.
            const auto at = after.begin() + *PointerToOffset(pointer);
            EXPECT_TRUE(std::equal(file.begin() + 54, file.end(), at));
        }
    }
}

} // namespace
