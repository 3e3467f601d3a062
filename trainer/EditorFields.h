#pragma once
// What the trainer editor's parts share: the words of a party entry in each
// layout, numbers entered into a box, and name fields with their terminator.
#include "text/Text.h"
#include "trainer/NumberBox.h"
#include "trainer/Records.h"

#include <span>
#include <string>
#include <string_view>

namespace tolvane::editor {

// The entry a party layout uses, as its 16-bit words.
struct EntryWords {
    int16_t* AiValue = nullptr;
    int16_t* Level = nullptr;
    int16_t* Species = nullptr;
    int16_t* HeldItem = nullptr; // types 2 and 3
    int16_t* Attacks = nullptr;  // four words, types 1 and 3
};

inline EntryWords WordsOf(PartySlot& slot, int type) {
    switch (type) {
    case 0:
        return {&slot.Plain.AiValue, &slot.Plain.Level, &slot.Plain.Species, nullptr, nullptr};
    case 2:
        return {&slot.Plain.AiValue, &slot.Plain.Level, &slot.Plain.Species, &slot.Plain.Fourth,
                nullptr};
    case 1:
        return {&slot.Attack.AiValue, &slot.Attack.Level, &slot.Attack.Species, nullptr,
                slot.Attack.Attacks.data()};
    case 3:
        return {&slot.Full.AiValue, &slot.Full.Level, &slot.Full.Species, &slot.Full.HeldItem,
                slot.Full.Attacks.data()};
    default:
        return {};
    }
}

// A number entered into a box as if its digits were typed, so that the box
// treats it as it treats typed text (out of range, the box puts back its last
// valid number).
inline void EnterNumber(NumberBox& box, int64_t number) {
    box.SetNumber(number);
}

// Encodes `text` and its terminator into `field`. False when they need more
// bytes than the field has: the game would then read past the field.
inline bool EncodeTerminated(std::u16string_view text, std::span<uint8_t> field) {
    std::u16string terminated(text);
    terminated += u"\\x";
    return EncodeText(terminated, field) <= field.size();
}

} // namespace tolvane::editor
