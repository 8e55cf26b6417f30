#pragma once
// The program's own exception and the message boxes that show failures.

#include <wx/string.h>

#include <exception>
#include <string>

namespace IBPP { class Exception; }
class wxWindow;

// Thrown for a missing or malformed setting, a value that does not parse as
// its column's type, or a column mapped twice. The message is for showing:
// what() gives it as UTF-8 with each NUL as the NUL mark (core/ShownText.h).
class TovError : public std::exception
{
public:
    explicit TovError(const wxString& message);
    const char* what() const noexcept override;

private:
    std::string message;
};

// The boxes decode the kit's text with exceptionText (core/ServerText.h): what
// the engine said comes in the connection character set.

// "Database Error" box: the kit's text, shortened to what the engine said.
void showDatabaseExceptionBox(const IBPP::Exception& e);
// "Unexpected Error" box with the exception's text.
void showUnexpectedExceptionBox(const std::exception& e);
// "Database error" box of the database functions, over `parent`, or when
// none is given over the dialog or frame that has the focus.
void showDatabaseErrorBox(const IBPP::Exception& e, wxWindow* parent = nullptr);

// The texts and the parent the boxes use, apart so they can be checked
// without opening a box.
wxString databaseExceptionText(const wxString& kitText);
wxString databaseErrorText(const wxString& kitText);
// The first dialog or frame among the focused window and its ancestors,
// else the application's top window.
wxWindow* databaseErrorBoxParent(wxWindow* focused);
