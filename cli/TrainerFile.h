#pragma once
// A trainer file as apply reads it. A file is usually a whole dump with a few
// values changed, so its entries are found one by one as they are asked for
// and each is parsed by a fast parser only when it is needed: an entry whose
// text is the text dump writes for its trainer is neither searched for its
// end nor parsed, and one that is the object dump
// writes is recognised on the editor's values, without building a value per
// field. Only the other entries are turned into JSON values for the checks.
// A text the fast parser does not take as it is (a syntax error, a key given
// twice, deep nesting, \u escapes, numbers past 64 bits, a file that is no
// list) is read by ParseTrainerFile instead, at once or when the entry that
// shows it is reached, so its errors and values are exactly that parser's.
#include "cli/FileText.h"
#include "cli/TrainerJson.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::cli {

// A number that an entry gives another value than its trainer's object has.
struct NumberChange {
    NumberField Field;
    int64_t Before = 0, After = 0;
};

class TrainerFile {
  public:
    TrainerFile();
    ~TrainerFile();
    TrainerFile(TrainerFile&&) noexcept;
    TrainerFile& operator=(TrainerFile&&) noexcept;

    // Takes `text`, which it keeps, as a list of entries, each found and
    // parsed when it is first used. A text the fast reader does not take at
    // once (escapes, or no list) is read by ParseTrainerFile at once: false
    // then, with `error` set as that parser sets it, when it is no trainer
    // file.
    bool Parse(FileText text, std::string& error);
    // The same on a copy of `text`.
    bool Parse(std::string_view text, std::string& error) { return Parse(FileText(text), error); }

    // The whole file as values, when ParseTrainerFile has read it; else
    // nullptr and the file is a list whose entries Has gives.
    const Json* Values() const;
    // Whether the list has an entry `n`, which the questions below then ask
    // about: the entries before it end, each followed by a comma. The list is
    // read only as far as it is asked for. False past the last entry, and
    // from where the text stops being a list, which Broken then tells; the
    // file is then read as values (ReadValues), for that parser's words.
    bool Has(size_t n) const;
    bool Broken() const;
    // Whether the fast reader takes entry `n`: it parses, within the depth
    // the checked parser allows and with no key given twice. The questions
    // below that look at an entry's values ask only about such an entry;
    // when one is not, the file is read as values (ReadValues) instead.
    bool Readable(size_t n) const;
    // The whole file read by ParseTrainerFile and kept (Values() gives it
    // from then on), or nullptr with `error` set when it is no trainer file.
    const Json* ReadValues(std::string& error) const;

    // The index of entry `n` when its text starts as a dump object does: an
    // object whose first key is "index" with a whole number from 0 to
    // INT32_MAX. Read from the text alone, a guess for the checks below.
    std::optional<int32_t> DumpIndex(size_t n) const;
    // Whether the text of entry `n` is byte for byte `text`, the text of one
    // whole value. For the text dump writes for a trainer, the entry is that
    // trainer's object.
    bool HasText(size_t n, std::string_view text) const;
    // Whether entry `n` is `text`, the text TrainerTextWriter writes for its
    // trainer with `layout`, but for white space at the layout's places and
    // other whole numbers, written as plain digits, at its numbers. Then the
    // entry is that trainer's object with those numbers changed: `changes`
    // holds them as IsEditedDumpObject gives them, and the entry ends where
    // the text does. Usually the text is a whole dump or one laid out by a
    // script; an entry written otherwise (other escapes, 5.0 for 5) is not
    // this, even where its values are.
    bool IsEditedDumpText(size_t n, std::string_view text, const DumpLayout& layout,
                          std::vector<NumberChange>& changes) const;
    // Whether entry `n` is, key for key in the same order and value for
    // value, the object TrainerJson gives for trainer `index`, which `editor`
    // has just loaded as ShowTrainer loads it, but for whole numbers given
    // other values at the fields NumberField names: a dump with levels,
    // attacks or items edited. Then `changes` holds each such number with
    // the value the object has (Before) and the entry's (After), in the order
    // of the text; no change means the entry is the object. False for
    // anything else, even where the values compare equal (5.0 for 5): such
    // an entry is checked; `changes` then holds nothing of use.
    bool IsEditedDumpObject(size_t n, const TrainerEditor& editor, int32_t index,
                            std::vector<NumberChange>& changes) const;
    // Entry `n` as values, as ParseTrainerFile would have built it.
    Json Entry(size_t n) const;

  private:
    struct Document;
    std::unique_ptr<Document> m_doc;
};

} // namespace tolvane::cli
