#include "core/Charset.h"

#include <wx/fontmap.h>

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

// UTF-8 without the toolkit's general converter, which goes through iconv
// and takes a lock for every value. It refuses what iconv refuses, in both
// directions: surrogates, values beyond U+10FFFF, overlong forms, stray and
// truncated sequences. (The toolkit's own UTF-8 classes let surrogates and
// values beyond U+10FFFF through, or assert on them.)
class StrictUtf8Conv : public wxMBConv
{
public:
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
                if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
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
            } else if (c <= 0x10FFFF) {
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
    wxMBConv* Clone() const override { return new StrictUtf8Conv; }
};

} // namespace

const wxMBConv& strictUtf8Converter()
{
    static const StrictUtf8Conv conv;
    return conv;
}

wxString firebirdToEncodingName(const wxString& firebirdName)
{
    wxString name = firebirdName.Upper();
    name.Trim(true).Trim(false);
    if (name.empty())
        return "NONE";
    if (name.StartsWith("WIN12"))
        return "CP12" + name.Mid(5);
    if (name.StartsWith("ISO8859_"))
        return "ISO-8859-" + name.Mid(8);
    if (name == "UTF8" || name == "UNICODE_FSS")
        return "UTF-8";

    // Firebird names the toolkit's font mapper would not recognise.
    if (name.length() > 3 && name.StartsWith("DOS") && name.Mid(3).IsNumber())
        return "CP" + name.Mid(3);
    static const struct { const char* firebird; const char* encoding; } aliases[] = {
        { "KOI8R", "KOI8-R" },
        { "KOI8U", "KOI8-U" },
        { "BIG_5", "BIG5" },
        { "GB_2312", "GB2312" },
        { "SJIS_0208", "SHIFT_JIS" },
        { "EUCJ_0208", "EUC-JP" },
        { "KSC_5601", "EUC-KR" },
    };
    for (const auto& alias : aliases)
        if (name == alias.firebird)
            return alias.encoding;
    return name;
}

CharsetConverter::CharsetConverter() = default;
CharsetConverter::~CharsetConverter() = default;

void CharsetConverter::setCharset(const wxString& firebirdName)
{
    if (firebirdName == name)
        return;
    converter.reset();
    name = firebirdName;

    // The base mapper works with and without a GUI and never asks the user.
    wxFontEncoding encoding = wxFontMapperBase::Get()->CharsetToEncoding(
        firebirdToEncodingName(firebirdName), false);
    if (encoding == wxFONTENCODING_SYSTEM || encoding == wxFONTENCODING_DEFAULT)
        return;
    if (encoding == wxFONTENCODING_UTF8) {
        converter = std::make_unique<StrictUtf8Conv>();
        return;
    }
    auto built = std::make_unique<wxCSConv>(encoding);
    // A converter that could not be built decodes everything as Latin-1
    // without complaint: never use one.
    if (built->IsOk())
        converter = std::move(built);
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
