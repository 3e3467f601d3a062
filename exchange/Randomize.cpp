#include "exchange/Randomize.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>

namespace tolvane {

RandomSource ClockSeededRandom() {
    const auto seed =
        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    auto engine = std::make_shared<std::mt19937>(static_cast<uint32_t>(seed ^ (seed >> 32)));
    return [engine]() {
        // 24 random bits make every float in [0, 1) of that spacing equally likely.
        return static_cast<float>((*engine)() >> 8) * (1.0f / 16777216.0f);
    };
}

int32_t PickRandom(int32_t min, int32_t max, const RandomSource& random) {
    if (max < min) return min;
    const double r = std::clamp(static_cast<double>(random()), 0.0, std::nextafter(1.0, 0.0));
    const double span = static_cast<double>(max) - static_cast<double>(min) + 1.0;
    const auto pick = static_cast<int64_t>(std::floor(span * r)) + min;
    return static_cast<int32_t>(std::clamp<int64_t>(pick, min, max));
}

namespace {

// A list entry of `list` (an index it has), or nothing: a pick the list
// cannot show leaves the field as it was, as a list without that entry would.
bool Listed(int index, const NameList& list) {
    return index >= 0 && static_cast<size_t>(index) < list.size();
}

// The class with the name the class list has for it and what the money
// table pays for it (a rate outside 1 to 255, as without a table, keeps the
// trainer's rate).
void SelectClass(Trainer& trainer, const OpenedRom& rom, int index) {
    if (Listed(index, rom.Lists.Classes)) {
        trainer.Record.SetTrainerClass(static_cast<uint8_t>(index));
        trainer.ClassName = rom.Lists.Classes[static_cast<size_t>(index)];
    }
    if (const uint8_t rate = FindMoneyRate(rom.Rom.MoneyTable, trainer.Record.TrainerClass());
        kMoneyRateRange.Holds(rate))
        trainer.MoneyRate = rate;
}

void SetMusic(TrainerRecord& record, int music) {
    record.SetMusicAndGender(
        static_cast<uint8_t>((music & 0x7F) | (record.MusicAndGender() & 0x80)));
}

} // namespace

void RandomizeTrainer(Trainer& trainer, const OpenedRom& rom, const RandomSource& random) {
    const GameProfile& p = rom.Rom.Profile;
    TrainerRecord& r = trainer.Record;

    const int32_t count = PickRandom(0, 4, random);
    const int32_t item = count > 0 ? PickRandom(0, p.MaxItem, random) : 0;
    for (int i = 0; i < 4; ++i)
        if (const int pick = i < count ? item : 0; Listed(pick, rom.Lists.Items))
            r.SetItem(i, static_cast<uint16_t>(pick));
    SetMusic(r, PickRandom(kMusicRange.Min, kMusicRange.Max, random));
    r.SetSprite(static_cast<uint8_t>(PickRandom(0, p.MaxSprite, random)));
    SelectClass(trainer, rom, PickRandom(0, p.MaxClass, random));
    const bool female = PickRandom(0, 1, random) == 0;
    r.SetMusicAndGender(static_cast<uint8_t>((r.MusicAndGender() & 0x7F) | (female ? 0x80 : 0)));

    const auto level = static_cast<int16_t>(PickRandom(0, 100, random));
    const auto ai = static_cast<int16_t>(PickRandom(0, 25, random) * 10);
    const int type = trainer.PartyType();
    // All six slots, whatever the count: a party raised later shows them.
    for (PartySlot& slot : trainer.Members) {
        const auto species = static_cast<int16_t>(PickRandom(0, p.MaxSpecies, random));
        const MemberWords w = WordsOf(slot, type);
        if (!w.Level) continue;
        *w.Species = species, *w.Level = level, *w.AiValue = ai;
        if (w.HeldItem) *w.HeldItem = static_cast<int16_t>(PickRandom(0, p.MaxItem, random));
        if (w.Attacks)
            for (int a = 0; a < 4; ++a)
                w.Attacks[a] = static_cast<int16_t>(PickRandom(0, p.MaxMove, random));
    }
    if (trainer.PartyCount() > 1) r.SetDualBattle(PickRandom(0, 1, random) == 1 ? 1u : 0u);
}

void EraseTrainer(Trainer& trainer, const OpenedRom& rom) {
    TrainerRecord& r = trainer.Record;
    // Erasing clears the name too: what the name box then shows is what a
    // save writes.
    SetTrainerName(r, u"");
    SetMusic(r, 0);
    r.SetUnknown(0);
    r.SetSprite(0);
    if (Listed(0, rom.Lists.Items))
        for (int i = 0; i < 4; ++i)
            r.SetItem(i, 0);
    SelectClass(trainer, rom, 0);
    for (PartySlot& slot : trainer.Members)
        slot = PartySlot{};
}

} // namespace tolvane
