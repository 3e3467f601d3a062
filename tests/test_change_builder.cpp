// The change builder under every commit: reads that see the staged bytes
// across pages, owned writes that keep bytes the caller did not change, and
// a finished change that holds only the bytes that differ.
#include "DocumentFixture.h"

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

using namespace tolvane;
using namespace tolvane::testing;

namespace {

TEST(ChangeBuilder, ReadsSeeStagedBytesAcrossPages) {
    MemoryRomFile base(Pattern(kSize));
    const Bytes original = base.Bytes();
    ChangeBuilder builder(base);
    const std::vector<Edit> edits = {Xor(original, 4090, 12, 0xFF), Xor(original, 8190, 4, 0xFF),
                                     Xor(original, kSize - 3, 3, 0xFF)};
    for (const Edit& e : edits)
        ASSERT_TRUE(Ok(builder.Write(e.Offset, e.Data)));
    const Bytes staged = Apply(original, edits);

    struct Window {
        int64_t Offset, Length;
    };
    const Window windows[] = {{0, kSize}, {4093, 10}, {4096, 3}, {8189, 6}, {kSize - 4, 4}};
    for (const Window& w : windows) {
        SCOPED_TRACE(w.Offset);
        Bytes seen(static_cast<size_t>(w.Length));
        ASSERT_TRUE(Ok(builder.Read(w.Offset, seen)));
        EXPECT_TRUE(SameBytes(
            seen, Bytes(staged.begin() + w.Offset, staged.begin() + w.Offset + w.Length)));
    }
    EXPECT_EQ(builder.Changes(), (std::vector<ByteRange>{{4090, 12}, {8190, 4}, {kSize - 3, 3}}));
    EXPECT_TRUE(SameBytes(base.Bytes(), original));
}

TEST(ChangeBuilder, WriteOwnedKeepsBytesTheCallerDidNotChange) {
    MemoryRomFile base(Pattern(kSize));
    Bytes baseline(16);
    ASSERT_TRUE(Ok(base.Read(200, baseline)));
    base.Bytes()[205] ^= 0x55; // another program's byte, after the caller read
    Bytes data = baseline;
    for (const size_t i : {2, 10, 11})
        data[i] ^= 0xFF;

    ChangeBuilder builder(base);
    ASSERT_TRUE(Ok(builder.WriteOwned(200, data, baseline)));
    EXPECT_EQ(builder.Changes(), (std::vector<ByteRange>{{202, 1}, {210, 2}}));
    Bytes expected = base.Bytes();
    for (const size_t i : {2, 10, 11})
        expected[200 + i] = data[i];
    EXPECT_TRUE(SameBytes(ReadAllOf(builder), expected));
}

TEST(ChangeBuilder, FinishHoldsOnlyTheChangedBytes) {
    MemoryRomFile base(Pattern(kSize));
    const Bytes original = base.Bytes();
    ChangeBuilder builder(base);
    // Eight bytes across a page border of which four differ: 4094-4096 and 4099.
    Bytes run(original.begin() + 4094, original.begin() + 4102);
    for (const size_t i : {0, 1, 2, 5})
        run[i] ^= 0x0F;
    ASSERT_TRUE(Ok(builder.Write(4094, run)));
    // Bytes written back as they were, and a byte changed then restored.
    ASSERT_TRUE(Ok(builder.Write(50, Bytes(original.begin() + 50, original.begin() + 54))));
    ASSERT_TRUE(Ok(builder.Write(60, Bytes{static_cast<uint8_t>(original[60] ^ 1)})));
    ASSERT_TRUE(Ok(builder.Write(60, Bytes{original[60]})));

    const RomChange change = builder.Finish("Save");
    EXPECT_EQ(change.Label, "Save");
    struct Expected {
        int64_t Offset;
        size_t From, Length; // in `run`
    };
    const Expected expected[] = {{4094, 0, 3}, {4099, 5, 1}};
    ASSERT_EQ(change.Writes.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const auto& [offset, from, length] = expected[i];
        const RomWrite& w = change.Writes[i];
        EXPECT_EQ(w.Offset, offset);
        EXPECT_EQ(w.Before, Bytes(original.begin() + offset,
                                  original.begin() + offset + static_cast<int64_t>(length)));
        EXPECT_EQ(w.After, Bytes(run.begin() + static_cast<int64_t>(from),
                                 run.begin() + static_cast<int64_t>(from + length)));
        EXPECT_EQ(change.Inverse().Writes[i].After, w.Before);
    }
    EXPECT_EQ(change.ByteCount(), 4);
}

} // namespace
