#pragma once
// Texts that come back from the database for the user to read: the engine's
// messages, column names and aliases, metadata. The server sends them in the
// connection character set (it quotes names back as they were sent); bytes
// the converter cannot decode still show, one character per byte, so that a
// message never shows empty.
//
//   wxMessageBox(exceptionText(e), ...);
//   wxString name = stdToWxWithFallback(statement->ColumnName(i), session.getCharsetConverter());

#include <wx/string.h>

#include <exception>
#include <string>

class CharsetConverter;
class wxMBConv;

// 8-bit to wide with the converter (null: UTF-8); bytes it cannot decode
// become the characters of the same numbers (Latin-1) instead of "".
wxString stdToWxWithFallback(const std::string& text, const wxMBConv* conv = nullptr);
wxString stdToWxWithFallback(const std::string& text, const CharsetConverter& conv);

// The text of an exception for showing. The engine's lines of an
// IBPP::SQLException are decoded with the connection's converter (the
// current session's, or the one given); the kit's own words, TovError and
// every other exception's text are UTF-8.
wxString exceptionText(const std::exception& e);
wxString exceptionText(const std::exception& e, const CharsetConverter& connection);
