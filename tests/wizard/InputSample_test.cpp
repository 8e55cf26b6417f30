// Reading and decoding the wizard's input sample.
#include <gtest/gtest.h>

#include "core/RecordParsers.h"
#include "core/ShownText.h"
#include "wizard/InputSample.h"
#include "wizard/RulerModel.h"

#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include <cstdio>
#include <string>

namespace {

// Each test gets its own mkdtemp folder under /tmp, removed recursively afterwards. file() writes
// the given bytes to a new numbered file there (f1, f2, ...) and returns its path.
class SampleFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qv-sample-XXXXXX";
        // ASSERT in SetUp stops the test when no folder could be made.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE); }
    wxString file(const std::string& bytes)
    {
        const wxString path = folder + wxString::Format("/f%d", ++count);
        wxFFile f(path, "wb");
        // f closes when it leaves scope, so the bytes are on disk before the path is used.
        f.Write(bytes.data(), bytes.size());
        return path;
    }
    wxString folder;
    int count = 0;
};

TEST(InputSample, DecodeTable)
{
    const std::string euro = "\xe2\x82\xac"; // three bytes in UTF-8
    struct Row {
        std::string bytes;
        const char* charset;
        bool fromStart;
        bool cut;
        bool ok;
        wxString text;
        const char* why;
    };
    // fromStart says the bytes begin at the file's start; cut says the read stopped at the sample
    // limit instead of the file's end. text starts as "stale" and is compared only on success.
    const Row rows[] = {
        {"", "UTF-8", true, false, true, "", "nothing read: an empty sample"},
        {"ab" + euro, "UTF-8", true, false, true, L"ab\u20ac", "whole characters"},
        {"abcdefgh" + euro.substr(0, 2), "UTF-8", true, true, true, "abcdefgh",
         "a character cut by the sample limit is dropped"},
        {"abcdefgh" + euro.substr(0, 1), "UTF-8", true, true, true, "abcdefgh", "also after its first byte"},
        {"ab" + euro.substr(0, 2), "UTF-8", true, false, false, "",
         "a file that itself ends inside a character is not UTF-8"},
        {"caf\xe9 na\xefve, and more", "UTF-8", true, true, false, "", "CP1252 bytes are not UTF-8"},
        {"abcdefgh\xff", "UTF-8", true, true, false, "", "a byte that starts nothing is no cut character"},
        {"abcdefgh\xe2\x28", "UTF-8", true, true, false, "", "nor a lead byte before a non-continuation"},
        {"abcdefgh\xc0\xaf", "UTF-8", true, false, false, "", "an overlong form is refused"},
        {"ab\xed\xa0\x80" "cd", "UTF-8", true, false, false, "", "an encoded surrogate is refused"},
        {"caf\xe9 na\xefve", "CP1252", true, false, true, L"caf\u00e9 na\u00efve", "the right code page"},
        {"abcdefgh\x81", "CP1252", true, false, false, "",
         "a file that itself ends in a byte the code page lacks is refused"},
        {"abcdefgh\x81", "CP1252", true, true, true, "abcdefgh",
         "a sample cut by the limit may give up its last bytes"},
        {"abcdefgh\x81" "ijklmnopq", "CP1252", true, true, false, "",
         "a byte the code page lacks before the last seven is refused"},
        {"\xef\xbb\xbf" "a;b", "UTF-8", true, false, true, "a;b", "a byte-order mark at the file's start is skipped"},
        {"\xef\xbb\xbf" "a;b", "UTF-8", false, false, true, L"\ufeffa;b", "after an offset it is data"},
        {"abc", "NO-SUCH-SET", true, false, false, "", "an unknown character set decodes nothing"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        wxString text = "stale";
        EXPECT_EQ(decodeSample(r.bytes, r.charset, r.fromStart, r.cut, text), r.ok);
        if (r.ok) {
            EXPECT_EQ(text, r.text);
        }
    }
}

TEST(InputSample, RecordsAreCutByCharacters)
{
    struct Row { wxString text; unsigned length; wxString expected; const char* why; };
    // Length 0 keeps the text's own lines; a positive length cuts every length characters and ends
    // each record with CR LF.
    const Row rows[] = {
        {"a\nb", 0, "a\nb", "no record length: the file's own lines"},
        {"abcdef", 3, "abc\r\ndef\r\n", "exact records"},
        {"abcdefg", 3, "abc\r\ndef\r\ng\r\n", "a short last record"},
        {"a\r\nbc\nd", 4, "a..b\r\nc.d\r\n", "line breaks inside a record show as dots"},
        {"AB123\rCD456\rEF789\r", 0, "AB123.CD456.EF789\r",
         "a lone CR is no line end for the reader; a CR at the end ends the last line"},
        {"a\r\nb\rc\nd", 0, "a\r\nb.c\nd", "only LF and CR LF end lines"},
        {L"\u00e9\u00e9\u00e9\u00e9", 2, L"\u00e9\u00e9\r\n\u00e9\u00e9\r\n", "characters, not bytes"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        EXPECT_EQ(cutIntoRecords(r.text, r.length), r.expected);
    }
    // 250 characters in records of 100 give two full records and a last one of 50, each ended by
    // CR LF.
    wxString long250(L'x', 250);
    const wxString cut = cutIntoRecords(long250, 100);
    EXPECT_EQ(cut, wxString(L'x', 100) + "\r\n" + wxString(L'x', 100) + "\r\n" + wxString(L'x', 50) + "\r\n");
}

TEST_F(SampleFiles, ANulByteIsShownInEveryCharacterSet)
{
    // A NUL must come out as the ruler's mark in both decoded and text, for UTF-8, a code page and
    // UTF-16LE alike.
    const wxString mark{wxUniChar(shownNulMark)};
    struct Row { std::string bytes; const char* charset; unsigned length; wxString decoded; wxString text; const char* why; };
    // The std::string lengths are given explicitly because the literals contain NULs.
    const Row rows[] = {
        {std::string("1;A\0B\n2;C\n", 10), "UTF-8", 0, "1;A" + mark + "B\n2;C\n", "1;A" + mark + "B\n2;C\n",
         "UTF-8, the file's own lines"},
        {std::string("AB\0DEF", 6), "UTF-8", 3, "AB" + mark + "DEF", "AB" + mark + "\r\nDEF\r\n",
         "records of three: the NUL is one column"},
        {std::string("\0x\xe9\n", 4), "CP1252", 0, mark + L"x\u00e9\n", mark + L"x\u00e9\n", "a code page"},
        {std::string("A\0\0\0B\0", 6), "UTF-16LE", 0, "A" + mark + "B", "A" + mark + "B",
         "UTF-16: a NUL character of two zero bytes"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        // Reads from offset 0 with r.length as the record length.
        const InputSample s = loadInputSample(file(r.bytes), r.charset, 0, r.length);
        EXPECT_EQ(s.status, SampleStatus::ok);
        EXPECT_EQ(s.decoded, r.decoded);
        EXPECT_EQ(s.text, r.text);
    }
}

TEST_F(SampleFiles, ReadsFromOffsetsAndReportsFailures)
{
    const wxString small = file("0123456789");
    struct Row { wxString path; int64_t offset; SampleStatus status; wxString text; const char* why; };
    // (1 << 32) + 4 is 4294967300, which would read as offset 4 if cut to 32 bits.
    const Row rows[] = {
        {small, 0, SampleStatus::ok, "0123456789", "from the start"},
        {small, 4, SampleStatus::ok, "456789", "an offset counts bytes"},
        {small, 10, SampleStatus::ok, "", "an offset at the end: empty"},
        {small, (int64_t(1) << 32) + 4, SampleStatus::ok, "",
         "a 64-bit offset far beyond the end stays there instead of wrapping to 4"},
        {file(""), 0, SampleStatus::ok, "", "an empty file"},
        {folder + "/missing", 0, SampleStatus::cannotOpen, "", "no such file"},
        {folder, 0, SampleStatus::cannotOpen, "", "a folder is no input file"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        // Read with no record length, so text holds the file's own lines.
        const InputSample s = loadInputSample(r.path, "UTF-8", r.offset, 0);
        EXPECT_EQ(s.status, r.status);
        EXPECT_EQ(s.text, r.text);
    }
}

TEST_F(SampleFiles, ACharacterAcrossTheSampleLimitIsDropped)
{
    // The euro sign's three bytes straddle byte 40000.
    std::string bytes(inputSampleBytes - 1, 'a');
    // With inputSampleBytes - 1 letters before it, only the euro's first byte falls inside the
    // sample. The result keeps the letters and drops the partial character.
    bytes += "\xe2\x82\xac" "tail";
    const InputSample s = loadInputSample(file(bytes), "UTF-8", 0, 0);
    ASSERT_EQ(s.status, SampleStatus::ok);
    EXPECT_EQ(s.text, wxString('a', inputSampleBytes - 1));

    // The invalid bytes sit at position 2, far from any cut, so they are a decode failure and not
    // a cut character.
    const InputSample bad = loadInputSample(file("ab\xff\xfe" "cdefghij"), "UTF-8", 0, 0);
    EXPECT_EQ(bad.status, SampleStatus::cannotDecode) << "invalid bytes near the start";
}

TEST_F(SampleFiles, TheRulerCountsColumnsAsTheReaderCuts)
{
    // With a byte-order mark, the first real character is column 0.
    const wxString path = file("\xef\xbb\xbf" "AAAABBBB\nCCCCDDDD\n");
    const InputSample s = loadInputSample(path, "UTF-8", 0, 0);
    EXPECT_EQ(s.text, "AAAABBBB\nCCCCDDDD\n");
    // With records of 4, the first record is the first four letters after the mark, not the mark
    // and three letters.
    const InputSample cut = loadInputSample(path, "UTF-8", 0, 4);
    EXPECT_EQ(cut.text.substr(0, 6), "AAAA\r\n");
}

// The ruler's lines are the records the fixed-width reader cuts, whatever
// the line ends, so that markers are set on what will be imported; lines
// that the reader refuses are shown as it would have cut them.
TEST_F(SampleFiles, TheRulerShowsTheRecordsTheReaderCuts)
{
    struct Row { std::string bytes; unsigned length; bool refused; const char* why; };
    // For each line-end style, the ruler's lines must equal the records FlatFile reads. The
    // records are made comparable by showing CR and LF as '.' and a tab as a space.
    const Row rows[] = {
        {"AB123\rCD456\rEF789\r", 0, true, "CR-only line ends: one line, which the reader refuses"},
        {"AB123\r\nCD456\r\nEF789\r\n", 0, false, "CR LF"},
        {"AB123\nCD456\nEF789", 0, false, "LF, the last line without one"},
        {"AB123\rCD\r\nEF\n\r\nGH\r", 0, false, "mixed, with an empty line"},
        {"AB\t12\nCD\t34\n", 0, false, "a tab is one column"},
        {"AB123\r\nCD456\r\nX", 4, false, "fixed length: line ends are record text"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        const wxString path = file(r.bytes);
        const InputSample s = loadInputSample(path, "UTF-8", 0, r.length);
        ASSERT_EQ(s.status, SampleStatus::ok);
        RulerModel ruler;
        ruler.setTabSize(1); // as the wizard sets it
        ruler.setText(s.text);

        // The reader opens the same path with the same charset and record length as the sample.
        FlatFile reader(path, "UTF-8", {}, 0, static_cast<int>(r.length));
        ASSERT_TRUE(reader.isOpened());
        // Warnings are discarded; refusal is read from hasError below.
        reader.setWarningHandler([](const wxString&) {});
        std::vector<wxString> records;
        std::vector<wxString> fields;
        while (reader.getRecord(fields)) {
            wxString record;
            // A record's fields are joined back into one string so it compares with a ruler line.
            for (const wxString& f : fields)
                record += f;
            record.Replace("\r", ".");
            record.Replace("\n", ".");
            record.Replace("\t", " ");
            records.push_back(record);
        }
        EXPECT_EQ(reader.hasError(), r.refused);
        if (r.refused) {
            EXPECT_TRUE(records.empty()) << "nothing of a refused file is read as records";
            // The refused CR-only file still shows in the ruler as its single uncut line.
            EXPECT_EQ(ruler.getLines().size(), 1u);
            continue;
        }
        EXPECT_EQ(ruler.getLines(), records);
    }
}

} // namespace
