// Delimited and fixed-width readers over a corpus of inputs: every case says
// which records come out, or which failure (with its byte offset) stops them.
#include "core/RecordParsers.h"

#include <gtest/gtest.h>
#include <wx/log.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Record = std::vector<std::string>;
using Records = std::vector<Record>;

// Sentinel for errorOffset: the read must end cleanly with no warning at all.
constexpr int64_t noError = -1;
// Sentinel for a failure that must give exactly one warning whose text need not name an offset, as
// for an unknown character-set name.
constexpr int64_t errorWithoutOffset = -2;

// What one full read produced: every record returned, whether the reader reported an error once
// getRecord stopped, and every warning text in order of arrival.
struct Outcome
{
    Records records;
    bool error = false;
    std::vector<std::string> warnings;
};

// A fresh folder per test process for the generated inputs.
class TempDir
{
public:
    // mkdtemp replaces the XXXXXX in place; on failure path stays empty, which callers check
    // before writing.
    TempDir()
    {
        char templ[] = "/tmp/qv-records-XXXXXX";
        const char* made = mkdtemp(templ);
        if (made)
            path = made;
    }
    // Removes the folder and all files in it through the shell; nothing runs when creation failed.
    ~TempDir()
    {
        if (!path.empty())
            std::system(("rm -rf '" + path + "'").c_str());
    }
    // Writes the bytes in binary mode so CR, LF and NUL reach the file unchanged. Reusing a name
    // truncates the earlier file. Returns the full path.
    std::string write(const std::string& name, const std::string& bytes) const
    {
        const std::string file = path + "/" + name;
        std::ofstream out(file, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return file;
    }
    std::string path;
};

// The corpus folder comes from QV_TEST_DATA, else from tests/data relative to the working
// directory.
std::string dataFile(const char* name)
{
    const char* dir = std::getenv("QV_TEST_DATA");
    return std::string(dir ? dir : "tests/data") + "/records/" + name;
}

wxString fromUtf8(const std::string& text)
{
    // The length is passed explicitly so an embedded NUL does not cut the text short.
    return wxString::FromUTF8(text.data(), text.size());
}

// Reads records until getRecord returns false, then asks hasError whether that stop was a failure
// or the end of the data. The warning handler collects every message, so a failure can be checked
// for being reported exactly once.
Outcome readAll(FileLoader& reader)
{
    Outcome out;
    reader.setWarningHandler([&out](const wxString& message) {
        out.warnings.push_back(std::string(message.utf8_str()));
    });
    std::vector<wxString> fields;
    while (reader.getRecord(fields)) {
        Record record;
        // Each field is turned back into UTF-8 bytes so records compare directly with the byte
        // strings in the cases.
        for (const wxString& f : fields)
            record.push_back(f.utf8_string());
        out.records.push_back(record);
        if (out.records.size() > 100000)
            break;   // a reader that never ends must not hang the test
    }
    out.error = reader.hasError();
    return out;
}

// Delimiter, qualifier and separator arrive as UTF-8 bytes and are converted, so multi-character
// and multi-byte settings reach the reader intact.
Outcome readCsv(const std::string& file, const char* charset, const std::string& delimiter,
                const std::string& qualifier, const std::string& separator)
{
    CSV reader(file, charset, fromUtf8(delimiter), fromUtf8(qualifier), fromUtf8(separator));
    return readAll(reader);
}

Outcome readFlat(const std::string& file, const char* charset, std::set<unsigned int> offsets,
                 int64_t firstRecordOffset, int recordLength)
{
    FlatFile reader(file, charset, offsets, firstRecordOffset, recordLength);
    return readAll(reader);
}

// Checks the failure part of an outcome: one warning exactly when failing,
// naming the byte offset where the bad data starts.
void expectError(const Outcome& out, int64_t errorOffset, const std::string& where)
{
    if (errorOffset == noError) {
        EXPECT_FALSE(out.error) << where << ": a clean end was reported as a failure";
        // The streamed message is evaluated only when the expectation fails, that is when a
        // warning exists, so warnings[0] is not read on an empty list.
        EXPECT_TRUE(out.warnings.empty()) << where << ": unexpected warning " << out.warnings[0];
        return;
    }
    EXPECT_TRUE(out.error) << where << ": a failure was reported as the end of the data";
    // ASSERT leaves the function when the count is wrong, so the offset check below can read
    // warnings[0].
    ASSERT_EQ(out.warnings.size(), 1u) << where << ": the failure must be reported once";
    if (errorOffset != errorWithoutOffset) {
        const std::string named = "offset " + std::to_string(errorOffset);
        const size_t at = out.warnings[0].find(named);
        const size_t after = at + named.size();
        // The next character must not be a digit, so "offset 4" does not match inside "offset 45";
        // if find fails, the && stops before the character after it is read.
        EXPECT_TRUE(at != std::string::npos &&
                    (after == out.warnings[0].size() || !std::isdigit(static_cast<unsigned char>(out.warnings[0][after]))))
            << where << ": warning does not name offset " << errorOffset << ": " << out.warnings[0];
    }
}

// A delimited-reader case: the input either as inline bytes or as a corpus file name, the reader
// settings, the records expected before any failure, and the expected failure offset or a
// sentinel.
struct CsvCase
{
    const char* name;
    std::string bytes;   // the input, or empty when file names a corpus file
    const char* file;
    const char* charset;
    std::string delimiter, qualifier, separator;   // empty separator = automatic
    Records expected;
    int64_t errorOffset;
};

// Builds a string with an explicit length so literals containing NUL bytes keep everything after
// the NUL.
std::string bytes(const char* text, size_t n) { return std::string(text, n); }

const std::vector<CsvCase>& csvCases()
{
    // Failure offsets count bytes from the file's start, and records before the failure still come
    // out. Examples: after "a,b\n" (4 bytes) the unclosed quote sits at 4. After a two-byte
    // sequence plus ",x\n" (5 bytes) it sits at 5. With a 3-byte mark, a two-byte sequence and a
    // LF, it sits at 6. The static vector is built once, on the first call.
    static const std::vector<CsvCase> cases = {
        {"qualified fields with delimiter and doubled qualifier", "a,'b,c','d''e'\n", nullptr, "UTF-8", ",", "'", "",
         {{"a", "b,c", "d'e"}}, noError},
        {"line breaks inside a qualified field", "\"x\r\ny\nz\",2\n3,\"\"\n", nullptr, "UTF-8", ",", "\"", "",
         {{"x\r\ny\nz", "2"}, {"3", ""}}, noError},
        {"qualifier inside an unqualified field is text", "ab'c,d\n", nullptr, "UTF-8", ",", "'", "",
         {{"ab'c", "d"}}, noError},
        {"stray qualifier inside a qualified field", "'ab'c',d\n", nullptr, "UTF-8", ",", "'", "",
         {{"ab'c", "d"}}, noError},
        {"empty fields and a leading delimiter", ",a,,\n", nullptr, "UTF-8", ",", "\"", "",
         {{"", "a", "", ""}}, noError},
        {"empty lines give one empty field", "a\n\nb\n", nullptr, "UTF-8", ",", "", "",
         {{"a"}, {""}, {"b"}}, noError},
        {"CR LF, LF and CR mixed", "a\r\nb\nc\rd\r\n", nullptr, "UTF-8", ",", "", "",
         {{"a"}, {"b"}, {"c"}, {"d"}}, noError},
        {"LF CR ends two records", "a\n\rb\n", nullptr, "UTF-8", ",", "", "",
         {{"a"}, {""}, {"b"}}, noError},
        {"configured CR LF keeps a lone LF as text", "a\nb\r\nc\r\n", nullptr, "UTF-8", ",", "", "\r\n",
         {{"a\nb"}, {"c"}}, noError},
        {"multi-character delimiter, qualifier and separator",
         "x::##a::b####c##::##d||e##||y::::z||", nullptr, "UTF-8", "::", "##", "||",
         {{"x", "a::b##c", "d||e"}, {"y", "", "z"}}, noError},
        {"tab delimiter", "a\tb\t\"c\td\"\n", nullptr, "UTF-8", "\t", "\"", "",
         {{"a", "b", "c\td"}}, noError},
        {"last record without a separator", "a,b\nc,d", nullptr, "UTF-8", ",", "", "",
         {{"a", "b"}, {"c", "d"}}, noError},
        {"last record ending with a delimiter", "a,", nullptr, "UTF-8", ",", "", "",
         {{"a", ""}}, noError},
        {"qualified last field closed by the end of the data", "a,\"b\"", nullptr, "UTF-8", ",", "\"", "",
         {{"a", "b"}}, noError},
        {"CR at the very end", "a\r", nullptr, "UTF-8", ",", "", "",
         {{"a"}}, noError},
        {"empty file", "", nullptr, "UTF-8", ",", "\"", "", {}, noError},
        {"empty delimiter takes each record whole", "a,b\nc", nullptr, "UTF-8", "", "", "",
         {{"a,b"}, {"c"}}, noError},
        {"unclosed qualifier at the end", "a,b\n\"cd,e\nf", nullptr, "UTF-8", ",", "\"", "",
         {{"a", "b"}}, 4},
        {"unclosed qualifier offset counts bytes", "\xc3\xa9,x\n\"\xe2\x82\xac", nullptr, "UTF-8", ",", "\"", "",
         {{"\xc3\xa9", "x"}}, 5},
        {"doubled qualifier at the end is no closing", "'ab''", nullptr, "UTF-8", ",", "'", "",
         {}, 0},
        {"byte-order mark before a qualified field", "\xef\xbb\xbf\"a\",b\n", nullptr, "UTF-8", ",", "\"", "",
         {{"a", "b"}}, noError},
        {"unclosed qualifier offset counts the byte-order mark", "\xef\xbb\xbf\xc3\xa9\n\"x", nullptr, "UTF-8", ",", "\"", "",
         {{"\xc3\xa9"}}, 6},
        {"unknown character-set name", "a,b\n", nullptr, "WIN1250", ",", "", "", {}, errorWithoutOffset},
        {"invalid UTF-8 in a short file", "a,b\n\xff\n", nullptr, "UTF-8", ",", "", "", {}, 4},
        {"embedded NUL stays text", bytes("a\0b,c\n", 6), nullptr, "UTF-8", ",", "", "",
         {{bytes("a\0b", 3), "c"}}, noError},
        {"byte-order mark file", "", "bom-utf8.csv", "UTF-8", ",", "\"", "",
         {{"id", "name"}, {"1", "\xc5\xbe\xc3\xa1k"}}, noError},
        {"Latin-1 file", "", "latin1.csv", "ISO-8859-1", ";", "\"", "",
         {{"name", "city"}, {"Jos\xc3\xa9", "M\xc3\xa1laga"},
          {"Fran\xc3\xa7ois; fils", "Cr\xc3\xa8me \"br\xc3\xbbl\xc3\xa9\x65\""}}, noError},
        {"WIN1250 file", "", "win1250.csv", "CP1250", ",", "", "",
         {{"\xc5\xa0lechta", "\xc4\x8d\x65sk\xc3\xbd", "\xc5\xbe\xc3\xa1k"}, {"Plze\xc5\x88", "\xc4\x85", "x"}},
         noError},
    };
    return cases;
}

// Cases with a corpus name read that file; the others are written as case0, case1 and so on, with
// n counting only written cases.
TEST(RecordParsers, DelimitedCorpus)
{
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    int n = 0;
    for (const CsvCase& c : csvCases()) {
        const std::string file = c.file ? dataFile(c.file) : dir.write("case" + std::to_string(n++), c.bytes);
        const Outcome out = readCsv(file, c.charset, c.delimiter, c.qualifier, c.separator);
        EXPECT_EQ(out.records, c.expected) << c.name;
        expectError(out, c.errorOffset, c.name);
    }
}

// A fixed-width case: offsets are cut positions in characters, firstRecordOffset is the byte count
// skipped before the first record, and recordLength 0 gives line-based records while a positive
// length gives records of that many characters regardless of line ends.
struct FlatCase
{
    const char* name;
    std::string bytes;
    const char* file;
    std::set<unsigned int> offsets;
    int64_t firstRecordOffset;
    int recordLength;
    Records expected;
    int64_t errorOffset;
};

TEST(RecordParsers, FixedWidthCorpus)
{
    // Offsets again count bytes from the file's start. In "AB123\r…" the first CR is at 5. After
    // "AB123\n" (6 bytes) plus "CD456", the CR is at 11. Skipping "HDR\n" (4 bytes) and then two
    // two-byte sequences puts the CR at 8. A bad sequence after "ab\n" starts at 3.
    const std::vector<FlatCase> cases = {
        {"cut offsets inside, at and beyond the line", "ABCDEFGHIJKL\nABCDEFGHIJ\nABC\n", nullptr, {5, 10}, 0, 0,
         {{"ABCDE", "FGHIJ", "KL"}, {"ABCDE", "FGHIJ"}, {"ABC"}}, noError},
        {"CR LF lines and an empty line", "ABCDEFG\r\n\r\nXY\r\n", nullptr, {3}, 0, 0,
         {{"ABC", "DEFG"}, {}, {"XY"}}, noError},
        {"no offsets: the whole line", "one two\nthree\n", nullptr, {}, 0, 0,
         {{"one two"}, {"three"}}, noError},
        {"positions count characters, not bytes", "\xc3\xa9\xc3\xa9\xe2\x82\xacxx\n", nullptr, {2}, 0, 0,
         {{"\xc3\xa9\xc3\xa9", "\xe2\x82\xacxx"}}, noError},
        {"last line without LF", "ab\ncd\r", nullptr, {}, 0, 0, {{"ab"}, {"cd"}}, noError},
        {"trailing blanks without LF give nothing", "ab\n  \r", nullptr, {}, 0, 0, {{"ab"}}, noError},
        {"lines that end in CR only are refused, not read as one record", "AB123\rCD456\rEF789\r", nullptr, {2},
         0, 0, {}, 5},
        {"CR-only lines after the last LF are refused after the records before", "AB123\nCD456\rEF789\r", nullptr,
         {2}, 0, 0, {{"AB", "123"}}, 11},
        {"CR-only lines without a CR at the end", "AB\rCD", nullptr, {}, 0, 0, {}, 2},
        {"the offset of a CR-only line end counts bytes and the skipped header",
         "HDR\n\xc3\xa9\xc3\xa9\rx\r", nullptr, {}, 4, 0, {}, 8},
        {"a CR inside a line that ends in LF is text of the line", "AB\rCD\nEF\r\n", nullptr, {3}, 0, 0,
         {{"AB\r", "CD"}, {"EF"}}, noError},
        {"fixed record length, short last record", "AABBBBCCDDDDEE", nullptr, {2}, 0, 6,
         {{"AA", "BBBB"}, {"CC", "DDDD"}, {"EE"}}, noError},
        {"fixed record length, line end after the last record", "AABBBBCCDDDD\r\n", nullptr, {2}, 0, 6,
         {{"AA", "BBBB"}, {"CC", "DDDD"}}, noError},
        {"fixed record length keeps line ends in the records", "AB\r\nCD\r\n", nullptr, {}, 0, 3,
         {{"AB\r"}, {"\nCD"}}, noError},
        {"first-record offset skips a byte-order mark", "\xef\xbb\xbfhello\n", nullptr, {}, 3, 0,
         {{"hello"}}, noError},
        {"byte-order mark at offset 0 is dropped", "\xef\xbb\xbfhello\n", nullptr, {2}, 0, 0,
         {{"he", "llo"}}, noError},
        {"first-record offset beyond the end", "abc\n", nullptr, {}, 100, 0, {}, noError},
        {"invalid UTF-8", "ab\n\xc3\x28\n", nullptr, {}, 0, 0, {{"ab"}}, 3},
        {"lines with header skipped", "", "fixed-lines.txt", {5, 15}, 21, 0,
         {{"00001", "Smith     ", "Boston"}, {"00002", "\xc3\x89mile     ", "Paris"}, {"00003", "Li"}, {}},
         noError},
        {"lines with header read", "", "fixed-lines.txt", {5, 15}, 0, 0,
         {{"ID   ", "NAME      ", "CITY"}, {"00001", "Smith     ", "Boston"},
          {"00002", "\xc3\x89mile     ", "Paris"}, {"00003", "Li"}, {}},
         noError},
        {"record length after a header", "", "fixed-records.txt", {4}, 4, 9,
         {{"0001", "Alpha"}, {"0002", "Beta "}, {"0003", "Gamma"}}, noError},
    };
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    int n = 0;
    for (const FlatCase& c : cases) {
        const std::string file = c.file ? dataFile(c.file) : dir.write("flat" + std::to_string(n++), c.bytes);
        // Every fixed-width case is read as UTF-8.
        const Outcome out = readFlat(file, "UTF-8", c.offsets, c.firstRecordOffset, c.recordLength);
        EXPECT_EQ(out.records, c.expected) << c.name;
        expectError(out, c.errorOffset, c.name);
    }
}

// Moves a record full of multi-byte characters, CR LF, a two-character
// delimiter and a two-character qualifier across the first block boundary,
// one byte at a time, so that every one of them is cut by it once.
TEST(RecordParsers, ConstructsAcrossTheBlockBoundary)
{
    // A record whose first field, qualified by ##, holds multi-byte sequences, the :: delimiter, a
    // doubled qualifier and CR LF, followed by a second qualified field and a final "end" record.
    const std::string tricky = "##\xc3\xa9\xe2\x82\xac::\xf0\x9d\x84\x9e####x\r\n##::q\xc3\xa9\r\nend\r\n";
    const Record trickyFields = {"\xc3\xa9\xe2\x82\xac::\xf0\x9d\x84\x9e##x\r\n", "q\xc3\xa9"};
    const std::string line = "\xc3\xa9\xe2\x82\xac\xf0\x9d\x84\x9e" "abcdef\r\n";
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    const size_t block = FileLoader::blockSize;
    // The head, filler bytes long, puts the tricky record at offset filler. The sweep runs from a
    // start where it ends 2 bytes before the block boundary to one where it starts 2 bytes after
    // it, so the boundary falls inside each of its bytes once.
    for (size_t filler = block - tricky.size() - 2; filler <= block + 2; ++filler) {
        // Filler minus 2 F's plus CR LF makes the head exactly filler bytes and one record of its
        // own.
        const std::string head = std::string(filler - 2, 'F') + "\r\n";
        const std::string where = "filler of " + std::to_string(filler) + " bytes";

        // The same bytes are read with automatic line ends and with CR LF configured explicitly.
        for (const char* separator : {"", "\r\n"}) {
            const std::string file = dir.write("sweep.csv", head + tricky);
            const Outcome out = readCsv(file, "UTF-8", "::", "##", separator);
            const Records expected = {{head.substr(0, filler - 2)}, trickyFields, {"end"}};
            EXPECT_EQ(out.records, expected) << where << ", separator '" << separator << "'";
            expectError(out, noError, where);
        }

        const std::string flat = dir.write("sweep.txt", head + line + line);
        // Cuts at characters 2 and 4 split the head's F's into "FF", "FF" and the remaining filler
        // minus 6 F's.
        const Outcome out = readFlat(flat, "UTF-8", {2, 4}, 0, 0);
        // Positions count characters, so the multi-byte sequences stay whole: the first two
        // characters, the next two, and the rest.
        const Record lineFields = {"\xc3\xa9\xe2\x82\xac", "\xf0\x9d\x84\x9e" "a", "bcdef"};
        const Records expected = {{"FF", "FF", head.substr(4, filler - 6)}, lineFields, lineFields};
        EXPECT_EQ(out.records, expected) << where;
        expectError(out, noError, where);
    }
}

// Random records written with full quoting rules and read back: long fields
// over many blocks, every special text inside fields, thousands of records.
TEST(RecordParsers, RandomRecordsReadBackExactly)
{
    // separator is what the reader is told (empty means automatic), while writtenSeparator is what
    // actually ends each written record.
    struct Format
    {
        std::string delimiter, qualifier, separator, writtenSeparator;
    };
    const std::vector<Format> formats = {
        {",", "\"", "", "\r\n"},
        {";", "'", "\n", "\n"},
        {"<|>", "~~", "#END#", "#END#"},
    };
    // The pieces include every delimiter, qualifier and separator text in use, plus fragments such
    // as "~" and "|" that only partly match them.
    const std::vector<std::string> pieces = {"a", "Z", "0", " ", "\xc3\xa9", "\xe2\x82\xac",
                                             "\xf0\x9d\x84\x9e", "\r", "\n", "\r\n", ",", ";",
                                             "<|>", "~", "~~", "\"", "'", "#END#", "|"};
    // A fixed seed makes every run write the same records.
    std::mt19937 rng(12345);
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    for (const Format& f : formats) {
        Records expected;
        std::string text;
        for (int r = 0; r < 1500; ++r) {
            Record record;
            // Each record gets 1 to 5 fields.
            const int fieldCount = 1 + static_cast<int>(rng() % 5);
            for (int i = 0; i < fieldCount; ++i) {
                std::string value;
                // Now and then a field far longer than a block.
                const int length = rng() % 50 == 0 ? 3000 : static_cast<int>(rng() % 12);
                for (int k = 0; k < length; ++k)
                    value += pieces[rng() % pieces.size()];
                record.push_back(value);
                // Every field is wrapped in the qualifier, and each occurrence of the qualifier
                // inside the value is doubled, scanning left to right.
                std::string quoted = f.qualifier;
                for (size_t pos = 0; pos < value.size();) {
                    if (value.compare(pos, f.qualifier.size(), f.qualifier) == 0) {
                        quoted += f.qualifier + f.qualifier;
                        pos += f.qualifier.size();
                    } else {
                        quoted += value[pos++];
                    }
                }
                quoted += f.qualifier;
                // The delimiter goes only between fields, never before the first.
                if (i > 0)
                    text += f.delimiter;
                text += quoted;
            }
            text += f.writtenSeparator;
            expected.push_back(record);
        }
        const std::string file = dir.write("random.csv", text);
        const Outcome out = readCsv(file, "UTF-8", f.delimiter, f.qualifier, f.separator);
        // ASSERT stops at the first mismatch rather than reporting every record after it.
        ASSERT_EQ(out.records.size(), expected.size()) << "delimiter " << f.delimiter;
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(out.records[i], expected[i]) << "record " << i << ", delimiter " << f.delimiter;
        expectError(out, noError, "random records");
    }
}

// Fields of several megabytes (the text buffer outgrows the heap and is
// remapped, the field strings are filled by the large-field copy) and a
// record of thousands of fields (the field list grows by swapping) come out
// whole, and the record after them still parses.
TEST(RecordParsers, MegabyteFieldsAndThousandsOfFieldsReadBackExactly)
{
    std::mt19937 rng(99);
    // A 3,000,000-byte plain field and a 2,500,000-piece qualified field; quoted is the on-disk
    // form of quotedValue.
    std::string plain, quotedValue, quoted = "\"";
    for (size_t i = 0; i < 3000000; ++i)
        plain += static_cast<char>('a' + rng() % 26);
    for (size_t i = 0; i < 2500000; ++i) {
        const unsigned pick = rng() % 64;
        // Each of quote, comma, LF and a multi-byte sequence is picked with a chance of 1 in 64;
        // the rest are "x".
        const std::string piece = pick == 0 ? "\"" : pick == 1 ? "," : pick == 2 ? "\n" : pick == 3 ? "\xc3\xa9" : "x";
        quotedValue += piece;
        quoted += piece == "\"" ? "\"\"" : piece;
    }
    quoted += "\"";
    Record many;
    std::string manyLine;
    for (int i = 0; i < 5000; ++i) {
        // Every seventh field of the 5000 is empty, so runs of adjacent delimiters occur.
        many.push_back(i % 7 == 0 ? std::string() : "f" + std::to_string(i));
        manyLine += (i ? "," : "") + many.back();
    }
    TempDir dir;
    // Three records: the two huge fields, the wide record, and a short last record that shows
    // parsing resumes after them.
    const std::string file = dir.write("large.csv", plain + "," + quoted + "\n" + manyLine + "\nlast,row\n");
    const Outcome out = readCsv(file, "UTF-8", ",", "\"", "");
    ASSERT_EQ(out.records.size(), 3u);
    // == inside EXPECT_TRUE keeps gtest from printing megabyte strings when it fails.
    EXPECT_TRUE(out.records[0] == (Record{plain, quotedValue})) << "megabyte fields changed";
    EXPECT_EQ(out.records[1], many);
    EXPECT_EQ(out.records[2], (Record{"last", "row"}));
    expectError(out, noError, "large fields");
}

TEST(RecordParsers, UndecodableDataLaterInTheFileStopsWithItsBlockOffset)
{
    // The records of the good first block come out; the bad second block
    // stops the reading as a failure, not as the end of the data.
    std::string text;
    for (int i = 0; i < 128; ++i)
        text += "abcdef\n";   // 7 * 128 = 896 bytes
    // The bad byte sits at 896 + 300 = 1196, but the expected offset is blockSize, the start of
    // the block that holds it.
    text += std::string(300, 'x') + "\xff" + "yz\n" + std::string(100, 'z');
    TempDir dir;
    const Outcome out = readCsv(dir.write("bad.csv", text), "UTF-8", ",", "", "");
    EXPECT_EQ(out.records.size(), 128u);
    expectError(out, static_cast<int64_t>(FileLoader::blockSize), "second block");
}

TEST(RecordParsers, UnclosedQualifierFarIntoTheFileNamesItsByteOffset)
{
    // Multi-byte characters before the field make characters and bytes
    // differ; thousands of parsed records before it have been dropped.
    std::string text;
    int records = 0;
    // Records are added until the text passes 5000 bytes; records counts them all.
    for (; text.size() < 5000; ++records)
        text += "\xc3\xa9t\xc3\xa9,\xe2\x82\xac" + std::to_string(records) + "\n";
    // The qualifier follows "x,", 2 bytes after the end of the text so far.
    const int64_t fieldStart = static_cast<int64_t>(text.size()) + 2;
    // The field is never closed, so the reader must fail instead of returning it as the last
    // record.
    text += "x,\"never closed, " + std::string(3000, 'q');
    TempDir dir;
    const Outcome out = readCsv(dir.write("unclosed.csv", text), "UTF-8", ",", "\"", "");
    EXPECT_EQ(static_cast<int>(out.records.size()), records);
    expectError(out, fieldStart, "unclosed field after many records");
}

TEST(RecordParsers, OffsetsBeyondFourGigabytes)
{
    // A sparse file: the first-record offset skips 5 GiB of holes unread, and
    // a bad byte after it is reported with its full 64-bit offset.
    TempDir dir;
    const std::string file = dir.write("sparse.txt", "");
    // 5 << 30 bytes is 5 GiB, past what a 32-bit offset can hold.
    const int64_t start = int64_t(5) << 30;
    {
        // "r+b" opens the existing empty file without truncating it; seeking past its end and
        // writing leaves holes before start.
        FILE* f = std::fopen(file.c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(fseeko(f, start, SEEK_SET), 0);
        // "abc\n" plus blockSize minus 4 y's fill exactly one block, so the bad byte opens the
        // next block at start plus blockSize.
        std::string tail = "abc\n" + std::string(FileLoader::blockSize - 4, 'y') + "\xff\n";
        ASSERT_EQ(std::fwrite(tail.data(), 1, tail.size(), f), tail.size());
        std::fclose(f);
    }
    FlatFile reader(file, "UTF-8", {}, start, 0);
    // The size counts the holes, the full block and the two final bytes.
    EXPECT_EQ(reader.getFileSize(), start + int64_t(FileLoader::blockSize) + 2);
    const Outcome out = readAll(reader);
    ASSERT_FALSE(out.records.empty());
    // The record before the bad block comes out first.
    EXPECT_EQ(out.records[0], Record{"abc"});
    expectError(out, start + int64_t(FileLoader::blockSize), "5 GiB offset");
}

TEST(RecordParsers, MissingFileIsNotOpenedAndGivesNoRecords)
{
    // wxLogNull silences the failed-open message for the rest of this test.
    wxLogNull quiet;
    CSV reader("/nonexistent/folder/file.csv", "UTF-8", ",", "\"", "");
    EXPECT_FALSE(reader.isOpened());
    EXPECT_EQ(reader.getFileSize(), 0);
    const Outcome out = readAll(reader);
    EXPECT_TRUE(out.records.empty());
    // getRecord yields nothing, and hasError must tell the unreadable file apart from an empty
    // one.
    EXPECT_TRUE(out.error) << "a file that cannot be read is no empty file";
}

// getPosition never goes backwards while records are read, it ends equal to the file size, and
// getRecord keeps returning false after the end.
TEST(RecordParsers, PositionReachesTheFileSize)
{
    TempDir dir;
    std::string text;
    // 1000 short lines give many records across several blocks.
    for (int i = 0; i < 1000; ++i)
        text += "line " + std::to_string(i) + "\n";
    CSV reader(dir.write("lines.csv", text), "UTF-8", ",", "", "");
    EXPECT_EQ(reader.getFileSize(), static_cast<int64_t>(text.size()));
    std::vector<wxString> fields;
    int64_t last = 0;
    int count = 0;
    while (reader.getRecord(fields)) {
        EXPECT_GE(reader.getPosition(), last) << "progress went backwards";
        last = reader.getPosition();
        ++count;
    }
    EXPECT_EQ(count, 1000);
    EXPECT_EQ(reader.getPosition(), static_cast<int64_t>(text.size()));
    EXPECT_FALSE(reader.getRecord(fields)) << "no record after the end";
}

}
