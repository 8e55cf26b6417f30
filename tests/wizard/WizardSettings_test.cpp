/*
 * Checks absoluteTypedPath against a table of typed names and working folders, each row naming its
 * expected absolute path and giving, as the failure message, the reason for that result.
 */
#include <gtest/gtest.h>

#include "wizard/WizardSettings.h"

namespace {

TEST(WizardSettings, ATypedNameIsKeptAsTheAbsolutePathItNamedWhenTyped)
{
    struct Row
    {
        const char* typed;
        const char* folder;
        const char* expected;
        const char* why;
    };
    // Each row is typed name, folder, expected result and reason; for example "customers.csv" in
    // "/" yields "/customers.csv" and not "//customers.csv", while an empty folder returns the
    // typed name unchanged.
    const Row rows[] = {
        {"examples/customers.csv", "/home/ann/quorvane", "/home/ann/quorvane/examples/customers.csv",
         "the README's name, typed in the program's folder"},
        {"customers.csv", "/", "/customers.csv", "the root folder adds no second slash"},
        {"customers.csv", "/home/ann/", "/home/ann/customers.csv", "a folder ending in a slash"},
        {"./customers.csv", "/home/ann", "/home/ann/customers.csv", "\"./\" names the folder itself"},
        {"././/customers.csv", "/home/ann", "/home/ann/customers.csv", "repeated \"./\" and a doubled slash"},
        {"../data/customers.csv", "/home/ann/work", "/home/ann/work/../data/customers.csv",
         "\"..\" stays: past a link it is not the folder above in the text"},
        {"~/customers.csv", "/home/ann", "/home/ann/~/customers.csv",
         "the readers open \"~\" as a folder of that name, and so does the project"},
        {"d\u00e9j\u00e0 vu/a b.csv", "/srv", "/srv/d\u00e9j\u00e0 vu/a b.csv", "blanks and letters beyond ASCII"},
        {"/data/customers.csv", "/home/ann", "/data/customers.csv", "an absolute name stays"},
        {"", "/home/ann", "", "no name stays no name"},
        {"customers.csv", "", "customers.csv", "an unknown folder (removed meanwhile) leaves the name as typed"},
    };
    // Both inputs go in as UTF-8 and the result comes back as UTF-8 bytes, so the row with
    // accented folder names compares byte for byte with its literal; a failing row prints its
    // reason.
    for (const Row& r : rows)
        EXPECT_EQ(absoluteTypedPath(wxString::FromUTF8(r.typed), wxString::FromUTF8(r.folder)).utf8_string(),
                  r.expected)
            << r.why;
}

} // namespace
