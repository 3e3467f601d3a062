// tolvane-cli: the editor's data, scriptable. Output is UTF-8; errors go to
// stderr with exit code 2 for a ROM or file that cannot be used and 1 for bad usage.
#include "app/LoadedRom.h"
#include "samples/SampleRom.h"
#include "text/Text.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

using namespace tolvane;

constexpr int kExitUsage = 1;
constexpr int kExitUnusable = 2;

std::string Hex(int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", static_cast<uint32_t>(value));
    return text;
}

// The title's 12 bytes with anything unprintable shown as a space.
std::string PrintableTitle(const std::string& title) {
    std::string out;
    for (char c : title) out += (c >= 0x20 && c < 0x7F) ? c : ' ';
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

Result<OpenedRom> Open(const std::string& path) {
    auto opened = LoadRom(path);
    if (!opened) std::cerr << LoadFailureMessage(opened.error()) << '\n';
    return opened;
}

int Info(const std::string& path) {
    auto opened = Open(path);
    if (!opened) return kExitUnusable;
    const LoadedRom& rom = opened->Rom;
    const GameProfile& p = rom.Profile;
    const auto language = LanguageOfRegion(rom.Header.RegionLetter);
    std::string out;
    auto line = [&out](const char* key, const std::string& value) {
        out += key;
        out += ": ";
        out += value;
        out += '\n';
    };
    line("title", PrintableTitle(rom.Header.GameTitle));
    line("code", rom.Header.Code());
    line("language", language ? language->Language : "???");
    line("version", rom.Header.VersionText());
    line("family", FamilyName(p.Family));
    line("japanese", p.IsJapanese ? "yes" : "no");
    line("trainerOffset", Hex(rom.TrainerOffset));
    line("trainers", std::to_string(p.MaxTrainer + 1));
    line("trainerSize", std::to_string(rom.TrainerSize()));
    line("classNamesOffset", Hex(rom.ClassNamesOffset));
    line("classes", std::to_string(p.MaxClass + 1));
    line("spriteTableOffset", Hex(rom.SpriteTableOffset));
    line("sprites", std::to_string(p.MaxSprite + 1));
    line("moneyTableOffset", Hex(rom.MoneyTableOffset));
    line("moneyEntries", std::to_string(p.MaxMoney + 1));
    line("itemsOffset", Hex(rom.ItemsOffset));
    line("items", std::to_string(p.MaxItem + 1));
    line("speciesOffset", Hex(rom.SpeciesOffset));
    line("species", std::to_string(p.MaxSpecies + 1));
    line("movesOffset", Hex(rom.MovesOffset));
    line("moves", std::to_string(p.MaxMove + 1));
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

int List(const std::string& path) {
    auto opened = Open(path);
    if (!opened) return kExitUnusable;
    std::string out;
    const NameList& names = opened->Lists.Trainers;
    out.reserve(names.size() * 20);
    for (size_t i = 0; i < names.size(); ++i) {
        out += ToUtf8(TrainerListLine(static_cast<int32_t>(i), names[i]));
        out += '\n';
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

int SampleRom(const std::string& path, const std::string& code, int version) {
    samples::SampleOptions options;
    options.Code = code;
    options.Version = static_cast<uint8_t>(version);
    if (auto s = samples::WriteSampleRom(path, options); !s) {
        std::cerr << s.error().Description << '\n';
        return kExitUnusable;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"tolvane-cli: read and edit the trainer data of a GBA ROM image"};
    app.require_subcommand(1);
    std::string rom, out, code = "BPRE";
    int version = 0;

    auto* info = app.add_subcommand("info", "Identify the ROM and show where its tables are");
    info->add_option("ROM", rom, "ROM image")->required();
    auto* list = app.add_subcommand("list", "List the trainers as the editor's list shows them");
    list->add_option("ROM", rom, "ROM image")->required();
    auto* sample = app.add_subcommand("sample-rom", "Write a sample ROM made by the sample-ROM builder");
    sample->add_option("OUT", out, "file to write")->required();
    sample->add_option("--code", code, "game code and region letter")->capture_default_str();
    sample->add_option("--version", version, "software version byte")->check(CLI::Range(0, 255));

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e);
        return code == 0 ? 0 : kExitUsage;
    }
    if (*info) return Info(rom);
    if (*list) return List(rom);
    if (*sample) return SampleRom(out, code, version);
    return kExitUsage;
}
