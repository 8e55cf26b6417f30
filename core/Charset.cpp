#include "core/Charset.h"

#include "core/CharsetTables.h"

#include <wx/intl.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// UTF-8 without the toolkit's general converter, which goes through iconv
// and takes a lock for every value. It refuses what iconv refuses, in both
// directions: surrogates, values beyond U+10FFFF, overlong forms, stray and
// truncated sequences. (The toolkit's own UTF-8 classes let surrogates and
// values beyond U+10FFFF through, or assert on them.)
class StrictUtf8Conv : public wxMBConv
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

const CharsetTable* findCharsetTable(const wxString& upperName)
{
    for (size_t i = 0; i < charsetTableCount; ++i)
        if (upperName == charsetTables[i].name)
            return &charsetTables[i];
    return nullptr;
}

wxString normalizedName(const wxString& firebirdName)
{
    wxString upper = firebirdName.Upper();
    upper.Trim(true).Trim(false);
    return upper;
}

} // namespace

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

    const wxString upper = normalizedName(firebirdName);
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
    const wxString upper = normalizedName(firebirdName);
    return upper.empty() || upper == "NONE" || upper == "UTF8" ||
           upper == "UNICODE_FSS" || findCharsetTable(upper);
}

wxString unservedCharsetText(const wxString& firebirdName)
{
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
    std::wstring decoded(count, L'\0');
    return conv.ToWChar(&decoded[0], count, bytes.data(), bytes.size()) == count &&
           std::wmemcmp(decoded.data(), text, count) == 0;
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
    if (!dynamic_cast<const StrictUtf8Conv*>(&c) && !decodesTo(c, result, src, text.length()))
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
