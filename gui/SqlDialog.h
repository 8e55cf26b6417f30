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

    // Runs the editor's text in a transaction of its own; false after a
    // failure, which has been shown and rolled back.
    bool execute();
    // "&Execute": ends the dialog with wxID_OK after a successful run; a
    // failure keeps it open with the text unchanged.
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
