/*
 * Turns bytes from the server into display text. When the converter yields nothing for non-empty
 * bytes, one character per byte is used instead. For an SQL exception, only the engine's lines go
 * through the connection's converter.
 */
#include "core/ServerText.h"

#include "core/Charset.h"
#include "core/DatabaseSession.h"
#include "ibpp/ibpp.h"

wxString stdToWxWithFallback(const std::string& text, const wxMBConv* conv)
{
    wxString decoded = stdToWx(text, conv);
    // Only non-empty input that decoded to nothing falls back; an empty input stays empty.
    if (decoded.empty() && !text.empty())
        decoded = wxString::From8BitData(text.data(), text.size());
    return decoded;
}

wxString stdToWxWithFallback(const std::string& text, const CharsetConverter& conv)
{
    return stdToWxWithFallback(text, conv.getConverter());
}

wxString exceptionText(const std::exception& e, const CharsetConverter& connection)
{
    const char* what = e.what();
    const std::string text = what ? what : "";
    if (const auto* sql = dynamic_cast<const IBPP::SQLException*>(&e)) {
        const size_t at = sql->EngineLinesOffset();
        // The offset splits the kit's own prefix, read as UTF-8, from the engine's lines. An
        // offset past the end falls through to decoding the whole text as UTF-8.
        if (at <= text.size())
            return stdToWxWithFallback(text.substr(0, at)) +
                   stdToWxWithFallback(text.substr(at), connection);
    }
    return stdToWxWithFallback(text);
}

wxString exceptionText(const std::exception& e)
{
    // Uses the converter of the current session.
    return exceptionText(e, getDatabaseSession().getCharsetConverter());
}
