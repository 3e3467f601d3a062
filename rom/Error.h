#pragma once
// Results that carry a failure code and a description instead of throwing or
// aborting: the core never ends the program on bad input.
#include <string>
#include <utility>
#include <variant>

namespace tolvane {

enum class Errc : int {
    Ok = 0,
    OpenFailed = 1,   // the file could not be opened
    ReadFailed = 2,   // the operating system refused a read
    WriteFailed = 3,  // the operating system refused a write
    BeforeStart = 4,  // a read or write at a negative offset: a pointer led before the file
    Overflow = 5,     // a conversion left the 32-bit signed range
    NotSupported = 6, // the cartridge header names no supported game
    InvalidArgument = 7,
    TooLarge = 8,        // a file or table larger than the program handles
    ChangedOnDisk = 9,   // another program changed the file since it was read
    Busy = 10,           // another program is committing to the same file
    OutsideFile = 11,    // a write would reach past the end of the file
    RepointPending = 12, // a party needs more bytes than it has: it must be moved before a save
    TooShort = 13,       // a file too short to be what it claims to be
};

struct Error {
    Errc Code = Errc::Ok;
    std::string Description;
};

template <class T> class [[nodiscard]] Result {
  public:
    Result(T value) : m_v(std::move(value)) {}
    Result(Error error) : m_v(std::move(error)) {}
    bool ok() const { return m_v.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() & { return std::get<0>(m_v); }
    const T& value() const& { return std::get<0>(m_v); }
    T&& value() && { return std::get<0>(std::move(m_v)); }
    const Error& error() const { return std::get<1>(m_v); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }

  private:
    std::variant<T, Error> m_v;
};

// Success or an Error, for operations with no value to return.
class [[nodiscard]] Status {
  public:
    Status() = default;
    Status(Error error) : m_error(std::move(error)) {}
    bool ok() const { return m_error.Code == Errc::Ok; }
    explicit operator bool() const { return ok(); }
    const Error& error() const { return m_error; }

  private:
    Error m_error;
};

inline Error MakeError(Errc code, std::string description) {
    return Error{code, std::move(description)};
}

} // namespace tolvane
