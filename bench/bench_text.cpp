// Decoding a ROM's name table into one string, as the open pass does, and
// encoding one typed trainer name.
#include "text/Text.h"

#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

namespace {

using namespace tolvane;

constexpr size_t kNames = 2000;
constexpr size_t kField = 12;

// 2,000 name fields cut from a handful of typical names, with the bytes after
// the terminator left as the game leaves them (zeros).
std::vector<uint8_t> NameTable() {
    const std::array<std::u16string, 8> names = {
        u"BROCK",   u"YOUNGSTER", u"Lass",        u"[player]",
        u"Ké PKMN", u"CAMPER",    u"Bug Catcher", u"Ace Trnr",
    };
    std::vector<uint8_t> table(kNames * kField, 0x00);
    for (size_t i = 0; i < kNames; ++i)
        EncodeText(names[i % names.size()] + u"\\x",
                   std::span<uint8_t>(table.data() + i * kField, kField));
    return table;
}

void BM_DecodeNameTable(benchmark::State& state) {
    const std::vector<uint8_t> table = NameTable();
    const bool japanese = state.range(0) != 0;
    for (auto _ : state) {
        std::u16string names;
        for (size_t i = 0; i < kNames; ++i)
            DecodeTextAppend(std::span<const uint8_t>(table.data() + i * kField, kField), japanese,
                             names);
        benchmark::DoNotOptimize(names.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kNames));
}
BENCHMARK(BM_DecodeNameTable)->Arg(0)->Arg(1)->ArgName("japanese");

void BM_EncodeName(benchmark::State& state, std::u16string text) {
    std::array<uint8_t, kField> field{};
    for (auto _ : state) {
        field.fill(0x00);
        benchmark::DoNotOptimize(EncodeText(text, field));
        benchmark::ClobberMemory();
    }
}
BENCHMARK_CAPTURE(BM_EncodeName, plain, std::u16string(u"YOUNGSTER\\x"));
BENCHMARK_CAPTURE(BM_EncodeName, with_tags, std::u16string(u"[player] PKMN\\x"));

} // namespace
