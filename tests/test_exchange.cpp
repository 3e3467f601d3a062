// Trainer data files, randomize and erase: whole-trainer actions that change
// only the trainer being edited.
#include "EditorFixture.h"

#include "exchange/Randomize.h"
#include "exchange/TrainerData.h"
#include "text/Text.h"

#include <filesystem>

using namespace tolvane;
using tolvane::testing::EditorFixture;
namespace st = tolvane::samples::trainers;

namespace {

// The file Export writes for the editor's trainer as it stands.
std::vector<uint8_t> Exported(const TrainerEditor& e) {
    // Exports the trainer as the editor currently holds it, including unsaved edits, rather than
    // the bytes stored in the ROM. A failed export is recorded as a test failure and returns an
    // empty vector, so the callers' size and byte checks fail instead of dereferencing an error.
    auto bytes = ExportTrainerData(e.Edited());
    EXPECT_TRUE(bytes.ok());
    return bytes ? *bytes : std::vector<uint8_t>{};
}

// Import as the window runs it: the file's trainer shown as the edit.
Status Imported(TrainerEditor& e, std::span<const uint8_t> bytes) {
    // The import is built from the opened ROM, the current edit and `e.Room()`. On any error it
    // returns before `ShowEdit`, so a refused file leaves the editor exactly as it was. The
    // refusal test relies on this when it compares exports and `HasUnsavedEdits` before and after.
    auto imported = ImportTrainerData(e.Opened(), e.Edited(), e.Room(), bytes);
    if (!imported) return imported.error();
    e.ShowEdit(*imported);
    return {};
}

// The sizes follow the rule "54-byte header plus members". kFullParty: 54 + 6·16 = 150. Joe's
// type-3 party: 54 + 2·16 = 86. kSharedA: 78 = 54 + 3·8, so its members are 8 bytes each. kEmpty
// has no members and stays at 54.
TEST(TrainerData, ExportSizesAndFields) {
    struct Case {
        int Trainer;
        size_t Size;
    };
    // 54 bytes, then the members of the shown type.
    for (const auto& c : {Case{st::kLongName, 102}, Case{st::kFullParty, 150},
                          Case{st::kSharedA, 78}, Case{st::kEmpty, 54}}) {
        EditorFixture f;
        f.Editor.LoadTrainer(c.Trainer);
        EXPECT_EQ(Exported(f.Editor).size(), c.Size) << c.Trainer;
    }
    EditorFixture f;
    f.Editor.LoadTrainer(st::kSharedA);
    // Growing the party only changes the edit, yet the export already counts six members: 54 + 6·8
    // = 102. The size follows the edited count, not the party stored in the ROM.
    f.Editor.SetPartySize(u"6");
    EXPECT_EQ(Exported(f.Editor).size(), 102u); // six members of 8 bytes
    // A party type without a layout has no members a file could hold: a
    // file of another type would read back as a party the trainer never had.
    f.Editor.LoadTrainer(st::kTypeAbove3);
    // A party type above 3 must make the export fail. The message names the trainer in three hex
    // digits and gives the allowed range 0 to 3.
    const auto above3 = ExportTrainerData(f.Editor.Edited());
    ASSERT_FALSE(above3.ok());
    EXPECT_EQ(above3.error().Description,
              "Trainer " + ToHexLowDigits(st::kTypeAbove3, 3) +
                  " has party type 5, which no trainer file can hold (0 to 3).");

    // Byte 0 is the party type (3) and byte 1 the class (3). Bytes 4 to 15 hold the name in the
    // game's text encoding. Byte 40 is the byte the faults test alters to give the class another
    // money rate.
    f.Editor.LoadTrainer(st::kJoe);
    const auto bytes = Exported(f.Editor);
    EXPECT_EQ(bytes[0], 3);
    EXPECT_EQ(bytes[1], 3);
    EXPECT_EQ(bytes[2], 5);
    EXPECT_EQ(DecodeText(std::span(bytes).subspan(4, 12), false), u"Joe");
    EXPECT_EQ(bytes[40], 10);
    // The party pointer at bytes 36 to 39 is stored as a GBA bus address. For example, a party at
    // file offset 0x1234 is written as 0x08001234.
    EXPECT_EQ(GetU32(&bytes[36]),
              static_cast<uint32_t>(0x08000000 + f.Layout.PartyOffsets[st::kJoe]));
    // No party: pointer 0.
    f.Editor.LoadTrainer(st::kEmpty);
    // An empty party exports a pointer of 0, not the bare base 0x08000000.
    EXPECT_EQ(GetU32(&Exported(f.Editor)[36]), 0u);
}

TEST(TrainerData, ImportIntoAnotherTrainerAndSave) {
    EditorFixture f;
    TrainerEditor& e = f.Editor;
    e.LoadTrainer(st::kJoe);
    const auto file = Exported(e);
    const auto before = f.Bytes();
    // The file as it reads in a trainer whose party lies at `offset`.
    auto withParty = [&](int32_t offset) {
        auto bytes = file;
        PutU32(&bytes[36], offset ? static_cast<uint32_t>(0x08000000 + offset) : 0u);
        return bytes;
    };
    // kFullParty has six 16-byte members. Joe's two type-3 members therefore fit in the space the
    // trainer already owns, and no repoint is needed.
    e.LoadTrainer(st::kFullParty); // six members of type 3: room enough
    ASSERT_TRUE(Imported(e, file));
    EXPECT_EQ(f.Bytes(), before); // import never writes to the ROM
    EXPECT_EQ(e.View().PartySize.Text(), u"2");
    EXPECT_FALSE(e.View().AlertVisible);
    // The expected export is Joe's data with kFullParty's own party address. The import carries
    // the fields and members over, but never the other trainer's pointer.
    const auto own = withParty(f.Layout.PartyOffsets[st::kFullParty]);
    EXPECT_EQ(Exported(e), own);
    ASSERT_TRUE(e.Save());
    e.LoadTrainer(st::kFullParty);
    // It keeps its own party address: Joe's party is left alone.
    EXPECT_EQ(Exported(e), own);
    // Every byte the save changed must lie in kFullParty's 40-byte record or in the first 2·16
    // bytes of its party. The subtraction is on size_t, so an offset before either start wraps to
    // a huge value. That makes one `<` check cover both bounds.
    for (size_t at : tolvane::testing::ChangedOffsets(before, f.Bytes())) {
        const bool inRecord = at - static_cast<size_t>(f.RecordOffset(st::kFullParty)) < 40;
        const bool inParty =
            at - static_cast<size_t>(f.Layout.PartyOffsets[st::kFullParty]) < 2 * 16;
        EXPECT_TRUE(inRecord || inParty) << at;
    }

    // Into a trainer with a smaller party: the alert asks for a repoint first.
    e.LoadTrainer(st::kEmpty);
    // kEmpty owns no party space. The import is still shown, but the alert asks for a repoint, and
    // the export keeps pointer 0.
    ASSERT_TRUE(Imported(e, file));
    EXPECT_TRUE(e.View().AlertVisible);
    EXPECT_EQ(Exported(e), withParty(0));
}

TEST(TrainerData, EveryPartyTypeRoundTrips) {
    // Each of the four party types is exported from kFullParty and imported into kEmpty. The file
    // size changes with the type's member size, so every layout gets read back once.
    for (int type = 0; type < 4; ++type) {
        SCOPED_TRACE(type);
        EditorFixture f;
        TrainerEditor& e = f.Editor;
        e.LoadTrainer(st::kFullParty);
        e.SelectPartyType(type);
        const auto file = Exported(e);
        e.LoadTrainer(st::kEmpty);
        ASSERT_TRUE(Imported(e, file));
        EXPECT_EQ(e.View().PartyType, type);
        // Only the pointer differs from the source file: kEmpty keeps its own address, which is
        // none.
        auto withoutParty = file; // the trainer keeps its party address: none
        PutU32(&withoutParty[36], 0);
        EXPECT_EQ(Exported(e), withoutParty);
    }
}

// A Western file imported into a Japanese ROM keeps the target trainer's own name. The class
// index, party count, party type and member data come from the file.
TEST(TrainerData, ImportIntoAJapaneseRom) {
    EditorFixture western;
    western.Editor.LoadTrainer(st::kJoe);
    const auto file = Exported(western.Editor);
    EditorFixture f("BPRJ");
    f.Editor.LoadTrainer(st::kLongName);
    const std::u16string name = f.Editor.View().TrainerName;
    const std::u16string className = f.Editor.View().ClassText;
    ASSERT_TRUE(Imported(f.Editor, file));
    EXPECT_EQ(f.Editor.View().TrainerName, name);
    EXPECT_EQ(f.Editor.View().ClassIndex, 3);
    EXPECT_EQ(f.Editor.View().PartySize.Text(), u"2");
    EXPECT_EQ(f.Editor.CurrentRecord().PartyType(), 3);
    EXPECT_EQ(f.Editor.CurrentParty()[1].Full, western.Editor.CurrentParty()[1].Full);
    // The class box shows the class's own name, not the file's.
    EXPECT_EQ(f.Editor.View().ClassText, f.Editor.Lists().Classes[3]);
    EXPECT_NE(f.Editor.View().ClassText, className);
}

TEST(TrainerData, FilesThatAreNoTrainerFilesAreRefusedAndChangeNothing) {
    EditorFixture source;
    source.Editor.LoadTrainer(st::kJoe);
    const auto joe = Exported(source.Editor); // type 3, two members: 86 bytes
    // Returns Joe's file with `bytes` copied in at `at`, then resized when `size` is nonzero. For
    // example, patched(0, {}, 87) appends a single zero byte.
    auto patched = [&](size_t at, std::vector<uint8_t> bytes, size_t size = 0) {
        auto file = joe;
        std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
        if (size) file.resize(size);
        return file;
    };
    // 64 KiB of reproducible noise from a linear congruential step, keeping the top byte of each
    // state. The fixed seed makes the failure repeat identically on every run.
    std::vector<uint8_t> random(64 * 1024);
    uint32_t seed = 12345;
    for (auto& b : random)
        b = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
    struct Case {
        const char* Name;
        std::vector<uint8_t> Bytes;
        const char* Message;
    };
    // "A member too few": byte 0 set to 0 turns type 3 into type 0, whose two 8-byte members need
    // 54 + 16 = 70 bytes, not 86. The item case writes 0x0F, 0x27 to bytes 18–19, which reads
    // little-endian as 0x270F = 9999.
    const Case cases[] = {
        {"empty", {}, "it has 0 bytes, and a trainer file has at least 54"},
        {"ten bytes", std::vector<uint8_t>(10, 0x41), "it has 10 bytes"},
        {"the header alone", std::vector<uint8_t>(joe.begin(), joe.begin() + 54),
         "it has 54 bytes, but a trainer file of party type 3 with 2 members has 86"},
        {"one byte more", patched(0, {}, 87), "it has 87 bytes, but"},
        {"a member too few for its type", patched(0, {0}, 86),
         "it has 86 bytes, but a trainer file of party type 0 with 2 members has 70"},
        {"party type above 3", patched(0, {9}), "its party type is 9, not 0 to 3"},
        {"seven members", patched(32, {7}), "its party count is 7, not 0 to 6"},
        {"a class beyond the list", patched(1, {250}), "its class 250 is not in"},
        {"an item beyond the list", patched(18, {0x0F, 0x27}), "its item 2 is 9999"},
        {"a sprite beyond the list", patched(3, {200}), "its sprite 200 is not one of"},
        {"64 KiB of noise", random, "This is no valid trainer file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EditorFixture f;
        TrainerEditor& e = f.Editor;
        e.LoadTrainer(st::kSharedA);
        const auto before = f.Bytes();
        const auto shown = Exported(e);
        // The stand-alone check and the editor's import must refuse with the same text. This lets
        // a file be checked without touching any editor state.
        const Status checked = CheckTrainerData(e.Opened(), c.Bytes);
        const Status imported = Imported(e, c.Bytes);
        ASSERT_FALSE(checked.ok());
        ASSERT_FALSE(imported.ok());
        EXPECT_EQ(imported.error().Description, checked.error().Description);
        EXPECT_NE(checked.error().Description.find(c.Message), std::string::npos)
            << checked.error().Description;
        // Three things prove the refusal changed nothing: the shown export, the unsaved-edit flag
        // and every byte of the ROM must be as before.
        EXPECT_EQ(Exported(e), shown); // not one field changed
        EXPECT_FALSE(e.HasUnsavedEdits());
        EXPECT_EQ(f.Bytes(), before);
    }
}

TEST(TrainerData, DefaultNamesAndFiles) {
    // The name becomes the trainer name, an underscore and the index in three hex digits. Slashes,
    // backslashes and colons become underscores, and an empty name still yields "_000.tvd".
    EXPECT_EQ(DefaultExportName(u"JOE", 0x1A), "JOE_01A.tvd");
    EXPECT_EQ(DefaultExportName(u"../a/b\\c:d", 5), ".._a_b_c_d_005.tvd");
    EXPECT_EQ(DefaultExportName(u"", 0), "_000.tvd");
    const auto dir = std::filesystem::temp_directory_path() / "tolvane_tvd_test";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "t.tvd").string();
    ASSERT_TRUE(WriteTrainerDataFile(path, {1, 2, 3}));
    EXPECT_EQ(*ReadTrainerDataFile(path), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_FALSE(ReadTrainerDataFile((dir / "missing.tvd").string()).ok());
    // Writing into folders that do not exist fails; the parent folders are not created.
    EXPECT_FALSE(WriteTrainerDataFile((dir / "no" / "such" / "dir.tvd").string(), {1}).ok());
    std::filesystem::remove_all(dir);
}

// A source that replays fixed numbers, so the draws can be checked.
RandomSource Fixed(std::vector<float> values) {
    // The values and the position live behind shared pointers, so every copy of the returned
    // function advances one shared counter. The modulo wraps around, so Fixed({r}) returns r on
    // every draw.
    auto data = std::make_shared<std::vector<float>>(std::move(values));
    auto next = std::make_shared<size_t>(0);
    return [data, next]() { return (*data)[(*next)++ % data->size()]; };
}

// Randomize and Erase as the window runs them: on the trainer as edited,
// shown as the edit.
void Randomize(TrainerEditor& e, const RandomSource& random) {
    // Works on a copy of the edit. Only `ShowEdit` puts the result back, so the ROM and the saved
    // baseline are untouched.
    Trainer edited = e.Edited();
    RandomizeTrainer(edited, e.Opened(), random);
    e.ShowEdit(edited);
}

void Erase(TrainerEditor& e) {
    Trainer edited = e.Edited();
    EraseTrainer(edited, e.Opened());
    e.ShowEdit(edited);
}

TEST(Randomize, PickRandomRangeEnds) {
    // These cases pin both ends of the range as inclusive. Each fits min + floor(r·(max−min+1)):
    // for example 0.99999994·5 ≈ 4.9999997 gives 4, and 0.5·2 gives 1.
    const std::tuple<int, int, float, int> cases[] = {{0, 4, 0.0f, 0},
                                                      {0, 4, 0.99999994f, 4},
                                                      {0, 411, 0.99999994f, 411},
                                                      {5, 5, 0.5f, 5},
                                                      {0, 1, 0.5f, 1}};
    for (auto [min, max, r, expected] : cases)
        EXPECT_EQ(PickRandom(min, max, Fixed({r})), expected);
}

TEST(Randomize, FillsAllSlotsWithSharedLevelAndAi) {
    for (int trainer : {st::kSharedA, st::kFullParty, st::kBadPartyPointer}) {
        SCOPED_TRACE(trainer);
        EditorFixture f;
        TrainerEditor& e = f.Editor;
        e.LoadTrainer(trainer);
        const Party before = e.CurrentParty();
        const bool dualBefore = e.View().DualChecked;
        // The source is seeded from the clock, so only properties that hold for every draw are
        // checked.
        Randomize(e, ClockSeededRandom());
        const int type = e.View().PartyType;
        const PartySlot& first = e.CurrentParty()[0];
        for (size_t s = 0; s < 6; ++s) {
            const PartySlot& slot = e.CurrentParty()[s];
            // In a type-0 party every slot takes the first slot's level and an AI value that is a
            // multiple of 10. The slot's other fields stay as before. Other types share the level,
            // which stays at most 100, and each held item stays within the profile's maximum.
            if (type == 0) {
                EXPECT_EQ(slot.Plain.Level, first.Plain.Level);
                EXPECT_EQ(slot.Plain.AiValue % 10, 0);
                EXPECT_EQ(slot.Plain.Fourth, before[s].Plain.Fourth); // type 0 keeps the rest
                EXPECT_EQ(slot.Attack, before[s].Attack);
            } else {
                EXPECT_EQ(slot.Full.Level, first.Full.Level);
                EXPECT_LE(slot.Full.Level, 100);
                EXPECT_LE(slot.Full.HeldItem, e.Rom().Profile.MaxItem);
            }
        }
        if (e.PartySizeNumber() <= 1) {
            EXPECT_EQ(e.View().DualChecked, dualBefore);
        }
    }
    // Fixed draws: two items, the item 3, music, sprite, class, gender, level, AI...
    EditorFixture f;
    f.Editor.LoadTrainer(st::kSharedA);
    // The draws are consumed in a fixed order and wrap after nine. Changing the order in which
    // Randomize draws shifts every expected value below.
    Randomize(f.Editor, Fixed({0.5f, 0.01f, 0.1f, 0.0f, 0.03f, 0.0f, 0.5f, 0.4f, 0.2f}));
    EXPECT_EQ(f.Editor.View().Items[0], 3);
    EXPECT_EQ(f.Editor.View().Items[1], 3);
    EXPECT_EQ(f.Editor.View().Items[2], 0);
    EXPECT_EQ(f.Editor.View().Music.Text(), u"12");
    EXPECT_EQ(f.Editor.View().Sprite.Text(), u"0");
    EXPECT_EQ(f.Editor.View().ClassIndex, 3);
    EXPECT_TRUE(f.Editor.View().Female); // g = 0
    EXPECT_EQ(f.Editor.CurrentParty()[0].Plain.Level, 50);
    EXPECT_EQ(f.Editor.CurrentParty()[0].Plain.AiValue, 100);
}

TEST(Erase, ClearsAllSlotsAndTheFields) {
    EditorFixture f;
    TrainerEditor& e = f.Editor;
    e.LoadTrainer(st::kFullParty);
    Erase(e);
    for (const PartySlot& slot : e.CurrentParty())
        EXPECT_EQ(slot, PartySlot{});
    EXPECT_EQ(e.View().TrainerName, u"");
    EXPECT_EQ(e.View().ClassIndex, 0);
    EXPECT_EQ(e.CurrentRecord().Item(0), 0);
    EXPECT_EQ(e.CurrentRecord().Sprite(), 0);
    EXPECT_EQ(e.CurrentRecord().Unknown(), 0u);
    // Erase keeps the party size, type and offset, so the trainer keeps the space it owns.
    EXPECT_EQ(e.View().PartySize.Text(), u"6"); // size, type and offset stay
    // The name is erased in the record too: a save writes what the box shows.
    EXPECT_EQ(DecodeText(e.CurrentRecord().Name(), false), u"");
    // The record's name is emptied too, starting with the 0xFF byte, so that a later save writes
    // the empty name the box shows.
    EXPECT_EQ(e.CurrentRecord().Name()[0], 0xFF);
}

} // namespace
