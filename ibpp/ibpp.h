#pragma once
// Quorvane's own small Firebird client kit over the Firebird C API.
// Only what the program uses; every engine failure is an IBPP::Exception.

#include <exception>
#include <string>

namespace IBPP {

// Base of every failure the kit reports. The text is built once: for engine
// failures "<what the kit was doing>\nEngine Message :\n<engine lines>".
// No text ever holds a password or a connection parameter block.
class Exception : public std::exception
{
public:
    const char* what() const noexcept override { return text.c_str(); }
    const char* ErrorMessage() const noexcept { return text.c_str(); }

protected:
    explicit Exception(std::string fullText) : text(std::move(fullText)) {}

private:
    std::string text;
};

// Misuse of the kit (an empty handle, an unset parameter, a value out of
// range): no engine was asked, so the text has no "Engine Message" marker.
class LogicException : public Exception
{
public:
    explicit LogicException(const std::string& context) : Exception(context) {}
};

// A failure reported by the engine, with its SQL code (-803 for a duplicate
// key) and the engine's own error code (the first gds code of the status).
class SQLException : public Exception
{
public:
    SQLException(const std::string& context, const std::string& engineLines,
                 int sqlCode, int engineCode)
        : Exception(context + "\nEngine Message :\n" + engineLines),
          sql(sqlCode), engine(engineCode)
    {
    }
    int SqlCode() const noexcept { return sql; }
    int EngineCode() const noexcept { return engine; }

private:
    int sql;
    int engine;
};

} // namespace IBPP
