#pragma once
// Reading a trainer file: the JSON text `apply` takes, parsed whole into
// values. A file is either read in full or refused with one message.
#include "cli/TrainerJson.h"

#include <cstddef>
#include <functional>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::cli {

// How many problems a message lists at most; the rest are counted.
inline constexpr size_t kListedProblems = 100;

// Nesting deeper than a trainer file has (a list of trainers, their party,
// a member, its attacks) is refused by the parser long before this.
inline constexpr int kMaxJsonDepth = 32;

// Why a text is no trainer file, and for a syntax error where it is: the
// line and column (counted from 1, the column in bytes) of the byte the
// parser stopped at. Line 0 when the message names no place.
struct TrainerFileError {
    std::string Message;
    size_t Line = 0, Column = 0;
};

// Takes each entry of a trainer file's list (`n` counted from 0).
using EntryReader = std::function<void(size_t n, const Json& entry)>;

// Reads the text of a trainer file in one pass of the JSON parser. Each
// entry of the list is given to `entry` as soon as it has been read, and
// dropped then: a long file never holds more than one entry's values. A text
// that is no list is kept whole in `other`, which is discarded for a list.
// A key given twice in one object is refused (which of the two would count
// is not obvious), and so is nesting deeper than kMaxJsonDepth. Returns false
// with `error` set when the text is no such JSON; the entries given before
// then are no trainer file's.
bool ReadTrainerFile(std::string_view text, const EntryReader& entry, Json& other,
                     TrainerFileError& error);
// The bytes of a file, from its start to the length it had when opened (as
// RomFile::Read gives them), a piece at a time: a trainer file read this way
// is never held whole, and fresh memory for all of it would cost more than
// reading it. A read that fails ends the bytes there and is kept in Status().
class FileTextBuffer : public std::streambuf {
  public:
    explicit FileTextBuffer(RomFile& file);
    const tolvane::Status& Status() const { return m_status; }
    RomFile& File() { return m_file; }

  protected:
    int_type underflow() override;

  private:
    RomFile& m_file;
    int64_t m_offset = 0;
    tolvane::Status m_status;
    std::vector<char> m_piece;
};

// The same, with the text read from `text` as the parser goes.
bool ReadTrainerFile(FileTextBuffer& text, const EntryReader& entry, Json& other,
                     TrainerFileError& error);

// The error as a user reads it: "FILE:LINE:COLUMN: what is wrong" for a
// syntax error, else the message alone.
std::string TrainerFileErrorText(const std::string& file, const TrainerFileError& error);

} // namespace tolvane::cli
