/*
 * Summarizes each trainer from its record and, where the party is reachable, its highest member
 * level; a failed read stops early, keeping what was filled.
 */
#include "trainer/Summary.h"

#include "trainer/Trainer.h"

#include <algorithm>

namespace tolvane {

TrainerSummary SummarizeTrainer(RomFile& file, const LoadedRom& rom, int32_t index) {
    TrainerSummary summary;
    Trainer trainer;
    trainer.Record = TrainerRecord(rom.IsJapanese());
    if (!ReadTrainer(file, rom.TrainerOffset, index, trainer.Record)) return summary;
    summary.Read = true;
    summary.Class = trainer.Record.TrainerClass();
    summary.PartySize = trainer.PartyCount();
    const int32_t members = trainer.ShownMembers();
    // Nonzero only for a known type and a ROM pointer, which also makes PartyOffset present below.
    if (members == 0) return summary;
    if (!ReadParty(file, *trainer.PartyOffset(), trainer.PartyType(), trainer.PartyCount(),
                   trainer.Members))
        return summary;
    for (int32_t m = 0; m < members; ++m)
        if (const ConstMemberWords w = WordsOf(
                std::as_const(trainer.Members[static_cast<size_t>(m)]), trainer.PartyType());
            w.Level)
            summary.HighestLevel = std::max<int>(summary.HighestLevel.value_or(*w.Level), *w.Level);
    return summary;
}

std::vector<TrainerSummary> SummarizeTrainers(RomFile& file, const LoadedRom& rom, int32_t count) {
    std::vector<TrainerSummary> summaries;
    // A negative count reserves nothing and yields an empty list.
    summaries.reserve(static_cast<size_t>(std::max(count, 0)));
    for (int32_t i = 0; i < count; ++i)
        summaries.push_back(SummarizeTrainer(file, rom, i));
    return summaries;
}

} // namespace tolvane
