// The base of the program's own errors.
#pragma once

#include <exception>
#include <string>
#include <utility>

// An error with a message meant for the user. The message is kept whole, NUL
// characters included (what() would stop at the first).
class Exception : public std::exception
{
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const std::string &Message() const noexcept { return message_; }
    const char *what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};
