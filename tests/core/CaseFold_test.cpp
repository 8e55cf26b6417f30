// Case folding by Unicode, the same in every process locale.
#include <gtest/gtest.h>

#include "core/CaseFold.h"

#include <clocale>
#include <string>

// Each row is checked twice, by equalIgnoringCase and by comparing the foldCase results, so both
// must agree on every pair.
TEST(CaseFold, FoldsBeyondAsciiInEveryLocale)
{
    struct Row
    {
        const wchar_t* a;
        const wchar_t* b;
        bool equal;
        const char* why;
    };
    const Row rows[] = {
        {L"l\u00e4nge", L"L\u00c4NGE", true, "an umlaut folds"},
        {L"\u00e9t\u00e9", L"\u00c9T\u00c9", true, "accents fold"},
        {L"\u0441\u0442\u043e\u043b", L"\u0421\u0422\u041e\u041b", true, "Cyrillic folds"},
        {L"stra\u00dfe", L"STRASSE", true, "full folding: sharp s is ss"},
        {L"id", L"ID", true, "ASCII as before"},
        {L"l\u00e4nge", L"LANGE", false, "an accent is no case"},
        {L"\u00e9t\u00e9", L"\u00c9T\u00c9S", false, "a longer name is another name"},
        {L"", L"", true, "empty texts are equal"},
    };
    // Whatever the process runs under: the test programs' own locale, and C.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    // The rows run first under the locale the test started with, then under C, and must give the
    // same results under both.
    for (const char* locale : {before.c_str(), "C"}) {
        std::setlocale(LC_ALL, locale);
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(r.why) + " (locale " + locale + ")");
            EXPECT_EQ(equalIgnoringCase(r.a, r.b), r.equal);
            EXPECT_EQ(foldCase(r.a) == foldCase(r.b), r.equal);
        }
    }
    // Restores the starting locale so later tests run under it.
    std::setlocale(LC_ALL, before.c_str());
    // The folded form itself is lower case.
    EXPECT_EQ(foldCase(L"L\u00c4NGE"), L"l\u00e4nge") << "the folded form is lower case";
}
