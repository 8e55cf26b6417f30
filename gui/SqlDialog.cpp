/*
 * Builds the modal SQL dialog: a panel holding a label, a syntax-highlighted editor and the
 * Execute and Cancel buttons, laid out by nested box sizers. The constructor creates the controls
 * first, fits the dialog to them, and then styles the editor through setupEditor. Execute sends
 * the editor's whole text through the database session, and the dialog closes with wxID_OK only
 * when that succeeds. Cancel relies on wxDialog's own handling of wxID_CANCEL, and the keyword and
 * word-character lists are handed to the editor's SQL lexer.
 */
#include "gui/SqlDialog.h"

#include "core/DatabaseSession.h"

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/stc/stc.h>

// Set as keyword list 0 of the SQL lexer in setupEditor; words found in it get the keyword style,
// which is drawn bold.
const char* const sqlEditorKeywords =
    "abs action active add admin after all alter and any as asc ascending at auto "
    "autoddl avg based basename base_name before begin between bigint bit_length blob "
    "blobedit boolean both break buffer by cache cascade case cast char character "
    "character_length char_length check check_point_len check_point_length close "
    "coalesce collate collation column comment commit committed compiletime computed "
    "conditional connect constraint containing continue count create cross cstring "
    "current current_connection current_date current_role current_time "
    "current_timestamp current_transaction current_user cursor database date day "
    "db_key debug dec decimal declare default delete deleting desc descending describe "
    "descriptor disconnect display distinct do domain double drop echo edit else end "
    "entry_point escape event exception execute exists exit extern external extract "
    "false fetch file filter first float for foreign found free_it from full function "
    "gdscode generator gen_id global goto grant group group_commit_ group_commit_wait "
    "having help hour if iif immediate in inactive index indicator init inner input "
    "input_type insert inserting int integer into is isolation isql join key last "
    "lc_messages lc_type leading leave left length lev level like lock logfile "
    "log_buffer_size log_buf_size long lower manual max maximum maximum_segment "
    "max_segment merge message min minimum minute module_name month names national "
    "natural nchar no noauto not null nullif nulls numeric num_log_buffers "
    "num_log_bufs octet_length of on only open option or order outer output "
    "output_type overflow page pagelength pages page_size parameter password percent "
    "plan position post_event precision prepare preserve primary privileges procedure "
    "protected public quit raw_partitions read real record_version recreate references "
    "release reserv reserving restrict retain return returning_values returns revoke "
    "right role rollback rows row_count runtime savepoint schema second segment select "
    "sequence set shadow shared shell show singular size skip smallint snapshot some "
    "sort sqlcode sqlerror sqlwarning stability starting starts statement static "
    "statistics substring sub_type sum suspend table temporary term terminator then "
    "ties time timestamp to trailing transaction translate translation trigger trim "
    "true type uncommitted union unique unknown update updating upper user using value "
    "values varchar variable varying version view wait wait_time weekday when whenever "
    "where while with work write year yearday";

// Passed to SetWordChars, which decides where the editor's word moves and double-click selections
// stop.
const char* const sqlEditorWordChars =
    "_0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz\"$";

SqlDialog::SqlDialog(wxWindow* parent, const wxString& title)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX)
{
    panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
                        "panel");
    label = new wxStaticText(panel, wxID_ANY, _("SQL Statement (DDL or DML)"),
                             wxDefaultPosition, wxDefaultSize, 0, "staticText");
    // wxWANTS_CHARS lets Tab and Enter reach the editor instead of moving focus between the
    // dialog's controls.
    editor = new wxStyledTextCtrl(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                  wxSUNKEN_BORDER | wxWANTS_CHARS);
    // The editor is added to its sizer with proportion 0, so this minimum sets its size: 350 by
    // 250 pixels.
    editor->SetMinSize(wxSize(350, 250));
    executeButton = new wxButton(panel, wxID_ANY, _("&Execute"), wxDefaultPosition,
                                 wxDefaultSize, 0, wxDefaultValidator, "button");
    // With the id wxID_CANCEL, wxDialog closes the modal dialog with that code without any handler
    // being bound.
    cancelButton = new wxButton(panel, wxID_CANCEL, _("&Cancel"), wxDefaultPosition,
                                wxDefaultSize, 0, wxDefaultValidator, "button");

    wxBoxSizer* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(executeButton, 0, wxALL, 5);
    buttons->Add(cancelButton, 0, wxALL, 5);

    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
    column->Add(label, 0, wxALL, 5);
    column->Add(editor, 0, wxALL | wxEXPAND, 5);
    column->Add(buttons, 0, wxEXPAND);

    // The outer 10-pixel border goes around the column whose items have their own 5-pixel borders.
    wxBoxSizer* border = new wxBoxSizer(wxVERTICAL);
    border->Add(column, 1, wxALL | wxEXPAND, 10);
    panel->SetSizer(border);

    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    top->Add(panel, 1, wxEXPAND);
    // The style has no resize border, so the fitted size from the minimum sizes is final.
    SetSizerAndFit(top);

    setupEditor();
    editor->SetFocus();
    // Only Execute gets a handler; Cancel and the close box use the dialog's defaults.
    executeButton->Bind(wxEVT_BUTTON, &SqlDialog::OnExecute, this);
}

SqlDialog::~SqlDialog() = default;

void SqlDialog::setSql(const wxString& sql)
{
    editor->SetText(sql);
}

void SqlDialog::setupEditor()
{
    // StyleClearAll copies the default style to every style, so it must run before the colours and
    // fonts below, or it would overwrite them.
    editor->StyleClearAll();

    // Row n gives the foreground of SQL lexer style n, for styles 0 through 11 in the order named.
    static const unsigned char colours[12][3] = {
        {128, 0, 0},   // default text
        {0, 160, 0},   // block comment
        {0, 160, 0},   // line comment
        {0, 255, 0},   // documentation comment
        {0, 0, 255},   // number
        {0, 0, 127},   // keyword
        {0, 0, 255},   // string
        {255, 0, 255}, // character
        {0, 127, 127}, // SQL*Plus command
        {255, 0, 0},   // SQL*Plus prompt
        {0, 0, 0},     // operator
        {0, 0, 0},     // identifier
    };
    for (int style = 0; style < 12; ++style)
        editor->StyleSetForeground(
            style, wxColour(colours[style][0], colours[style][1], colours[style][2]));
    // Keywords and operators are drawn bold, and both kinds of comment italic.
    editor->StyleSetBold(wxSTC_SQL_WORD, true);
    editor->StyleSetBold(wxSTC_SQL_OPERATOR, true);
    editor->StyleSetItalic(wxSTC_SQL_COMMENTLINE, true);
    editor->StyleSetItalic(wxSTC_SQL_COMMENT, true);

    editor->SetLexer(wxSTC_LEX_SQL);
    editor->SetKeyWords(0, sqlEditorKeywords);
    editor->SetWordChars(sqlEditorWordChars);

    // Indentation uses four spaces instead of tab characters; Tab indents a selection and
    // Backspace removes one indent level.
    editor->SetTabWidth(4);
    editor->SetIndent(4);
    editor->SetUseTabs(false);
    editor->SetTabIndents(true);
    editor->SetBackSpaceUnIndents(true);

    // Widths of 0 hide the line-number and symbol margins.
    editor->SetMarginWidth(0, 0);
    editor->SetMarginWidth(1, 0);

    // While scrolling, the caret is kept at least 50 pixels from the left and right edges and 2
    // lines from the top and bottom, evenly on both sides.
    const int policy = wxSTC_CARET_SLOP | wxSTC_CARET_STRICT | wxSTC_CARET_EVEN;
    editor->SetXCaretPolicy(policy, 50);
    editor->SetYCaretPolicy(policy, 2);
}

bool SqlDialog::execute()
{
    // The whole text goes as a single call; the session's result decides whether OnExecute closes
    // the dialog.
    return getDatabaseSession().executeSql(editor->GetText());
}

void SqlDialog::OnExecute(wxCommandEvent&)
{
    // The text stays for the user to correct after a failure.
    if (execute())
        EndModal(wxID_OK);
}
