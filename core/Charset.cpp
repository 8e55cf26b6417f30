#include "core/Charset.h"

#include "core/CharsetTables.h"

#include <wx/intl.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

// UTF-8 without the toolkit's general converter, which goes through iconv
// and takes a lock for every value. It refuses what iconv refuses, in both
// directions: surrogates, values beyond U+10FFFF, overlong forms, stray and
// truncated sequences. (The toolkit's own UTF-8 classes let surrogates and
// values beyond U+10FFFF through, or assert on them.)
class StrictUtf8Conv final : public wxMBConv
{
public:
    // UNICODE_FSS holds no character beyond U+FFFF: Firebird reads a
    // four-byte form as another character.
    explicit StrictUtf8Conv(uint32_t highest = 0x10FFFF) : highest(highest) {}

    size_t ToWChar(wchar_t* dst, size_t dstLen, const char* src, size_t srcLen = wxNO_LEN) const override
    {
        if (!src)
            return wxCONV_FAILED;
        if (srcLen == wxNO_LEN)
            srcLen = std::strlen(src) + 1;
        const unsigned char* p = reinterpret_cast<const unsigned char*>(src);
        const unsigned char* const end = p + srcLen;
        size_t count = 0;
        while (p < end) {
            uint32_t c = *p++;
            if (c >= 0x80) {
                int extra;
                uint32_t least;
                if (c >= 0xC2 && c <= 0xDF) {
                    extra = 1;
                    c &= 0x1F;
                    least = 0x80;
                } else if (c >= 0xE0 && c <= 0xEF) {
                    extra = 2;
                    c &= 0x0F;
                    least = 0x800;
                } else if (c >= 0xF0 && c <= 0xF4) {
                    extra = 3;
                    c &= 0x07;
                    least = 0x10000;
                } else {
                    return wxCONV_FAILED;
                }
                if (end - p < extra)
                    return wxCONV_FAILED;
                for (int i = 0; i < extra; ++i) {
                    const uint32_t next = *p++;
                    if ((next & 0xC0) != 0x80)
                        return wxCONV_FAILED;
                    c = (c << 6) | (next & 0x3F);
                }
                if (c < least || c > highest || (c >= 0xD800 && c <= 0xDFFF))
                    return wxCONV_FAILED;
            }
            if (dst) {
                if (count >= dstLen)
                    return wxCONV_FAILED;
                dst[count] = wchar_t(c);
            }
            ++count;
        }
        return count;
    }

    size_t FromWChar(char* dst, size_t dstLen, const wchar_t* src, size_t srcLen = wxNO_LEN) const override
    {
        if (!src)
            return wxCONV_FAILED;
        if (srcLen == wxNO_LEN)
            srcLen = std::wcslen(src) + 1;
        size_t count = 0;
        for (size_t i = 0; i < srcLen; ++i) {
            const uint32_t c = uint32_t(src[i]);
            char bytes[4];
            size_t width;
            if (c < 0x80) {
                bytes[0] = char(c);
                width = 1;
            } else if (c < 0x800) {
                bytes[0] = char(0xC0 | (c >> 6));
                bytes[1] = char(0x80 | (c & 0x3F));
                width = 2;
            } else if (c >= 0xD800 && c <= 0xDFFF) {
                return wxCONV_FAILED;
            } else if (c < 0x10000) {
                bytes[0] = char(0xE0 | (c >> 12));
                bytes[1] = char(0x80 | ((c >> 6) & 0x3F));
                bytes[2] = char(0x80 | (c & 0x3F));
                width = 3;
            } else if (c <= highest) {
                bytes[0] = char(0xF0 | (c >> 18));
                bytes[1] = char(0x80 | ((c >> 12) & 0x3F));
                bytes[2] = char(0x80 | ((c >> 6) & 0x3F));
                bytes[3] = char(0x80 | (c & 0x3F));
                width = 4;
            } else {
                return wxCONV_FAILED;
            }
            if (dst) {
                if (count + width > dstLen)
                    return wxCONV_FAILED;
                std::memcpy(dst + count, bytes, width);
            }
            count += width;
        }
        return count;
    }

    size_t GetMBNulLen() const override { return 1; }
    wxMBConv* Clone() const override { return new StrictUtf8Conv(highest); }

    // Whether FromWChar takes the characters, without writing them: it
    // refuses only surrogates and characters beyond highest.
    bool holds(const wchar_t* src, size_t srcLen) const
    {
        for (size_t i = 0; i < srcLen; ++i) {
            const uint32_t c = uint32_t(src[i]);
            if (c < 0x10000 ? c >= 0xD800 && c <= 0xDFFF : c > highest)
                return false;
        }
        return true;
    }

private:
    uint32_t highest;
};

// A single- or double-byte set by Firebird's own table (core/CharsetTables.h),
// so every character is written as bytes the server reads as that very
// character, and read back as the server reads it. The toolkit's converters
// differ from the server's tables in single characters, decompose accented
// letters or do not know the set at all.
class TableConv : public wxMBConv
{
public:
    explicit TableConv(const CharsetTable& table) : table(table), encoded(0x10000, 0)
    {
        // Where the server reads several sequences as one character, any of
        // them does; the first (the shortest) is taken.
        for (int b = 255; b >= 0; --b)
            if (table.singles[b] != charsetTableNone)
                encoded[table.singles[b]] = 1u << 24 | uint32_t(b);
        for (size_t r = table.rowCount; r-- > 0;) {
            const CharsetTableRow& row = table.rows[r];
            const uint32_t length = row.prefix > 0xFF ? 3 : 2;
            for (uint32_t i = row.count; i-- > 0;) {
                const uint16_t code = table.codes[row.offset + i];
                if (code == charsetTableNone)
                    continue;
                const uint32_t bytes = row.prefix << 8 | (row.first + i);
                if (!encoded[code] || (encoded[code] >> 24) >= length)
                    encoded[code] = length << 24 | bytes;
            }
        }
    }

    size_t ToWChar(wchar_t* dst, size_t dstLen, const char* src, size_t srcLen = wxNO_LEN) const override
    {
        if (!src)
            return wxCONV_FAILED;
        if (srcLen == wxNO_LEN)
            srcLen = std::strlen(src) + 1;
        const unsigned char* p = reinterpret_cast<const unsigned char*>(src);
        size_t count = 0;
        for (size_t i = 0; i < srcLen;) {
            uint16_t code = table.singles[p[i]];
            size_t width = 1;
            if (code == charsetTableNone) {
                width = 2;
                if (i + 1 < srcLen)
                    code = lookup(p[i], p[i + 1]);
                if (code == charsetTableNone && i + 2 < srcLen) {
                    width = 3;
                    code = lookup(uint32_t(p[i]) << 8 | p[i + 1], p[i + 2]);
                }
                if (code == charsetTableNone)
                    return wxCONV_FAILED;
            }
            if (dst) {
                if (count >= dstLen)
                    return wxCONV_FAILED;
                dst[count] = wchar_t(code);
            }
            ++count;
            i += width;
        }
        return count;
    }

    size_t FromWChar(char* dst, size_t dstLen, const wchar_t* src, size_t srcLen = wxNO_LEN) const override
    {
        if (!src)
            return wxCONV_FAILED;
        if (srcLen == wxNO_LEN)
            srcLen = std::wcslen(src) + 1;
        size_t count = 0;
        for (size_t i = 0; i < srcLen; ++i) {
            const uint32_t c = uint32_t(src[i]);
            const uint32_t entry = c < encoded.size() ? encoded[c] : 0;
            if (!entry)
                return wxCONV_FAILED;
            const size_t width = entry >> 24;
            if (dst) {
                if (count + width > dstLen)
                    return wxCONV_FAILED;
                for (size_t k = 0; k < width; ++k)
                    dst[count + k] = char((entry >> (8 * (width - 1 - k))) & 0xFF);
            }
            count += width;
        }
        return count;
    }

    size_t GetMBNulLen() const override { return 1; }
    wxMBConv* Clone() const override { return new TableConv(table); }

private:
    uint16_t lookup(uint32_t prefix, unsigned char trail) const
    {
        const CharsetTableRow* end = table.rows + table.rowCount;
        const CharsetTableRow* row = std::lower_bound(
            table.rows, end, prefix,
            [](const CharsetTableRow& r, uint32_t wanted) { return r.prefix < wanted; });
        if (row == end || row->prefix != prefix || trail < row->first ||
            trail >= row->first + row->count)
            return charsetTableNone;
        return table.codes[row->offset + (trail - row->first)];
    }

    const CharsetTable& table;
    // Code point -> byte count << 24 | the bytes; 0 for none.
    std::vector<uint32_t> encoded;
};

// The converter of a set the program cannot serve exactly: it converts
// nothing, so no text reaches the server under that set's name as bytes of
// another set.
class RefusingConv : public wxMBConv
{
public:
    size_t ToWChar(wchar_t*, size_t, const char*, size_t) const override { return wxCONV_FAILED; }
    size_t FromWChar(char*, size_t, const wchar_t*, size_t) const override { return wxCONV_FAILED; }
    wxMBConv* Clone() const override { return new RefusingConv; }
};

// The converter of a column set the program has no table for but that
// holds ASCII as its own bytes (GB18030): ASCII only, everything else
// refused.
class AsciiOnlyConv : public wxMBConv
{
public:
    size_t ToWChar(wchar_t* dst, size_t dstLen, const char* src, size_t srcLen = wxNO_LEN) const override
    {
        if (!src)
            return wxCONV_FAILED;
        if (srcLen == wxNO_LEN)
            srcLen = std::strlen(src) + 1;
        for (size_t i = 0; i < srcLen; ++i) {
            if (static_cast<unsigned char>(src[i]) >= 0x80)
                return wxCONV_FAILED;
            if (dst) {
                if (i >= dstLen)
                    return wxCONV_FAILED;
                dst[i] = wchar_t(src[i]);
            }
        }
        return srcLen;
    }
    size_t FromWChar(char* dst, size_t dstLen, const wchar_t* src, size_t srcLen = wxNO_LEN) const override
    {
        if (!src)
            return wxCONV_FAILED;
        if (srcLen == wxNO_LEN)
            srcLen = std::wcslen(src) + 1;
        for (size_t i = 0; i < srcLen; ++i) {
            if (uint32_t(src[i]) >= 0x80)
                return wxCONV_FAILED;
            if (dst) {
                if (i >= dstLen)
                    return wxCONV_FAILED;
                dst[i] = char(src[i]);
            }
        }
        return srcLen;
    }
    size_t GetMBNulLen() const override { return 1; }
    wxMBConv* Clone() const override { return new AsciiOnlyConv; }
};

const CharsetTable* findCharsetTable(const wxString& upperName)
{
    for (size_t i = 0; i < charsetTableCount; ++i)
        if (upperName == charsetTables[i].name)
            return &charsetTables[i];
    return nullptr;
}

wxString normalizedName(const wxString& firebirdName)
{
    return connectionCharsetName(firebirdName).Upper();
}

// The set's own name for a name or alias; the name itself (upper case) when
// Firebird does not know it.
wxString canonicalName(const wxString& firebirdName)
{
    const wxString upper = normalizedName(firebirdName);
    const int id = charsetIdOfName(upper);
    return id < 0 ? upper : charsetNameOfId(id);
}

// Characters the server does not write into a set as themselves when it
// converts text into it from another set, though the set holds them (its
// conversion from Unicode is not the inverse of its table): WIN1258 refuses
// most of 0x80-0x9F and writes the trade mark sign as the bullet. Sorted;
// the column-set survey fails when the server changes a character missing
// here.
struct ServerWriteGap
{
    int id;
    std::vector<uint16_t> characters;
};
const std::vector<uint16_t>* serverWriteGaps(int id)
{
    static const ServerWriteGap gaps[] = {
        {65, {0x2013, 0x2014, 0x2018, 0x2019, 0x201A, 0x201C, 0x201D, 0x201E, 0x2020, 0x2021,
              0x2022, 0x2026, 0x2030, 0x2039, 0x203A, 0x20AB, 0x20AC, 0x2122}},
    };
    for (const ServerWriteGap& gap : gaps)
        if (gap.id == id)
            return &gap.characters;
    return nullptr;
}

// A converter for the text of a column set, by its id; built once. Null for
// NONE and OCTETS, which hold bytes, not characters of their own.
const wxMBConv* converterOfId(int id)
{
    static std::vector<std::unique_ptr<wxMBConv>> made(256);
    if (id < 2 || id > 255)
        return nullptr;
    std::unique_ptr<wxMBConv>& conv = made[size_t(id)];
    if (!conv) {
        const wxString name = charsetNameOfId(id);
        if (name == "UTF8")
            conv = std::make_unique<StrictUtf8Conv>();
        else if (name == "UNICODE_FSS")
            conv = std::make_unique<StrictUtf8Conv>(0xFFFF);
        else if (const CharsetTable* table = findCharsetTable(name))
            conv = std::make_unique<TableConv>(*table);
        else if (name == "GB18030")
            conv = std::make_unique<AsciiOnlyConv>();
        else
            conv = std::make_unique<RefusingConv>();
    }
    return conv.get();
}

bool holdsAscii(const wxMBConv& conv)
{
    wchar_t all[127];
    char expected[127];
    for (int c = 1; c < 128; ++c) {
        all[c - 1] = static_cast<wchar_t>(c);
        expected[c - 1] = static_cast<char>(c);
    }
    std::string bytes;
    return wxToStdChecked(wxString(all, 127), bytes, &conv) && bytes == std::string(expected, 127);
}

} // namespace

const FirebirdCharsetName firebirdCharsetNames[] = {
    {0, "NONE", true},
    {1, "OCTETS", true},
    {1, "BINARY", false},
    {2, "ASCII", true},
    {2, "ASCII7", false},
    {2, "USASCII", false},
    {3, "UNICODE_FSS", true},
    {3, "SQL_TEXT", false},
    {3, "UTF_FSS", false},
    {4, "UTF8", true},
    {4, "UTF-8", false},
    {5, "SJIS_0208", true},
    {5, "SJIS", false},
    {6, "EUCJ_0208", true},
    {6, "EUCJ", false},
    {9, "DOS737", true},
    {9, "DOS_737", false},
    {10, "DOS437", true},
    {10, "DOS_437", false},
    {11, "DOS850", true},
    {11, "DOS_850", false},
    {12, "DOS865", true},
    {12, "DOS_865", false},
    {13, "DOS860", true},
    {13, "DOS_860", false},
    {14, "DOS863", true},
    {14, "DOS_863", false},
    {15, "DOS775", true},
    {15, "DOS_775", false},
    {16, "DOS858", true},
    {16, "DOS_858", false},
    {17, "DOS862", true},
    {17, "DOS_862", false},
    {18, "DOS864", true},
    {18, "DOS_864", false},
    {19, "NEXT", true},
    {21, "ISO8859_1", true},
    {21, "ANSI", false},
    {21, "ISO88591", false},
    {21, "LATIN1", false},
    {22, "ISO8859_2", true},
    {22, "ISO-8859-2", false},
    {22, "ISO88592", false},
    {22, "LATIN2", false},
    {23, "ISO8859_3", true},
    {23, "ISO-8859-3", false},
    {23, "ISO88593", false},
    {23, "LATIN3", false},
    {34, "ISO8859_4", true},
    {34, "ISO-8859-4", false},
    {34, "ISO88594", false},
    {34, "LATIN4", false},
    {35, "ISO8859_5", true},
    {35, "ISO-8859-5", false},
    {35, "ISO88595", false},
    {36, "ISO8859_6", true},
    {36, "ISO-8859-6", false},
    {36, "ISO88596", false},
    {37, "ISO8859_7", true},
    {37, "ISO-8859-7", false},
    {37, "ISO88597", false},
    {38, "ISO8859_8", true},
    {38, "ISO-8859-8", false},
    {38, "ISO88598", false},
    {39, "ISO8859_9", true},
    {39, "ISO-8859-9", false},
    {39, "ISO88599", false},
    {39, "LATIN5", false},
    {40, "ISO8859_13", true},
    {40, "ISO-8859-13", false},
    {40, "ISO885913", false},
    {40, "LATIN7", false},
    {44, "KSC_5601", true},
    {44, "DOS_949", false},
    {44, "KSC5601", false},
    {44, "WIN_949", false},
    {45, "DOS852", true},
    {45, "DOS_852", false},
    {46, "DOS857", true},
    {46, "DOS_857", false},
    {47, "DOS861", true},
    {47, "DOS_861", false},
    {48, "DOS866", true},
    {48, "DOS_866", false},
    {49, "DOS869", true},
    {49, "DOS_869", false},
    {50, "CYRL", true},
    {51, "WIN1250", true},
    {51, "WIN_1250", false},
    {52, "WIN1251", true},
    {52, "WIN_1251", false},
    {53, "WIN1252", true},
    {53, "WIN_1252", false},
    {54, "WIN1253", true},
    {54, "WIN_1253", false},
    {55, "WIN1254", true},
    {55, "WIN_1254", false},
    {56, "BIG_5", true},
    {56, "BIG5", false},
    {56, "DOS_950", false},
    {56, "WIN_950", false},
    {57, "GB_2312", true},
    {57, "DOS_936", false},
    {57, "GB2312", false},
    {57, "WIN_936", false},
    {58, "WIN1255", true},
    {58, "WIN_1255", false},
    {59, "WIN1256", true},
    {59, "WIN_1256", false},
    {60, "WIN1257", true},
    {60, "WIN_1257", false},
    {63, "KOI8R", true},
    {64, "KOI8U", true},
    {65, "WIN1258", true},
    {65, "WIN_1258", false},
    {66, "TIS620", true},
    {67, "GBK", true},
    {68, "CP943C", true},
    {69, "GB18030", true},
};
const size_t firebirdCharsetNameCount = sizeof firebirdCharsetNames / sizeof firebirdCharsetNames[0];

wxString connectionCharsetName(const wxString& typed)
{
    wxString name = typed;
    name.Trim(true).Trim(false);
    return name;
}

int charsetIdOfName(const wxString& name)
{
    const wxString upper = normalizedName(name);
    if (upper.empty())
        return 0;
    for (size_t i = 0; i < firebirdCharsetNameCount; ++i)
        if (upper == firebirdCharsetNames[i].name)
            return firebirdCharsetNames[i].id;
    return -1;
}

wxString charsetNameOfId(int id)
{
    for (size_t i = 0; i < firebirdCharsetNameCount; ++i)
        if (firebirdCharsetNames[i].id == id && firebirdCharsetNames[i].own)
            return firebirdCharsetNames[i].name;
    return wxString();
}

const wxMBConv& strictUtf8Converter()
{
    static const StrictUtf8Conv conv;
    return conv;
}

CharsetConverter::CharsetConverter() = default;
CharsetConverter::~CharsetConverter() = default;

void CharsetConverter::setCharset(const wxString& firebirdName)
{
    if (firebirdName == name)
        return;
    converter.reset();
    name = firebirdName;
    exact = true;

    const wxString upper = canonicalName(firebirdName);
    // NONE stores the bytes as they come: the text goes as UTF-8.
    if (upper.empty() || upper == "NONE")
        return;
    if (upper == "UTF8")
        converter = std::make_unique<StrictUtf8Conv>();
    else if (upper == "UNICODE_FSS")
        converter = std::make_unique<StrictUtf8Conv>(0xFFFF);
    else if (const CharsetTable* table = findCharsetTable(upper))
        converter = std::make_unique<TableConv>(*table);
    else {
        converter = std::make_unique<RefusingConv>();
        exact = false;
    }
}

bool charsetIsServed(const wxString& firebirdName)
{
    const wxString upper = canonicalName(firebirdName);
    return upper.empty() || upper == "NONE" || upper == "UTF8" ||
           upper == "UNICODE_FSS" || findCharsetTable(upper);
}

wxString unservedCharsetText(const wxString& firebirdName)
{
    if (charsetIdOfName(firebirdName) < 0)
        return wxString::Format(_("The connection character set %s cannot be used: it is not the "
                                  "name of a character set this program knows.\n\nPlease use "
                                  "UTF8 as the connection character set; the columns may keep "
                                  "their own character sets."),
                                normalizedName(firebirdName));
    return wxString::Format(_("The connection character set %s cannot be used: this program "
                              "cannot convert text to it exactly, so values could reach the "
                              "database changed.\n\nPlease use UTF8 as the connection character "
                              "set; the columns may keep their own character sets."),
                            normalizedName(firebirdName));
}

const wxMBConv* CharsetConverter::getConverter() const
{
    if (converter)
        return converter.get();
    return &strictUtf8Converter();
}

namespace {
const wxMBConv& pick(const wxMBConv* conv)
{
    return conv ? *conv : strictUtf8Converter();
}

// Whether bytes decode to exactly the length characters at text.
bool decodesTo(const wxMBConv& conv, const std::string& bytes, const wchar_t* text, size_t length)
{
    const size_t count = conv.ToWChar(nullptr, 0, bytes.data(), bytes.size());
    if (count != length)
        return false;
    // On the stack for the lengths fields usually have.
    wchar_t small[64];
    std::wstring large;
    wchar_t* decoded = small;
    if (count > sizeof small / sizeof small[0]) {
        large.assign(count, L'\0');
        decoded = &large[0];
    }
    return conv.ToWChar(decoded, count, bytes.data(), bytes.size()) == count &&
           std::wmemcmp(decoded, text, count) == 0;
}

// The class is final, so this is the dynamic_cast's answer without its search.
bool isStrictUtf8(const wxMBConv& conv)
{
    return typeid(conv) == typeid(StrictUtf8Conv);
}
}

bool wxToStdChecked(const wxString& text, std::string& out, const wxMBConv* conv)
{
    out.clear();
    if (text.empty())
        return true;
    const wxMBConv& c = pick(conv);
    const wchar_t* src = text.wc_str();
    size_t len = c.FromWChar(nullptr, 0, src, text.length());
    if (len == wxCONV_FAILED)
        return false;
    std::string result(len, '\0');
    if (c.FromWChar(&result[0], len, src, text.length()) == wxCONV_FAILED)
        return false;
    // Some sets take a character they lack as a look-alike they have (EUC-JP
    // writes the yen sign as the byte of the backslash): such text would be
    // stored as another text, so it counts as one the set cannot hold.
    if (!isStrictUtf8(c) && !decodesTo(c, result, src, text.length()))
        return false;
    out.swap(result);
    return true;
}

bool wxToStdChecked(const wxString& text, std::string& out, const CharsetConverter& conv)
{
    return wxToStdChecked(text, out, conv.getConverter());
}

std::string wxToStd(const wxString& text, const wxMBConv* conv)
{
    std::string out;
    if (!wxToStdChecked(text, out, conv))
        out.clear();
    return out;
}

std::string wxToStd(const wxString& text, const CharsetConverter& conv)
{
    return wxToStd(text, conv.getConverter());
}

wxString stdToWx(const std::string& text, const wxMBConv* conv)
{
    if (text.empty())
        return wxString();
    const wxMBConv& c = pick(conv);
    size_t len = c.ToWChar(nullptr, 0, text.data(), text.size());
    if (len == wxCONV_FAILED)
        return wxString();
    wxWCharBuffer buf(len);
    if (c.ToWChar(buf.data(), len, text.data(), text.size()) == wxCONV_FAILED)
        return wxString();
    return wxString(buf.data(), len);
}

wxString stdToWx(const std::string& text, const CharsetConverter& conv)
{
    return stdToWx(text, conv.getConverter());
}

namespace {
bool isNoneConnection(const CharsetConverter& connection)
{
    const int id = charsetIdOfName(connection.getCharset());
    return id == 0;
}
}

ColumnTextCodec::ColumnTextCodec() : wire(&strictUtf8Converter()), defaultWire(true) {}

ColumnTextCodec::ColumnTextCodec(int wireSet, int columnSet, const CharsetConverter& connection)
{
    const bool noneConnection = isNoneConnection(connection);
    int wireId = charsetIdOfName(connection.getCharset());
    wire = connection.getConverter();
    wireName = noneConnection ? wxString("UTF8") : canonicalName(connection.getCharset());
    // On a NONE connection the server describes a text by the column's own
    // set and stores the bytes as they come: they must be that set's.
    if (noneConnection && wireSet >= 2) {
        wire = converterOfId(wireSet);
        wireName = charsetNameOfId(wireSet);
        wireId = wireSet;
        if (!wire) {
            wire = &strictUtf8Converter();
            wireName = "UTF8";
        }
    }
    // Where the server converts into the column's set, the text must be
    // one that set holds as itself.
    if (columnSet >= 2 && columnSet != wireId) {
        column = converterOfId(columnSet);
        columnName = charsetNameOfId(columnSet);
        columnId = columnSet;
    }
    asciiExact = holdsAscii(*wire) && (!column || holdsAscii(*column));
    columnUtf8 = column && isStrictUtf8(*column);
}

bool ColumnTextCodec::encode(const wxString& text, std::string& out, TextRefusal* refusal) const
{
    auto refuse = [&](const wxMBConv& conv, const wxString& name, const std::vector<uint16_t>* gaps) {
        out.clear();
        if (!refusal)
            return false;
        for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
            const wxUniChar c = *it;
            std::string bytes;
            const bool gap = gaps && c.GetValue() < 0x10000 &&
                             std::binary_search(gaps->begin(), gaps->end(), uint16_t(c.GetValue()));
            if (gap || !wxToStdChecked(wxString(c), bytes, &conv)) {
                refusal->character = c;
                refusal->charset = name;
                return false;
            }
        }
        // The characters pass one by one but not together (cannot happen
        // with the program's converters): name the set without a character.
        refusal->character = wxUniChar(0);
        refusal->charset = name;
        return false;
    };
    // ASCII, the usual text, is its own bytes in every set that passes it.
    if (asciiExact) {
        const wxChar* p = text.wc_str();
        const size_t length = text.length();
        size_t i = 0;
        while (i < length && p[i] > 0 && p[i] < 0x80)
            ++i;
        if (i == length) {
            out.assign(length, '\0');
            for (i = 0; i < length; ++i)
                out[i] = static_cast<char>(p[i]);
            return true;
        }
    }
    if (!wxToStdChecked(text, out, wire))
        return refuse(*wire, defaultWire ? wxString("UTF8") : wireName, nullptr);
    if (column) {
        // Whether wxToStdChecked would take the text; strict UTF-8 needs no
        // bytes for that answer.
        std::string ignored;
        if (columnUtf8 ? !static_cast<const StrictUtf8Conv*>(column)->holds(text.wc_str(), text.length())
                       : !wxToStdChecked(text, ignored, column))
            return refuse(*column, columnName, nullptr);
        if (const std::vector<uint16_t>* gaps = serverWriteGaps(columnId)) {
            for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
                const auto c = (*it).GetValue();
                if (c < 0x10000 && std::binary_search(gaps->begin(), gaps->end(), uint16_t(c)))
                    return refuse(*column, columnName, gaps);
            }
        }
    }
    return true;
}

wxString ColumnTextCodec::decode(const std::string& bytes) const
{
    return stdToWx(bytes, wire);
}

wxString textRefusalMessage(const wxString& field, const TextRefusal& refusal)
{
    if (refusal.character.GetValue() == 0)
        return wxString::Format(_("Cannot write field %s: its text cannot be represented in the "
                                  "character set %s."),
                                field, refusal.charset);
    return wxString::Format(_("Cannot write field %s: the character \"%s\" (U+%04X) cannot be "
                              "represented in the character set %s."),
                            field, wxString(refusal.character), unsigned(refusal.character.GetValue()),
                            refusal.charset);
}
