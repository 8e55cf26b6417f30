#include "core/Charset.h"

#include <wx/fontmap.h>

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
    return &wxConvUTF8;
}

namespace {
const wxMBConv& pick(const wxMBConv* conv)
{
    return conv ? *conv : static_cast<const wxMBConv&>(wxConvUTF8);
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
