#pragma once
// A sample ROM held in memory with a trainer editor attached to it.
#include "form/TrainerEditor.h"
#include "rom/LoadedRom.h"
#include "samples/SampleRom.h"

#include "FileBytes.h"

#include <gtest/gtest.h>

#include <memory>

namespace tolvane::testing {

// Attaches `editor` to the ROM `file` holds, which every save then writes;
// false when the file holds no ROM.
inline bool AttachEditor(TrainerEditor& editor, std::shared_ptr<RomFile> file) {
    auto opened = LoadRom(*file);
    if (!opened) return false;
    editor.Attach(std::move(*opened),
                  [file](OpenMode) -> Result<std::shared_ptr<RomFile>> { return file; });
    return true;
}

struct EditorFixture {
    samples::SampleLayout Layout;
    std::shared_ptr<MemoryRomFile> File;
    TrainerEditor Editor;
    bool FailOpenForWriting = false;

    explicit EditorFixture(const char* code = "BPRE") {
        samples::SampleOptions options;
        options.Code = code;
        auto bytes = samples::BuildSampleRom(options, &Layout);
        File = std::make_shared<MemoryRomFile>(std::move(*bytes));
        auto opened = LoadRom(*File);
        EXPECT_TRUE(opened.ok());
        Editor.Attach(std::move(*opened),
                      [this](OpenMode mode) -> Result<std::shared_ptr<RomFile>> {
                          if (mode == OpenMode::ReadWrite && FailOpenForWriting)
                              return MakeError(Errc::OpenFailed,
                                               "Cannot open sample.gba: Permission denied.");
                          return std::shared_ptr<RomFile>(File);
                      });
    }
    const std::vector<uint8_t>& Bytes() const { return File->Bytes(); }
    int32_t RecordOffset(int index) const {
        return Layout.TrainerOffset + index * Editor.Rom().TrainerSize();
    }
};

} // namespace tolvane::testing
