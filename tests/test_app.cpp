// Identification, pointer conversions and the open pass over sample ROMs.
#include "rom/LoadedRom.h"
#include "rom/Pointers.h"
#include "samples/SampleRom.h"
#include "text/Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace tolvane;

namespace {

// PointerToOffset subtracts the 0x08000000 ROM base from the pointer read as a signed 32-bit
// value, except that pointer 0 stays 0. For example, 0x00001234 gives 0x1234 - 0x08000000 =
// -0x07FFEDCC, and 0xFFFFFFFF (that is, -1) gives -0x08000001. Any pointer from 0x80000000 to
// 0x87FFFFFF lands below INT32_MIN once the base is taken off, so it must fail with
// Errc::Overflow. 0x88000000 (-0x78000000) lands exactly on -0x80000000 and still fits.
TEST(Pointers, PointerToOffset) {
    struct Case {
        uint32_t Pointer;
        // An expected Offset of INT64_MIN marks a case that must fail rather than return a value.
        int64_t Offset; // INT64_MIN: overflow
    };
    const Case cases[] = {
        {0, 0},
        {0x08000000, 0},
        {0x08ABCDEF, 0xABCDEF},
        {0x09000010, 0x01000010},
        {0x00001234, -0x07FFEDCC},
        {0xFFFFFFFF, -0x08000001},
        {0x88000000, -0x80000000ll},
        {0x80000000, INT64_MIN},
        {0x87FFFFFF, INT64_MIN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Pointer);
        // The pointer goes in as int32_t, the way it is read from the ROM, so the high values
        // above are negative.
        auto r = PointerToOffset(static_cast<int32_t>(c.Pointer));
        if (c.Offset == INT64_MIN) {
            ASSERT_FALSE(r.ok());
            EXPECT_EQ(r.error().Code, Errc::Overflow);
        } else {
            ASSERT_TRUE(r.ok());
            EXPECT_EQ(*r, c.Offset);
        }
    }
}

// The test expects IsRomPointer to accept 0 and 0x08000000..0x09FFFFFF and to refuse everything
// else, kEndMarker included.
TEST(Pointers, IsRomPointerAndOffsetToPointer) {
    const std::pair<uint32_t, bool> rom[] = {
        {0, true},           {0x07FFFFFF, false}, {0x08000000, true},  {0x09FFFFFF, true},
        {0x0A000000, false}, {0x7FFFFFFF, false}, {0x80000000, false}, {kEndMarker, false}};
    for (auto [p, expected] : rom)
        EXPECT_EQ(IsRomPointer(static_cast<int32_t>(p)), expected) << std::hex << p;

    // The test expects OffsetToPointer to add the base only for offsets 1..0x01FFFFFF. Zero,
    // negative offsets and 0x0A000000 or more give 0. Values from 0x02000000 to 0x09FFFFFF come
    // back unchanged.
    const std::pair<int32_t, uint32_t> toPointer[] = {{0, 0},
                                                      {-5, 0},
                                                      {1, 0x08000001},
                                                      {0x01FFFFFF, 0x09FFFFFF},
                                                      {0x02000000, 0x02000000},
                                                      {0x08ABCDEF, 0x08ABCDEF},
                                                      {0x09FFFFFF, 0x09FFFFFF},
                                                      {0x0A000000, 0}};
    // hex output makes a failing pair readable against the table above.
    for (auto [o, expected] : toPointer)
        EXPECT_EQ(static_cast<uint32_t>(OffsetToPointer(o)), expected) << std::hex << o;

    // There and back for every offset a pointer can reach.
    for (int32_t o = 1; o <= 0x01FFFFFF; o += 0x1FFF)
        ASSERT_EQ(*PointerToOffset(OffsetToPointer(o)), o);
    // A step of 0x1FFF never lands on 0x01FFFFFF: the last value reached is 4094 below it. So the
    // top of the range is checked on its own.
    EXPECT_EQ(*PointerToOffset(OffsetToPointer(0x01FFFFFF)), 0x01FFFFFF);
}

// One expected game-table row: the four-letter header code, the version byte, the Japanese flag
// and the seven pointer locations the profile must report.
struct ProfileCase {
    const char* Code;
    int Version;
    bool Japanese;
    int32_t Trainer, Classes, Sprites, Money, Items, Species, Moves;
};

// Every row of the game table, and the headers it refuses (Trainer == 0).
const ProfileCase kProfiles[] = {
    {"AXVJ", 7, true, 0xB8E4, 0xF22E8, 0x2EEF4, 0x21408, 0xA5398, 0xCD74, 0x2B580},
    {"AXPJ", 0, true, 0xB8E4, 0xF22E8, 0x2EEF4, 0x21408, 0xA5398, 0xCD74, 0x2B580},
    {"AXVE", 0, false, 0xD890, 0xF7088, 0x31ADC, 0x24120, 0xA98F0, 0xFA58, 0x2E18C},
    {"AXPE", 1, false, 0xD890, 0xF70A8, 0x31ADC, 0x24120, 0xA9910, 0xFA58, 0x2E18C},
    {"AXVE", 2, false, 0xD890, 0xF70A8, 0x31ADC, 0x24120, 0xA9910, 0xFA58, 0x2E18C},
    {"AXVE", 3, false, 0, 0, 0, 0, 0, 0, 0},
    {"AXVI", 9, false, 0xDA5C, 0x40FEC, 0x31CA8, 0x242EC, 0xA9A38, 0x144, 0x148},
    {"AXPS", 0, false, 0xDA5C, 0x40FE8, 0x31CA8, 0x242EC, 0xA9B3C, 0x144, 0x148},
    {"AXVF", 1, false, 0xDA64, 0x40FF0, 0x31CB0, 0x242F4, 0xA9B2C, 0x144, 0x148},
    {"AXPD", 0, false, 0xDA64, 0x40FF0, 0x31CB0, 0x242F4, 0xA9A40, 0x144, 0x148},
    {"BPRJ", 0, true, 0xF5C0, 0xD90AC, 0x33EB0, 0x251B8, 0x1C8, 0x144, 0x148},
    {"BPRJ", 1, true, 0xF52C, 0xD90F0, 0x33E1C, 0x25124, 0x1C8, 0x144, 0x148},
    {"BPRJ", 2, false, 0, 0, 0, 0, 0, 0, 0},
    {"BPGJ", 5, true, 0xF5C0, 0xD9080, 0x33EB0, 0x251B8, 0x1C8, 0x144, 0x148},
    {"BPRE", 0, false, 0xFC00, 0xD80A0, 0x3473C, 0x259CC, 0x1C8, 0x144, 0x148},
    {"BPGE", 0, false, 0xFC00, 0xD8074, 0x3473C, 0x259CC, 0x1C8, 0x144, 0x148},
    {"BPRE", 1, false, 0xFC14, 0xD80B4, 0x34750, 0x259E0, 0x1C8, 0x144, 0x148},
    {"BPGE", 1, false, 0xFC14, 0xD8088, 0x34750, 0x259E0, 0x1C8, 0x144, 0x148},
    {"BPRE", 2, false, 0, 0, 0, 0, 0, 0, 0},
    {"BPRI", 3, false, 0xFB84, 0xD7B0C, 0x34628, 0x25950, 0x1C8, 0x144, 0x148},
    {"BPGI", 0, false, 0xFB84, 0xD7AE0, 0x34628, 0x25950, 0x1C8, 0x144, 0x148},
    {"BPRS", 0, false, 0xFB70, 0xD7BF4, 0x34628, 0x2593C, 0x1C8, 0x144, 0x148},
    {"BPGS", 0, false, 0xFB70, 0xD7BC8, 0x34628, 0x2593C, 0x1C8, 0x144, 0x148},
    {"BPRF", 0, false, 0xFB70, 0xD7BCC, 0x34614, 0x2593C, 0x1C8, 0x144, 0x148},
    {"BPGF", 0, false, 0xFB70, 0xD7BA0, 0x34614, 0x2593C, 0x1C8, 0x144, 0x148},
    {"BPRD", 0, false, 0xFB84, 0xD7B0C, 0x3463C, 0x25950, 0x1C8, 0x144, 0x148},
    {"BPGD", 0, false, 0xFB84, 0xD7AE0, 0x3463C, 0x25950, 0x1C8, 0x144, 0x148},
    {"BPEJ", 4, true, 0x356D0, 0x17E6C, 0x5DB94, 0x4E2C4, 0x1C8, 0x144, 0x148},
    {"BPEE", 0, false, 0x3587C, 0x183B4, 0x5DF78, 0x4E6A8, 0x1C8, 0x144, 0x148},
    {"BPES", 2, false, 0x3587C, 0x183B4, 0x5DF78, 0x4E6A8, 0x1C8, 0x144, 0x148},
    {"BPEF", 0, false, 0x3587C, 0x183B4, 0x5DF78, 0x4E6A8, 0x1C8, 0x144, 0x148},
    {"BPEI", 0, false, 0x35880, 0x183B4, 0x5DF7C, 0x4E6AC, 0x1C8, 0x144, 0x148},
    {"BPED", 1, false, 0x35880, 0x183B4, 0x5DF7C, 0x4E6AC, 0x1C8, 0x144, 0x148},
    {"BPEP", 0, false, 0, 0, 0, 0, 0, 0, 0},
    {"bpre", 0, false, 0, 0, 0, 0, 0, 0, 0},
    {"AXXE", 0, false, 0, 0, 0, 0, 0, 0, 0},
};

// The code is split into the three-letter game part and the region letter, as SelectGameProfile
// takes them. For example, "BPRE" with version 1 must give TrainerPointer 0xFC14.
TEST(GameProfile, EveryRowOfTheTable) {
    for (const auto& c : kProfiles) {
        SCOPED_TRACE(std::string(c.Code) + " v" + std::to_string(c.Version));
        const std::string_view code = c.Code;
        auto p = SelectGameProfile(code.substr(0, 3), code[3], static_cast<uint8_t>(c.Version));
        // A refused row (Trainer == 0) only checks that no profile comes back.
        if (c.Trainer == 0) {
            EXPECT_FALSE(p.has_value());
            continue;
        }
        ASSERT_TRUE(p.has_value());
        EXPECT_EQ(p->IsJapanese, c.Japanese);
        EXPECT_EQ(p->TrainerPointer, c.Trainer);
        EXPECT_EQ(p->ClassNamesPointer, c.Classes);
        EXPECT_EQ(p->SpritePointer, c.Sprites);
        EXPECT_EQ(p->MoneyPointer, c.Money);
        EXPECT_EQ(p->ItemsPointer, c.Items);
        EXPECT_EQ(p->SpeciesNamesPointer, c.Species);
        EXPECT_EQ(p->MoveNamesPointer, c.Moves);
        // All accepted rows share the same species and move maxima, whatever the family.
        EXPECT_EQ(p->MaxSpecies, 411);
        EXPECT_EQ(p->MaxMove, 354);
        // Outside Japan, FireRed/LeafGreen keep the money table a fixed distance from the
        // trainers'.
        if (code[0] == 'B' && code[1] == 'P' && code[2] != 'E' && !c.Japanese) {
            EXPECT_EQ(p->MoneyPointer, p->TrainerPointer + 0x15DCC);
        }
    }
}

// The maxima are the highest valid index, not a count. The OpenPass tests below expect 694
// trainers for the 693 here.
TEST(GameProfile, FamilyCountsAndTwinGames) {
    struct Family {
        const char* Code;
        int MaxTrainer, MaxClass, MaxSprite, MaxMoney, MaxItem;
    };
    for (const auto& f :
         {Family{"AXVE", 693, 57, 82, 54, 347}, Family{"BPRE", 742, 106, 147, 104, 373},
          Family{"BPEE", 854, 65, 92, 55, 375}}) {
        SCOPED_TRACE(f.Code);
        auto p = SelectGameProfile(std::string_view(f.Code).substr(0, 3), f.Code[3], 0);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->MaxTrainer, f.MaxTrainer);
        EXPECT_EQ(p->MaxClass, f.MaxClass);
        EXPECT_EQ(p->MaxSprite, f.MaxSprite);
        EXPECT_EQ(p->MaxMoney, f.MaxMoney);
        EXPECT_EQ(p->MaxItem, f.MaxItem);
    }
    // English Ruby and Sapphire version 2 resolve to the same profile.
    EXPECT_EQ(SelectGameProfile("AXP", 'E', 2), SelectGameProfile("AXV", 'E', 2));
    // Italian and German Emerald share a profile, while English Emerald differs from them.
    EXPECT_EQ(SelectGameProfile("BPE", 'I', 0), SelectGameProfile("BPE", 'D', 0));
    EXPECT_NE(SelectGameProfile("BPE", 'I', 0), SelectGameProfile("BPE", 'E', 0));
    // FireRed's class-name table sits 0x2C past LeafGreen's: 0xD80A0 - 0xD8074 = 0x2C in the rows
    // above.
    EXPECT_EQ(SelectGameProfile("BPR", 'E', 0)->ClassNamesPointer,
              SelectGameProfile("BPG", 'E', 0)->ClassNamesPointer + 0x2C);
}

// A 0xC0-byte image is enough for the header: the game code at 0xAC and the version byte at 0xBC.
// The version byte 1 is shown as "1.1".
TEST(GameProfile, HeaderAndShortFiles) {
    std::vector<uint8_t> bytes(0xC0, 0);
    std::copy_n("BPRE", 4, bytes.begin() + 0xAC);
    bytes[0xBC] = 1;
    MemoryRomFile file(bytes);
    const RomHeader h = ReadRomHeader(file);
    EXPECT_EQ(h.Code(), "BPRE");
    EXPECT_EQ(h.VersionText(), "1.1");
    ASSERT_TRUE(SelectGameProfile(h));
    // This matches the BPRE version 1 row of kProfiles.
    EXPECT_EQ(SelectGameProfile(h)->TrainerPointer, 0xFC14);

    // 0xAF bytes cannot hold the region letter: refused however the bytes read.
    for (size_t size : {size_t{0}, size_t{0x10}, size_t{0xAF}}) {
        MemoryRomFile shortFile(
            std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(size)));
        auto r = LoadRom(shortFile);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(LoadFailureMessage(r.error()), "Loaded ROM is not supported.");
    }
    // Region letters map to a language and a flag, and 'P' has no entry, which agrees with the
    // BPEP row being refused.
    EXPECT_STREQ(LanguageOfRegion('D')->Language, "German");
    EXPECT_EQ(LanguageOfRegion('J')->Flag, 1);
    EXPECT_FALSE(LanguageOfRegion('P'));
}

// Builds a sample and opens it from a read-only memory file. On any failure the EXPECTs record it
// and an empty OpenedRom comes back, so the calling test goes on and reports its own mismatches
// instead of crashing.
OpenedRom LoadSample(const samples::SampleOptions& options,
                     samples::SampleLayout* layout = nullptr) {
    auto rom = samples::BuildSampleRom(options, layout);
    EXPECT_TRUE(rom.ok());
    MemoryRomFile file(std::move(*rom), false);
    auto opened = LoadRom(file);
    EXPECT_TRUE(opened.ok()) << (opened.ok() ? "" : opened.error().Description);
    return opened.ok() ? std::move(*opened) : OpenedRom{};
}

// Moves, species, classes and trainers each hold the profile maximum plus one (354+1, 411+1,
// 106+1, 742+1 for BPRE). Items hold two more than MaxItem: 373 gives 375.
TEST(OpenPass, ListSizesPerFamily) {
    struct Case {
        const char* Code;
        size_t Moves, Species, Items, Classes, Trainers;
    };
    for (const auto& c :
         {Case{"AXVE", 355, 412, 349, 58, 694}, Case{"BPRE", 355, 412, 375, 107, 743},
          Case{"BPEE", 355, 412, 377, 66, 855}, Case{"BPGJ", 355, 412, 375, 107, 743}}) {
        SCOPED_TRACE(c.Code);
        samples::SampleOptions options;
        options.Code = c.Code;
        samples::SampleLayout layout;
        const OpenedRom opened = LoadSample(options, &layout);
        EXPECT_EQ(opened.Lists.Moves.size(), c.Moves);
        EXPECT_EQ(opened.Lists.Species.size(), c.Species);
        EXPECT_EQ(opened.Lists.Items.size(), c.Items);
        EXPECT_EQ(opened.Lists.Classes.size(), c.Classes);
        EXPECT_EQ(opened.Lists.Trainers.size(), c.Trainers);
        // Entry 0 of the item list is the dashed placeholder, not a name read from the ROM.
        EXPECT_EQ(opened.Lists.Items[0], u"--------");
        EXPECT_EQ(opened.Rom.TrainerOffset, layout.TrainerOffset);
        EXPECT_EQ(opened.Rom.ClassNamesOffset, layout.ClassNamesOffset);
        EXPECT_EQ(opened.Rom.SpriteTableOffset, layout.SpriteTableOffset);
        EXPECT_EQ(opened.Rom.MoneyTableOffset, layout.MoneyTableOffset);
        // The money table holds MaxMoney+1 entries, which matches the sample's layout.
        EXPECT_EQ(opened.Rom.MoneyTable.size(), layout.Profile.MaxMoney + 1u);
    }
}

// LoadSample({}) uses the default sample options, so this checks the BPRE sample.
TEST(OpenPass, DecodedNamesAndListLines) {
    const OpenedRom opened = LoadSample({});
    const auto& names = opened.Lists.Trainers;
    EXPECT_EQ(names[samples::trainers::kJoe], u"Joe");
    EXPECT_EQ(names[samples::trainers::kLongName], u"Vantorelimo");
    EXPECT_EQ(names[samples::trainers::kEmpty], u"");
    EXPECT_EQ(ToUtf8(names[20]), samples::SampleTrainerName(20));
    EXPECT_EQ(ToUtf8(opened.Lists.Classes[7]), samples::SampleClassName(7));
    EXPECT_EQ(opened.Lists.Items[1].empty(), false);
    // A list line is the index as three uppercase hex digits, a tab, then the name: 26 becomes
    // "01A".
    EXPECT_EQ(TrainerListLine(26, u"X"), u"01A\tX");
    EXPECT_EQ(TrainerListLine(255, names[255]).substr(0, 4), u"0FF\t");
    // The money table as stored: class 3 twice, then the catch-all last entry.
    const auto& money = opened.Rom.MoneyTable;
    EXPECT_EQ(money[3], (MoneyEntry{3, 10, {3, 0}}));
    EXPECT_EQ(money[4], (MoneyEntry{3, 20, {4, 0}}));
    EXPECT_EQ(money.back().Class, 0xFF);
}

// TableRecords of -1 leaves the sample's table at the profile's size, which gives 743 entries. The
// scan may lengthen the list past the table but not shorten it. MaxTrainer is rewritten to the
// count found minus one.
TEST(OpenPass, ScanPastTheTable) {
    struct Case {
        const char* Name;
        int32_t TableRecords;
        bool EndRecord;
        bool Cut;
        size_t Expected;
    };
    const Case cases[] = {
        {"end record after the profile's table", -1, true, false, 743},
        {"a record that is no trainer after the table", -1, false, false, 743},
        {"a moved table of 0x300 records and its end record", 0x300, true, false, 768},
        {"a file that ends right after the table", -1, false, true, 743},
        {"a larger table that ends the file", 900, false, true, 900},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        samples::SampleOptions options;
        options.TrainerCount = c.TableRecords;
        options.EndRecord = c.EndRecord;
        options.CutAfterTrainerTable = c.Cut;
        const OpenedRom opened = LoadSample(options);
        EXPECT_EQ(opened.Lists.Trainers.size(), c.Expected);
        EXPECT_EQ(opened.Rom.Profile.MaxTrainer + 1, static_cast<int>(c.Expected));
    }
}

// Records past the table written by hand: which ones the scan still lists.
TEST(OpenPass, ScanRulesRecordByRecord) {
    // Rewrites the pointer field at byte 36 of the 40-byte records that follow the table, to show
    // which values keep the scan going.
    samples::SampleLayout layout;
    samples::SampleOptions options;
    auto built = samples::BuildSampleRom(options, &layout);
    ASSERT_TRUE(built.ok());
    std::vector<uint8_t> bytes = std::move(*built);
    // after is the first byte past the sample's table, where record 0 of the hand-written run
    // starts.
    const size_t after = static_cast<size_t>(layout.TrainerOffset + layout.TrainerCount * 40);
    auto setPointer = [&](int record, uint32_t value) {
        PutU32(&bytes[after + 40 * record + 36], value);
    };
    setPointer(0, 0);          // pointer 0 passes
    setPointer(1, 0x08001234); // a ROM pointer passes
    setPointer(2, 0x0A000000); // not a ROM pointer: the scan ends here
    MemoryRomFile file(bytes, false);
    auto opened = LoadRom(file);
    ASSERT_TRUE(opened.ok());
    // The table's 743 records plus records 0 and 1 give 745. Record 2 ends the scan.
    EXPECT_EQ(opened->Lists.Trainers.size(), 745u);

    // Every record a trainer: the scan stops at 4096 entries, the last one FFF.
    std::vector<uint8_t> many(bytes.begin(), bytes.begin() + static_cast<long>(after));
    // The file is cut right after the table and 4000 zeroed records are added. Their zero pointers
    // all pass, so 743+4000 would be listed without the 4096 cap.
    many.resize(after + 4000 * 40, 0);
    MemoryRomFile manyFile(many, false);
    auto full = LoadRom(manyFile);
    ASSERT_TRUE(full.ok());
    EXPECT_EQ(full->Lists.Trainers.size(), 4096u);
    EXPECT_EQ(full->Rom.Profile.MaxTrainer, 4095);
}

// Japanese records are 32 bytes rather than the 40 used elsewhere in these tests, yet the list
// length is the same 743.
TEST(OpenPass, JapaneseRecords) {
    samples::SampleOptions options;
    options.Code = "BPRJ";
    const OpenedRom opened = LoadSample(options);
    EXPECT_TRUE(opened.Rom.IsJapanese());
    EXPECT_EQ(opened.Rom.TrainerSize(), 32);
    EXPECT_EQ(opened.Lists.Trainers.size(), 743u);
    // Japanese names decode to syllables, never to "\h" escapes.
    for (size_t i = 1; i < 20; ++i)
        EXPECT_EQ(opened.Lists.Trainers[i].find(u'\\'), std::u16string::npos);
}

TEST(OpenPass, FailuresAndTheirMessages) {
    samples::SampleOptions corrupt;
    // The flag is set in the options, and the loaded result must be refused with the corrupted-ROM
    // message.
    corrupt.CorruptTrainerPointer = true; // 0x00001000 resolves before the file
    auto rom = samples::BuildSampleRom(corrupt);
    ASSERT_TRUE(rom.ok());
    MemoryRomFile file(*rom, false);
    auto r = LoadRom(file);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(LoadFailureMessage(r.error()), "ROM seems corrupted. Cannot load it properly.");

    // A pointer in 0x80000000..0x87FFFFFF overflows: a coded error, not a crash.
    std::vector<uint8_t> bytes = *samples::BuildSampleRom({});
    // 0x144 is the location of the species-name pointer in this profile. 0x80000010 falls in the
    // overflow range tested in PointerToOffset.
    PutU32(&bytes[0x144], 0x80000010u);
    MemoryRomFile overflowFile(bytes, false);
    auto o = LoadRom(overflowFile);
    ASSERT_FALSE(o.ok());
    EXPECT_EQ(o.error().Code, Errc::Overflow);
    // rfind(prefix, 0) == 0 checks only that the message starts with this line, whatever detail
    // follows.
    EXPECT_EQ(LoadFailureMessage(o.error()).rfind("Error 5 while loading the ROM.\r\n", 0), 0u);

    // Tables pointing past the end of the file read as zeros: names are spaces.
    PutU32(&bytes[0x144], 0x09FFFF00u);
    MemoryRomFile pastEnd(bytes, false);
    auto p = LoadRom(pastEnd);
    ASSERT_TRUE(p.ok());
    // The test expects the first species name in that case to be 11 spaces.
    EXPECT_EQ(p->Lists.Species[0], std::u16string(11, u' '));

    // A file that is not there.
    auto missing = LoadRom(std::string("/nonexistent/rom.gba"));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().Code, Errc::OpenFailed);
}

TEST(OpenPass, ReloadTrainerListFollowsTheTablePointer) {
    samples::SampleLayout layout;
    std::vector<uint8_t> bytes = *samples::BuildSampleRom({}, &layout);
    // The memory file is writable here, so the relocated table and its pointer can be written
    // back.
    MemoryRomFile file(bytes, true);
    auto opened = LoadRom(file);
    ASSERT_TRUE(opened.ok());
    // Move the first 900 records' worth of table to the free space and point there.
    const int32_t newOffset = layout.FreeFFOffset;
    // 900 records are reserved and only the first 743 are copied, so records 743..899 are zero.
    std::vector<uint8_t> table(static_cast<size_t>(900 * 40), 0);
    std::copy_n(bytes.begin() + layout.TrainerOffset, 743 * 40, table.begin());
    ASSERT_TRUE(file.Write(newOffset, table));
    // Repoint the profile's trainer-table pointer before reloading, because ReloadTrainerList is
    // expected to follow it to the new offset.
    ASSERT_TRUE(file.Write32(layout.Profile.TrainerPointer,
                             static_cast<uint32_t>(OffsetToPointer(newOffset))));
    // MaxTrainer is raised to 899 first, so the reload reads 900 entries rather than the 743 of
    // the original table.
    opened->Rom.Profile.MaxTrainer = 899;
    NameList trainers;
    ASSERT_TRUE(ReloadTrainerList(file, opened->Rom, trainers));
    EXPECT_EQ(trainers.size(), 900u);
    // The reload updates TrainerOffset on the Rom it is given.
    EXPECT_EQ(opened->Rom.TrainerOffset, newOffset);
    EXPECT_EQ(trainers[samples::trainers::kJoe], u"Joe");
}

// GetExtension lowercases the result and ignores a dot in a directory name, with either separator.
// FileExists is false for an empty path and for a directory.
TEST(RomFile, PathHelpers) {
    EXPECT_EQ(GetExtension("/roms/fire red.GBA"), "gba");
    EXPECT_EQ(GetExtension("C:\\dir.gba\\file"), "");
    EXPECT_EQ(GetExtension("/dir.gba/file"), "");
    EXPECT_EQ(GetExtension("rom"), "");
    const auto dir = std::filesystem::temp_directory_path();
    EXPECT_FALSE(FileExists(""));
    EXPECT_FALSE(FileExists(dir.string()));
    const auto path = dir / "tolvane_exists_test.bin";
    // The temporary file is removed at the end, so reruns start without it.
    std::ofstream(path) << "x";
    EXPECT_TRUE(FileExists(path.string()));
    std::filesystem::remove(path);
}

// A read running past the end fills the rest with zeros and reports through got only the bytes
// that existed: 2 of the 6 requested from offset 2.
TEST(RomFile, ReadsPastTheEndAreZerosAndNegativeOffsetsFail) {
    MemoryRomFile file({1, 2, 3, 4});
    uint8_t out[6];
    size_t got = 99;
    ASSERT_TRUE(file.Read(2, out, &got));
    EXPECT_EQ(got, 2u);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 6), (std::vector<uint8_t>{3, 4, 0, 0, 0, 0}));
    // Negative offsets fail with BeforeStart for reads and writes alike.
    EXPECT_EQ(file.Read(-1, out).error().Code, Errc::BeforeStart);
    EXPECT_EQ(file.Write(-4, std::span<const uint8_t>(out, 2)).error().Code, Errc::BeforeStart);
    // The second argument false makes the file read-only, so Write32 must fail.
    MemoryRomFile readOnly({1}, false);
    EXPECT_FALSE(readOnly.Write32(0, 5).ok());
}

} // namespace
