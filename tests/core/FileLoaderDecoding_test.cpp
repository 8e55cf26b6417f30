// Decoding of "UTF-8" input by the readers: bytes that are no UTF-8 stop the
// reading as a failure at the block that holds them; every real character,
// the four-byte ones included, arrives whole.
#include "core/RecordParsers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int64_t noError = -1;

class TempFile
{
public:
    explicit TempFile(const std::string& bytes)
    {
        char templ[] = "/tmp/qv-decoding-XXXXXX";
        const int fd = mkstemp(templ);
        if (fd >= 0) {
            path = templ;
            close(fd);
            std::ofstream out(path, std::ios::binary);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
    }
    ~TempFile()
    {
        if (!path.empty())
            std::remove(path.c_str());
    }
    std::string path;
};

struct Outcome
{
    std::vector<std::wstring> firstFields;   // the first field of each record
    bool error = false;
    std::vector<wxString> warnings;
};

Outcome readFirstFields(const std::string& bytes)
{
    TempFile file(bytes);
    CSV reader(file.path, "UTF-8", ",", "", "");
    Outcome out;
    reader.setWarningHandler([&out](const wxString& message) { out.warnings.push_back(message); });
    std::vector<wxString> fields;
    while (reader.getRecord(fields) && out.firstFields.size() < 10000)
        out.firstFields.push_back(fields.empty() ? std::wstring() : fields[0].ToStdWstring());
    out.error = reader.hasError();
    return out;
}

// 125 records of 8 bytes: most of the first block.
std::string goodRecords()
{
    std::string text;
    for (int i = 0; i < 125; ++i)
        text += "abcdefg\n";
    return text;
}

TEST(Utf8Decoding, BytesThatAreNoUtf8StopTheReadingAtTheirBlock)
{
    // Bad bytes well inside a block refuse that whole block (the filler runs
    // from the first block into the second); near the end of a short file
    // the bytes before them are decoded first, and the failure names the
    // offset where they start.
    const std::string block = goodRecords();
    const std::string filler(100, 'x');
    const std::string tail = "\n" + std::string(200, 'z') + "\n";
    const int64_t secondBlock = static_cast<int64_t>(FileLoader::blockSize);
    const std::wstring emoji = L"\U0001F600";
    const struct
    {
        const char* why;
        std::string bytes;
        size_t records;                    // records delivered before the stop
        std::wstring lastField;            // first field of the last record delivered
        int64_t errorOffset;
    } cases[] = {
        {"overlong NUL (C0 80) in the second block", block + filler + "\xC0\x80" + tail, 125, L"abcdefg", secondBlock},
        {"encoded surrogate (ED A0 80) in the second block", block + filler + "\xED\xA0\x80" + tail, 125, L"abcdefg",
         secondBlock},
        {"beyond U+10FFFF (F4 90 80 80) in the second block", block + filler + "\xF4\x90\x80\x80" + tail, 125,
         L"abcdefg", secondBlock},
        {"overlong NUL at the very start", "\xC0\x80,a\n", 0, L"", 0},
        {"overlong three-byte form of '/' after a record", "ab\ncd\xE0\x80\xAF\n", 1, L"ab", 5},
        {"encoded low surrogate ending the file", "ab\ncd\xED\xBF\xBF", 1, L"ab", 5},
        {"four-byte character cut at the end of the file", "ab\ncd\xF0\x9F\x98", 1, L"ab", 5},
        {"two-byte character cut at the end of the file", "ab\ncd\xC3", 1, L"ab", 5},
        {"stray continuation byte", "ab\ncd\x80z\n", 1, L"ab", 5},
        {"five-byte form", "ab\ncd\xF8\x88\x80\x80\x80\n", 1, L"ab", 5},
        {"valid four-byte characters", "\xF0\x9F\x98\x80,1\n\xF4\x8F\xBF\xBF\n", 2, L"\U0010FFFF", noError},
        {"four-byte character across the block boundary",
         std::string(FileLoader::blockSize - 2, 'y') + "\n\xF0\x9F\x98\x80" "z\n", 2, emoji + L"z", noError},
        {"highest BMP character and the first after the surrogates", "\xEF\xBF\xBF\n\xEE\x80\x80\n", 2, L"\uE000",
         noError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const Outcome out = readFirstFields(c.bytes);
        EXPECT_EQ(out.firstFields.size(), c.records);
        if (c.records > 0 && out.firstFields.size() == c.records) {
            EXPECT_EQ(out.firstFields.back(), c.lastField);
        }
        for (const std::wstring& field : out.firstFields) {
            for (wchar_t ch : field) {
                EXPECT_FALSE((ch >= 0xD800 && ch <= 0xDFFF) || ch > 0x10FFFF || ch == 0)
                    << "character U+" << std::hex << unsigned(ch) << " came out of the reader";
            }
        }
        if (c.errorOffset == noError) {
            EXPECT_FALSE(out.error);
            EXPECT_TRUE(out.warnings.empty());
            continue;
        }
        EXPECT_TRUE(out.error) << "bad bytes were taken as the end of the data";
        EXPECT_EQ(out.warnings.size(), 1u);
        if (out.warnings.empty())
            continue;
        const wxString named = wxString::Format("offset %lld.", static_cast<long long>(c.errorOffset));
        EXPECT_NE(out.warnings[0].find(named), wxString::npos) << out.warnings[0].utf8_string();
        EXPECT_NE(out.warnings[0].find("UTF-8"), wxString::npos) << out.warnings[0].utf8_string();
    }
}

} // namespace
