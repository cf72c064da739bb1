#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace cpx {

// A failure the editor shows in its error box and the command line prints: the message is the
// program's own text, without the full stop the error box adds.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    // With the reason behind the message (which program failed, what it said), which the
    // error box offers as its details.
    Error(const std::string& message, std::string details) : std::runtime_error(message), m_details(std::move(details)) {}

    const std::string& details() const { return m_details; }
    // The file the message is about, where the message does not name it; empty otherwise.
    const std::string& file() const { return m_file; }
    void setFile(std::string file) { m_file = std::move(file); }

private:
    std::string m_details;
    std::string m_file;
};

// A panel text that is not a number. The command line tells it apart as a usage error.
class ConversionError : public Error {
public:
    using Error::Error;
};

// A file that cannot be opened, read or written; the message names the file.
class FileError : public Error {
public:
    using Error::Error;
};

namespace messages {
inline constexpr const char* divisionByZero = "Floating point division by zero";
inline constexpr const char* invalidOperation = "Invalid floating point operation";
inline constexpr const char* invalidBitmap = "Bitmap image is not valid";
} // namespace messages

[[noreturn]] inline void failDivisionByZero() { throw Error(messages::divisionByZero); }
[[noreturn]] inline void failInvalidOperation() { throw Error(messages::invalidOperation); }

// The error box appends a full stop to a message whose last character sorts after '.'.
inline std::string withFullStop(const std::string& message)
{
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return message + '.';
    return message;
}

} // namespace cpx
