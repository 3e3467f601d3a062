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

void RandomizeTrainer(TrainerEditor& editor, const RandomSource& random) {
    if (!editor.HasRom()) return;
    const GameProfile& p = editor.Rom().Profile;
    const EditorView& v = editor.View();

    const int32_t count = PickRandom(0, 4, random);
    const int32_t item = count > 0 ? PickRandom(0, p.MaxItem, random) : 0;
    for (int i = 0; i < 4; ++i)
        editor.SelectItem(i, i < count ? item : 0);
    editor.SetMusic(ToDecimalU(PickRandom(v.Music.Min(), v.Music.Max(), random)));
    editor.SetSprite(ToDecimalU(PickRandom(v.Sprite.Min(), v.Sprite.Max(), random)));
    editor.SelectClass(PickRandom(0, p.MaxClass, random));
    editor.SetFemale(PickRandom(0, 1, random) == 0);

    const auto level = static_cast<int16_t>(PickRandom(0, 100, random));
    const auto ai = static_cast<int16_t>(PickRandom(0, 25, random) * 10);
    const int type = v.PartyType;
    for (PartySlot& slot : editor.CurrentParty) {
        const auto species = static_cast<int16_t>(PickRandom(0, p.MaxSpecies, random));
        switch (type) {
        case 0:
        case 2:
            slot.Plain.Species = species, slot.Plain.Level = level, slot.Plain.AiValue = ai;
            if (type == 2)
                slot.Plain.Fourth = static_cast<int16_t>(PickRandom(0, p.MaxItem, random));
            break;
        case 1:
            slot.Attack.Species = species, slot.Attack.Level = level, slot.Attack.AiValue = ai;
            for (auto& attack : slot.Attack.Attacks)
                attack = static_cast<int16_t>(PickRandom(0, p.MaxMove, random));
            break;
        case 3:
            slot.Full.Species = species, slot.Full.Level = level, slot.Full.AiValue = ai;
            slot.Full.HeldItem = static_cast<int16_t>(PickRandom(0, p.MaxItem, random));
            for (auto& attack : slot.Full.Attacks)
                attack = static_cast<int16_t>(PickRandom(0, p.MaxMove, random));
            break;
        default:
            break;
        }
    }
    if (editor.PartySizeNumber() > 1) editor.SetDualBattle(PickRandom(0, 1, random) == 1);
    editor.ShowPartySlot();
}

void EraseTrainer(TrainerEditor& editor) {
    if (!editor.HasRom()) return;
    editor.SetTrainerName(u"");
    editor.SetMusic(u"0");
    editor.SetUnknown(u"0");
    editor.SetSprite(u"0");
    for (int i = 0; i < 4; ++i)
        editor.SelectItem(i, 0);
    editor.SelectClass(0);
    editor.SelectSpecies(0);
    editor.SelectHeldItem(0);
    editor.SetLevel(u"0");
    editor.SetAiValue(u"0");
    for (int i = 0; i < 4; ++i)
        if (editor.View().Attacks[static_cast<size_t>(i)] >= 0) editor.SelectAttack(i, 0);
    for (PartySlot& slot : editor.CurrentParty)
        slot = PartySlot{};
    editor.UpdatePrizeMoney();
}

} // namespace tolvane
