// tolvane-cli on hostile ROMs and failing reads: pointers past the end of
// the file refused with nothing written, and read errors that reach the user
// without showing anything of the trainer read before.
#include "CliFixture.h"
#include "EditorFixture.h"

#include "cli/TrainerJson.h"
#include "form/TrainerEditor.h"
#include "rom/LoadedRom.h"
#include "rom/Pointers.h"
#include "samples/SampleRom.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace tolvane;
using Json = nlohmann::ordered_json;
namespace st = tolvane::samples::trainers;
using tolvane::testing::AttachEditor;
using tolvane::testing::CliTest;
using tolvane::testing::Outcome;
using tolvane::testing::ReadBytes;

namespace {

// Overwrites four bytes at the offset with the value as PutU32 lays it out. Opening for both
// reading and writing keeps the rest of the file, where an output-only stream would truncate it.
void PatchU32(const std::string& path, int64_t at, uint32_t value) {
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    uint8_t bytes[4];
    PutU32(bytes, value);
    file.seekp(at);
    file.write(reinterpret_cast<const char*>(bytes), 4);
}

TEST_F(CliTest, PointersPastTheEndOfTheFileAreRefusedAndWriteNothing) {
    struct Case {
        const char* Name;
        bool Table;     // the pointer is the profile's (else Joe's party pointer)
        int32_t Where;  // the profile's pointer location, when Table
        uint32_t Value; // the pointer
        const char* Field;
        const char* Message;
    };
    // The sample is built only to learn where its pointers lie, and its bytes are thrown away.
    samples::SampleLayout layout;
    (void)samples::BuildSampleRom({}, &layout);
    // Each pointer leads past the file's 0x400000 bytes. The offset is the pointer less
    // 0x08000000, so 0x09FFFFF0 gives 0x1FFFFF0, and trainer 1's record lies 40 bytes further on,
    // at 0x2000018.
    const Case cases[] = {
        {"money table", true, layout.Profile.MoneyPointer, 0x7FFFFFF0, "/moneyRate",
         "the money table pointer 0x7FFFFFF0 (offset 0x77FFFFF0) puts 4"},
        {"trainer table", true, layout.Profile.TrainerPointer, 0x09FFFFF0, "/music",
         "the trainer table pointer 0x09FFFFF0 (offset 0x1FFFFF0) puts 40 bytes at offset "
         "0x2000018, past the end of the file (0x400000)"},
        {"party", false, 0, 0x09FFFFF0, "/party/0/level",
         "the party pointer 0x09FFFFF0 (offset 0x1FFFFF0) puts 32 bytes at offset 0x1FFFFF0, "
         "past the end of the file (0x400000)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string rom = Sample();
        const std::string joe = Path("joe.tvd").string();
        ASSERT_EQ(Cli({"export", rom, "1", joe}).Code, 0);
        // Either the profile's pointer or Joe's party pointer, at byte 36 of his record, is
        // replaced.
        PatchU32(rom, c.Table ? c.Where : RecordOffset(st::kJoe) + 36, c.Value);
        Json dump = DumpJson(rom);
        // The field is raised by one, so the save has something to write in the table or party
        // that the pointer leads to.
        Json& field = dump[st::kJoe][Json::json_pointer(c.Field)];
        field = field.get<int>() + 1;
        const auto before = ReadBytes(rom);
        // A plain run, a dry run and a repoint run are all refused with code 2 and print nothing
        // on standard output.
        std::vector<std::vector<std::string>> runs = {{}, {"--dry-run"}, {"--repoint"}};
        for (const auto& options : runs) {
            const Outcome run = Apply(rom, dump, options);
            EXPECT_EQ(run.Code, 2) << run.Out;
            EXPECT_NE(run.Err.find("Cannot save trainer 001: " + std::string(c.Message)),
                      std::string::npos)
                << run.Err;
            EXPECT_TRUE(run.Out.empty()) << run.Out;
            EXPECT_EQ(ReadBytes(rom), before);
        }
        if (!c.Table) {
            // A file imported into that trainer goes where its party pointer leads.
            const Outcome run = Cli({"import", rom, "1", joe});
            EXPECT_EQ(run.Code, 2);
            EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
            EXPECT_EQ(ReadBytes(rom), before);
        }
    }
}
// A ROM whose reads fail from a chosen offset on, as a failing disk does.
class FailingRomFile final : public RomFile {
  public:
    // Reads go to an in-memory copy of the bytes until Failing is set.
    FailingRomFile(std::vector<uint8_t> bytes, int64_t failAt)
        : m_file(std::move(bytes)), m_failAt(failAt) {}
    int64_t Length() const override { return m_file.Length(); }
    bool Failing = false;

  protected:
    Result<size_t> ReadAt(int64_t offset, std::span<uint8_t> out) override {
        // A read fails when Failing is set and its range overlaps the 4096 bytes from m_failAt.
        // With m_failAt at 1000, 16 bytes at 990 end at 1006 and fail, while 16 bytes at 5096
        // succeed.
        if (Failing && offset + std::ssize(out) > m_failAt && offset < m_failAt + 4096)
            return MakeError(Errc::ReadFailed, "Cannot read rom.gba: Input/output error.");
        size_t got = 0;
        if (auto s = m_file.Read(offset, out, &got); !s) return s.error();
        return got;
    }
    // Every write fails.
    Status WriteAt(int64_t, std::span<const uint8_t>) override {
        return MakeError(Errc::WriteFailed, "read only");
    }

  private:
    MemoryRomFile m_file;
    int64_t m_failAt;
};

TEST_F(CliTest, ReadErrorsReachTheUserAndShowNothingOfTheTrainerBefore) {
    samples::SampleLayout layout;
    const auto bytes = *samples::BuildSampleRom({}, &layout);
    struct Case {
        const char* Name;
        int64_t FailAt;
    };
    // Each trainer's record is 40 bytes, so trainer 7's record starts 7 * 40 bytes into the table.
    const Case cases[] = {
        {"the record", layout.TrainerOffset + st::kFullParty * 40},
        {"the party", layout.PartyOffsets[st::kFullParty]},
        {"the money table", layout.MoneyTableOffset},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto file = std::make_shared<FailingRomFile>(bytes, c.FailAt);
        TrainerEditor editor;
        ASSERT_TRUE(AttachEditor(editor, file));
        StoredTrainer read;
        // Joe is read first, while reads still work, so read holds Joe's data when the read of
        // trainer 7 into it fails.
        ASSERT_TRUE(cli::ReadTrainerJson(*file, editor.Opened(), st::kJoe, read).ok());
        file->Failing = true;
        const auto shown = cli::ReadTrainerJson(*file, editor.Opened(), st::kFullParty, read);
        ASSERT_FALSE(shown.ok());
        EXPECT_EQ(shown.error().Description,
                  "Trainer 007 cannot be read. Cannot read rom.gba: Input/output error.");
        // Dumping every trainer meets the same failing bytes and stops with ReadFailed.
        const auto dumped = cli::DumpText(*file, editor.Opened());
        ASSERT_FALSE(dumped.ok());
        EXPECT_EQ(dumped.error().Code, Errc::ReadFailed);
        // Nothing of Joe stays on show, and the empty trainer is never saved.
        editor.LoadTrainer(st::kFullParty);
        EXPECT_FALSE(editor.LastLoadError().ok());
        EXPECT_NE(editor.View().TrainerName, u"Joe");
        for (const PartySlot& slot : editor.CurrentParty())
            EXPECT_NE(slot.Full.Level, 6);
        EXPECT_FALSE(editor.HasUnsavedEdits());
        // Save reports the read error instead of writing.
        const Status saved = editor.Save();
        ASSERT_FALSE(saved.ok());
        EXPECT_EQ(saved.error().Code, Errc::ReadFailed);
    }
    // A sprite whose table cannot be read is no sprite with a bad pointer.
    auto file = std::make_shared<FailingRomFile>(bytes, layout.SpriteTableOffset);
    SpriteImage image;
    // The same sprite that draws while reads work gives ReadFailed once the table's bytes fail.
    EXPECT_EQ(
        DrawTrainerSprite(*file, layout.SpriteTableOffset, layout.Profile.MaxSprite, 1, image),
        SpriteDrawResult::Drawn);
    file->Failing = true;
    EXPECT_EQ(
        DrawTrainerSprite(*file, layout.SpriteTableOffset, layout.Profile.MaxSprite, 1, image),
        SpriteDrawResult::ReadFailed);
}

} // namespace
