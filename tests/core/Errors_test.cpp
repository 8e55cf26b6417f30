/*
 * Checks the text side of the error helpers without opening windows. TovError stores its wxString
 * message as UTF-8 for what(), turning each NUL into U+2205 so the C string is not cut short.
 * databaseExceptionText keeps only what follows the first "Engine Message :" behind a fixed
 * sentence, while databaseErrorText keeps the marker and everything after it; both return a text
 * without the marker unchanged.
 */
#include "core/Errors.h"

#include <gtest/gtest.h>

TEST(TovError, CarriesItsMessageAsUtf8)
{
    // é becomes the two UTF-8 bytes C3 A9; an empty message gives an empty C string.
    EXPECT_STREQ(TovError(wxString(L"Bad value \u00e9")).what(), "Bad value \xc3\xa9");
    EXPECT_STREQ(TovError(wxString()).what(), "");
    // Caught as std::exception, so what() is reached through the base class.
    try {
        throw TovError("Setting missing");
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Setting missing");
    }
}

// what() is a C string, ended by a NUL: a value quoted in the message (a
// file's text that did not convert) arrives whole, each NUL as its mark.
TEST(TovError, CarriesEveryNulOfItsMessageAsTheMark)
{
    const wxString nul(wxUniChar(0));
    const std::string mark = "\xe2\x88\x85"; // U+2205 in UTF-8
    const struct
    {
        wxString message;
        std::string what;
        const char* why;
    } cases[] = {
        {"Invalid integer numeric value: 3" + nul + "0", "Invalid integer numeric value: 3" + mark + "0",
         "inside a value: not cut after \"3\""},
        {"Invalid date value: " + nul + nul + "x", "Invalid date value: " + mark + mark + "x",
         "first and repeated: the value does not vanish"},
        {"value: x" + nul, "value: x" + mark, "last: still seen"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(TovError(c.message).what()), c.what) << c.why;
}

TEST(ErrorTexts, DatabaseExceptionTextDropsEverythingUpToTheMarker)
{
    const wxString prefix = "Unexpected error while performing database operation:\n\n";
    // A marker at the very end leaves only the sentence; without " :" the text passes unchanged.
    const struct { const char* kit; wxString shown; } cases[] = {
        { "Statement::Execute\nEngine Message :\nviolation of key", prefix + "\nviolation of key" },
        { "Connect failed", "Connect failed" },
        { "ctx\nEngine Message :", prefix },
        // Without " :" the marker is not there for this box.
        { "ctx\nEngine Message\nline", "ctx\nEngine Message\nline" },
        { "a Engine Message : b Engine Message : c", prefix + " b Engine Message : c" },
    };
    // The first marker is the cut: a second copy stays in the shown text, leading space included.
    for (const auto& c : cases)
        EXPECT_EQ(databaseExceptionText(c.kit), c.shown) << c.kit;
}

TEST(ErrorTexts, DatabaseErrorTextKeepsTheMarker)
{
    const struct { const char* kit; const char* shown; } cases[] = {
        { "Statement::Execute\nEngine Message :\nviolation", "Engine Message :\nviolation" },
        { "ctx\nEngine Message\nline", "Engine Message\nline" },
        { "Connect failed", "Connect failed" },
        { "", "" },
    };
    // databaseErrorText finds "Engine Message" even without " :", unlike databaseExceptionText; an
    // empty text stays empty.
    for (const auto& c : cases)
        EXPECT_EQ(databaseErrorText(c.kit), c.shown) << c.kit;
}
