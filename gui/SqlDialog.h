#pragma once
// The modal editor in which the user reviews, edits and runs one SQL
// statement against the current connection. It ends with wxID_OK only after
// the statement ran, so callers refresh their view of the database exactly
// then; wxID_CANCEL otherwise.

#include <wx/dialog.h>

class wxButton;
class wxCommandEvent;
class wxPanel;
class wxStaticText;
class wxStyledTextCtrl;

class SqlDialog : public wxDialog
{
public:
    SqlDialog(wxWindow* parent, const wxString& title);
    ~SqlDialog() override;

    // Replaces the whole text of the editor.
    void setSql(const wxString& sql);

    // Runs the editor's text; a failure has been shown and keeps the dialog open.
    void OnExecute(wxCommandEvent& event);

    wxPanel* panel;
    wxStaticText* label;
    wxStyledTextCtrl* editor;
    wxButton* executeButton;
    wxButton* cancelButton;

private:
    void setupEditor();
};

// The keyword list the editor highlights (lower case, blank separated).
extern const char* const sqlEditorKeywords;
// The characters that make up one word in the editor: a double-quoted name
// and a name with "$" count as one word.
extern const char* const sqlEditorWordChars;
