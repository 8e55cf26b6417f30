#pragma once
// The character sets the harnesses read input files in: the wizard's list,
// and a few it does not offer that a user may type into its combo box,
// including names no converter knows.

inline const char* fuzzFileCharset(unsigned index)
{
    static const char* const names[] = {
        "UTF-8",      "CP1250",     "CP1251",     "CP1252",     "CP1253",      "CP1254",   "CP1255",
        "CP1256",     "CP1257",     "ISO-8859-1", "ISO-8859-2", "ISO-8859-3",  "ISO-8859-4", "ISO-8859-5",
        "ISO-8859-6", "ISO-8859-7", "ISO-8859-8", "ISO-8859-9", "ISO-8859-13", "utf8",     "UTF-16LE",
        "UTF-16BE",   "UTF-32",     "KOI8-R",     "",           "NO-SUCH-SET"};
    return names[index % (sizeof names / sizeof names[0])];
}
