/*
 * Tests helpers used when loading input. ColumnNamer turns heading fields into distinct column
 * names and remembers every name it gave, so each case starts a fresh one. missingRecordMessage
 * picks the text shown when no record could be read, progressRange and scaleProgress fit 64-bit
 * file positions into an int progress range, and clearXmlDocument empties a document.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>
#include <cstring>
#include <string>

#include <wx/xml/xml.h>

#include "core/InputAnalysis.h"
#include "core/ProgressMonitor.h"
#include "core/XmlAnalysis.h"

namespace {

TEST(ColumnNamer, NumbersRepeatsOfEveryKindOfName)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> headings; // UTF-8, NULs included
        std::vector<std::string> expected;
    };
    using namespace std::string_literals;
    // headingName drops leading spaces and a leading byte-order mark, names a blank heading
    // "Column" plus its position, and numbers a repeat "name #n", skipping any n already taken:
    // after "x #2" and "x", the next "x" becomes "x #3". Names match exactly, case and NULs
    // included.
    const Case cases[] = {
        {"stripped duplicates", {"id", " name", " id", "id"}, {"id", "name", "id #2", "id #3"}},
        {"blank takes its position", {"a", "  ", "b"}, {"a", "Column2", "b"}},
        {"made-up name met by a heading", {"", "Column1"}, {"Column1", "Column1 #2"}},
        {"heading that looks numbered", {"x #2", "x", "x"}, {"x #2", "x", "x #3"}},
        {"names are case-sensitive", {"ID", "id"}, {"ID", "id"}},
        {"mark before the first heading", {"\xEF\xBB\xBFid", "b"}, {"id", "b"}},
        {"NUL in a repeated heading: numbered after the whole name", {"a\0b"s, "a\0b"s, "a"},
         {"a\0b"s, "a\0b #2"s, "a"}},
    };
    for (const Case& c : cases) {
        ColumnNamer namer;
        for (size_t i = 0; i < c.headings.size(); ++i)
            EXPECT_EQ(namer.headingName(wxString::FromUTF8(c.headings[i].data(), c.headings[i].size()),
                                        int(i + 1), true)
                          .utf8_string(),
                      c.expected[i])
                << c.what << ", position " << i + 1;
    }
}

TEST(ColumnNamer, WithoutNameLineFieldsAreIgnored)
{
    ColumnNamer namer;
    // With the third argument false the heading text is ignored and the position alone names the
    // column.
    EXPECT_EQ(namer.headingName("id", 1, false), "Column1");
    EXPECT_EQ(namer.headingName("id", 2, false), "Column2");
}

TEST(ColumnNamer, AddedColumnsGoThroughTheSameRule)
{
    ColumnNamer namer;
    namer.headingName("Column3", 1, true);
    namer.headingName("Column3 #2", 2, true);
    // addedName follows the same repeat rule: "Column3" and "Column3 #2" are taken, so position 3
    // gets "Column3 #3", while "Column4" is still free.
    EXPECT_EQ(namer.addedName(3), "Column3 #3");
    EXPECT_EQ(namer.addedName(4), "Column4");
}

TEST(ColumnNamer, ManyEqualHeadingsStayDistinct)
{
    ColumnNamer namer;
    std::set<wxString> seen;
    // The i-th "x" is numbered #i, so after 5000 headings the last one is "x #5000".
    for (int i = 1; i <= 5000; ++i)
        EXPECT_TRUE(seen.insert(namer.headingName("x", i, true)).second);
    EXPECT_TRUE(seen.count("x #5000"));
}

TEST(MissingRecordMessage, TellsWhatIsTrueOfTheFileOnce)
{
    struct Case
    {
        const char* why;
        bool readerFailed;
        bool afterHeadingLine;
        int64_t fileSize;
        const char* expected;
    };
    // A failed reader gives an empty text, so no second box follows its warning; otherwise size 0
    // means an empty file, a read heading line means only names, and any other size means no first
    // record.
    const Case cases[] = {
        {"the reader's warning already said why", true, false, 40, ""},
        {"nor a second box after the heading line", true, true, 40, ""},
        {"a reader failing on an empty file still told why", true, false, 0, ""},
        {"an empty file is empty", false, false, 0, "The input file is empty."},
        {"bytes without a record (blank lines, an offset past the end)", false, false, 12,
         "Cannot load first line from input file."},
        {"only the names line", false, true, 12, "No data found in input file (only column names)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(missingRecordMessage(c.readerFailed, c.afterHeadingLine, c.fileSize).utf8_string(),
                  std::string(c.expected))
            << c.why;
}

TEST(ProgressScale, FitsAnyFileSizeIntoTheDialogsRange)
{
    EXPECT_EQ(progressRange(1000), 1000);
    // Sizes up to INT_MAX pass unchanged; 0 becomes 1.
    EXPECT_EQ(progressRange(0), 1);
    EXPECT_EQ(progressRange(INT_MAX), INT_MAX);
    const int64_t big = int64_t(3) << 30;   // 3 GiB: negative as an int
    // 3 GiB is above INT_MAX, so it is scaled down; scaleProgress keeps the position's share of
    // the size on that range and clamps below 0 and above the size.
    const int range = progressRange(big);
    EXPECT_GT(range, 0);
    EXPECT_EQ(scaleProgress(big / 2, big), range / 2);
    EXPECT_EQ(scaleProgress(big, big), range);
    EXPECT_EQ(scaleProgress(big + 5, big), range);   // never past the maximum
    EXPECT_EQ(scaleProgress(-1, big), 0);
    EXPECT_EQ(scaleProgress(500, 1000), 500);
    EXPECT_EQ(scaleProgress(2000, 1000), 1000);
}

TEST(XmlDocumentClearing, FreesADeepDocumentWithoutRecursion)
{
    // Deep enough that the toolkit's recursive delete would overflow the stack.
    wxXmlDocument document;
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "a");
    document.SetRoot(root);
    wxXmlNode* last = root;
    // Each node made with a parent becomes its child, giving a chain a million deep.
    for (int i = 0; i < 1000000; ++i)
        last = new wxXmlNode(last, wxXML_ELEMENT_NODE, "a");
    clearXmlDocument(document);
    // Afterwards the document has no root, so IsOk reports false.
    EXPECT_EQ(document.GetRoot(), nullptr);
    EXPECT_FALSE(document.IsOk());
}

} // namespace
