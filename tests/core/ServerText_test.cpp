// Texts from the database as the user reads them: decoded with the
// connection's converter, never empty, and the kit's own words kept apart
// from what the engine said.
#include "core/Charset.h"
#include "core/DatabaseSession.h"
#include "core/Errors.h"
#include "core/ServerText.h"
#include "ibpp/ibpp.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace {

// Turns a wxString into its UTF-8 bytes, so each expectation compares two std::string values, and
// a failure prints both readably; equal bytes mean the same characters.
std::string utf8Of(const wxString& s)
{
    return std::string(s.utf8_str());
}

// Each case pairs raw bytes with the converter of the connection they came from. Where that
// converter cannot decode them, the expected text shows each byte as the character with the same
// code: 0xD6 becomes U+00D6, and ASCII bytes stay as they are. The result is empty only when the
// input is.
TEST(ServerText, BytesDecodeWithTheConverterElseOneCharacterPerByte)
{
    // One converter per character set, so the same bytes can be tried under both.
    CharsetConverter win1252, utf8;
    win1252.setCharset("WIN1252");
    utf8.setCharset("UTF8");
    struct Case
    {
        const char* why;
        std::string bytes;
        const CharsetConverter* conv;
        const wchar_t* shown;
    };
    const Case cases[] = {
        {"a WIN1252 name on a WIN1252 connection", "GR\xD6SSE", &win1252, L"GR\u00D6SSE"},
        {"the same bytes are no UTF-8: shown byte for byte, not empty", "GR\xD6SSE", &utf8,
         L"GR\u00D6SSE"},
        {"UTF-8 on a UTF-8 connection", "Gr\xC3\xB6\xC3\x9F" "e", &utf8, L"Gr\u00F6\u00DF" "e"},
        {"UTF-8 bytes read as WIN1252 are what the connection says they are",
         "\xC3\xB6", &win1252, L"\u00C3\u00B6"},
        {"a byte WIN1252 leaves undefined still shows", "A\x81Z", &win1252, L"A\u0081Z"},
        {"a truncated UTF-8 sequence still shows", "ab\xC3", &utf8, L"ab\u00C3"},
        {"nothing stays nothing", "", &win1252, L""},
    };
    for (const Case& c : cases) {
        const wxString shown = stdToWxWithFallback(c.bytes, *c.conv);
        EXPECT_EQ(utf8Of(shown), utf8Of(c.shown)) << c.why;
    }
    // Without a converter: UTF-8, with the same fallback.
    EXPECT_EQ(utf8Of(stdToWxWithFallback("\xC3\xB6")), utf8Of(L"\u00F6"));
    // A lone 0xD6 is no valid UTF-8, so the form without a converter falls back the same way and
    // shows U+00D6.
    EXPECT_EQ(utf8Of(stdToWxWithFallback("\xD6")), utf8Of(L"\u00D6"));
}

// The expected texts show the layout: the kit's context, then "\nEngine Message :\n", then the
// engine's lines. Only those engine lines go through the connection's converter. Every other text
// is read as UTF-8, and in both cases undecodable bytes fall back to one character each.
TEST(ServerText, EngineLinesUseTheConnectionSetAndEverythingElseUtf8)
{
    CharsetConverter win1252, utf8;
    win1252.setCharset("WIN1252");
    utf8.setCharset("UTF8");
    const std::string prepare = "Statement::Prepare: cannot prepare the statement";
    struct Case
    {
        const char* why;
        // A std::function lets each case throw a different exception type inside the one try block
        // below, where all of them are caught as std::exception.
        std::function<void()> raise;
        const CharsetConverter* connection;
        const wchar_t* shown;
    };
    const Case cases[] = {
        {"the engine quotes a table name in the connection set",
         [&] { throw IBPP::SQLException(prepare, "Table unknown\nGR\xD6SSE", -204, 335544569); },
         &win1252,
         L"Statement::Prepare: cannot prepare the statement\nEngine Message :\nTable unknown\nGR\u00D6SSE"},
        {"the kit's context is UTF-8 (a path), the engine's lines WIN1252",
         [&] {
             // Here the two halves differ: the context holds UTF-8 bytes and the engine line holds
             // the WIN1252 byte 0xC4. Decoding the whole message one way would show one of them
             // wrongly.
             throw IBPP::SQLException("Database::Connect: cannot connect to /d/gr\xC3\xB6\xC3\x9F" "e.fdb",
                                      "no permission for \xC4NDERN", -551, 335544352);
         },
         &win1252,
         L"Database::Connect: cannot connect to /d/gr\u00F6\u00DF" "e.fdb\nEngine Message :\n"
         L"no permission for \u00C4NDERN"},
        {"engine bytes the connection cannot decode still show",
         [&] { throw IBPP::SQLException(prepare, "Column unknown\nH\xD6HE", -206, 335544578); },
         &utf8, L"Statement::Prepare: cannot prepare the statement\nEngine Message :\nColumn unknown\nH\u00D6HE"},
        {"a logic failure is the kit's own UTF-8 text, whatever the connection",
         [] { throw IBPP::LogicException("cannot hold Gr\xC3\xB6\xC3\x9F" "e"); }, &win1252,
         L"cannot hold Gr\u00F6\u00DF" "e"},
        {"the program's own error is UTF-8, whatever the connection",
         [] { throw TovError(L"Invalid date value: 31.02.\u00DF"); }, &win1252,
         L"Invalid date value: 31.02.\u00DF"},
        {"an engine marker inside the program's own text changes nothing",
         [] { throw TovError(L"x\nEngine Message :\n\u00F6"); }, &win1252, L"x\nEngine Message :\n\u00F6"},
        {"any other exception that is not UTF-8 still shows",
         [] { throw std::runtime_error("unreadable \xD6"); }, &utf8, L"unreadable \u00D6"},
    };
    for (const Case& c : cases) {
        try {
            c.raise();
            // Reached only if raise returned, which marks the case as failed instead of letting it
            // pass silently.
            ADD_FAILURE() << "nothing thrown: " << c.why;
        } catch (const std::exception& e) {
            EXPECT_EQ(utf8Of(exceptionText(e, *c.connection)), utf8Of(c.shown)) << c.why;
        }
    }
}

// The overload without a converter uses the session's converter as it stands at the time of the
// call, which the test shows by changing its set between the two calls. Under UTF8, the byte 0xD6
// in the table name cannot decode and falls back, so both texts end in the same name.
TEST(ServerText, ExceptionTextFollowsTheSessionConverter)
{
    const IBPP::SQLException e("Statement::Execute: the statement failed",
                               "violation of PRIMARY or UNIQUE KEY constraint \"INTEG_2\" on table \"GR\xD6SSE\"",
                               -803, 335544665);
    getDatabaseSession().getCharsetConverter().setCharset("UTF8");
    const wxString asUtf8 = exceptionText(e);
    getDatabaseSession().getCharsetConverter().setCharset("WIN1252");
    const wxString asWin1252 = exceptionText(e);
    // Releases the shared session so that the character set chosen here does not carry over to
    // later tests.
    releaseDatabaseSession();
    EXPECT_TRUE(asWin1252.EndsWith(L"on table \"GR\u00D6SSE\"")) << utf8Of(asWin1252);
    EXPECT_TRUE(asUtf8.EndsWith(L"on table \"GR\u00D6SSE\"")) << "the fallback, not an empty text: "
                                                             << utf8Of(asUtf8);
    // The boxes cut the same decoded text.
    EXPECT_TRUE(databaseErrorText(asWin1252).StartsWith("Engine Message :\nviolation"))
        << utf8Of(databaseErrorText(asWin1252));
}

} // namespace
