// The input-file and format pages, the field defaults and the transfer of
// every control to project settings and back.
#include "WizardTestSupport.h"

#include "core/ShownText.h"
#include "wizard/FileTextControl.h"
#include "wizard/FixWidthImportCtrl.h"
#include "wizard/WizardSettings.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/filefn.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include "support/ToolkitCriticals.h"

namespace {

// A value other than the default for every setting; radios pick the member
// of each group that is not the default.
const std::map<wxString, wxString> changed = {
    {"server", "db.example"}, {"database_path", "/data/x.fdb"}, {"user", "ann"}, {"password", "pw"},
    {"database_charset", "WIN1250"}, {"formatXML", "0"}, {"formatCSV", "0"}, {"formatFlatFile", "1"},
    {"input_file", "/in/data.txt"}, {"file_charset", "CP1257"}, {"delimtab", "0"}, {"delimcomma", "0"},
    {"delimsemicolon", "0"}, {"delimother", "1"}, {"delimothertext", "|"}, {"qualnone", "0"}, {"qualdbl", "0"},
    {"qualsingle", "1"}, {"qualother", "0"}, {"qualothertext", "~"}, {"record_separator", "##"},
    {"firstlinecolnames", "1"}, {"flat_records_newlines", "0"}, {"fixed_record_lenght", "1"},
    {"flat_rec_len", "72"}, {"first_record_offset", "12"}, {"flat_colnames_first_line", "1"},
    {"empty_as_null", "0"}, {"trim", "0"}, {"link", "0"}, {"case", "0"}, {"date", "%d.%m.%Y"},
    {"time", "%H%M"}, {"tstmp", "%Y%m%d%H%M%S"}, {"decsep", ","},
};

// Applies a non-default value for every setting, three markers out of order and a key no control
// owns, saves into an empty target, and expects all of it back; then applies the defaults and
// expects them back.
TEST_F(WizardTest, EverySettingSurvivesARoundTrip)
{
    // The map needs exactly one row per table entry, so a setting added to the table without a row
    // here fails this test.
    ASSERT_EQ(changed.size(), wizardSettingTable().size()) << "the table above covers every setting";
    ProjectSettings in;
    for (const auto& [k, v] : changed)
        in.set(k, v);
    // Markers given as 30, 4 and 12 to check that saving sorts them.
    in.set("marker_1", "30");
    in.set("marker_2", "4");
    in.set("marker_3", "12");
    in.set("unknown", "no control");

    MainWizard& w = make();
    w.applySettings(in);
    ProjectSettings out;
    // out starts empty, so anything it holds afterwards, the unknown key included, was written by
    // saveSettings.
    w.saveSettings(out);
    for (const auto& [k, v] : changed) {
        SCOPED_TRACE(k);
        EXPECT_EQ(out.getString(k), v);
        // A radio set to 0 whose default is also 0 leaves its group on another member and so
        // cannot differ from the default; formatCSV at 0 is such a case and skips the inequality
        // check.
        const bool unchosenRadio = findWizardSetting(k)->kind == ControlKind::radioButton && v == "0" &&
                                   wizardDefault(k) == "0";
        if (!unchosenRadio) {
            EXPECT_NE(v, w.controlDefaults.getString(k)) << "the row really changes the control";
        }
    }
    EXPECT_EQ(out.getString("marker_1"), "4") << "markers saved in ascending order";
    EXPECT_EQ(out.getString("marker_2"), "12");
    EXPECT_EQ(out.getString("marker_3"), "30");
    // Receives lookup's value; only the return value is checked.
    wxString none;
    EXPECT_EQ(out.getString("unknown"), "no control") << "a key without a control is kept as it was";
    EXPECT_FALSE(out.lookup("marker_4", none));

    // Back to the defaults: every control and no markers.
    w.applySettings(w.controlDefaults);
    EXPECT_TRUE(w.ruler->getMarkers().empty());
    ProjectSettings reset;
    w.saveSettings(reset);
    for (const WizardSetting& s : wizardSettingTable())
        EXPECT_EQ(reset.getString(s.key), wizardDefault(s.key)) << s.key;
    // reset is fresh, so finding the key here would mean the wizard carried it over from the
    // earlier apply.
    EXPECT_FALSE(reset.lookup("unknown", none)) << "the kept key belonged to the settings applied before";
}

TEST_F(WizardTest, MarkerKeysFollowTheRuler)
{
    MainWizard& w = make();
    ProjectSettings target;
    // Five marker keys in the target against a ruler that will hold only two markers, so three
    // become stale.
    for (int i = 1; i <= 5; ++i)
        target.set(wxString::Format("marker_%d", i), wxString::Format("%d", i * 10));
    target.set("other", "kept");
    // Given as 7, 3 so the save has to sort them.
    w.ruler->setMarkers({7, 3});
    w.saveSettings(target);
    EXPECT_EQ(target.getString("marker_1"), "3");
    EXPECT_EQ(target.getString("marker_2"), "7");
    wxString v;
    for (int i = 3; i <= 5; ++i)
        EXPECT_FALSE(target.lookup(wxString::Format("marker_%d", i), v))
            << "stale key " << i << " would cut columns at an old offset";
    EXPECT_EQ(target.getString("other"), "kept");

    // Reading stops at the first missing marker number: in the first row marker_3 is absent, so
    // marker_4 is never read. A bad value is reported once and skipped without stopping, so in the
    // second row marker_3 still applies.
    struct Row { std::map<wxString, wxString> keys; std::vector<int> markers; int boxes; const char* why; };
    const Row rows[] = {
        {{{"marker_1", "5"}, {"marker_2", "9"}, {"marker_4", "20"}}, {5, 9}, 0, "counting stops at the first gap"},
        {{{"marker_1", "5"}, {"marker_2", "x9"}, {"marker_3", "20"}}, {5, 20}, 1,
         "a bad value: one box, the others applied"},
        {{}, {}, 0, "no marker keys clear the ruler"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        ProjectSettings in;
        for (const auto& [k, val] : r.keys)
            in.set(k, val);
        // Markers 1 and 2 before each row, so a row that sets none shows them cleared.
        w.ruler->setMarkers({1, 2});
        ShownBox box;
        // wxTEST_DIALOG runs the apply with the boxes it shows answered by RecordBoxes, which
        // records them in box.
        wxTEST_DIALOG(w.applySettings(in), RecordBoxes(&box));
        EXPECT_EQ(w.ruler->getMarkers(), r.markers);
        EXPECT_EQ(box.count, r.boxes);
        if (r.boxes) {
            EXPECT_EQ(box.message, "Cannot convert numeric value for marker");
            EXPECT_EQ(box.caption, "Error");
        }
    }
}

TEST_F(WizardTest, RadioGroupsAreIndependentAndZeroSelectsNothing)
{
    MainWizard& w = make();
    // One member of each of four groups set to 1; the other members of those groups are absent
    // from the settings.
    ProjectSettings in;
    in.set("delimcomma", "1");
    in.set("qualdbl", "1");
    in.set("formatCSV", "1");
    in.set("fixed_record_lenght", "1");
    w.applySettings(in);
    EXPECT_TRUE(w.delimCommaRadio->GetValue());
    EXPECT_FALSE(w.delimTabRadio->GetValue());
    EXPECT_TRUE(w.qualDoubleRadio->GetValue()) << "the qualifier group is its own";
    EXPECT_FALSE(w.qualNoneRadio->GetValue());
    EXPECT_TRUE(w.formatCsvRadio->GetValue());
    EXPECT_TRUE(w.fixedRecordLengthRadio->GetValue());
    EXPECT_TRUE(w.delimCommaRadio->GetValue()) << "other pages' groups leave it alone";

    ProjectSettings zeros;
    zeros.set("formatXML", "0");
    zeros.set("formatCSV", "0");
    zeros.set("formatFlatFile", "0");
    w.applySettings(zeros);
    EXPECT_TRUE(w.formatCsvRadio->GetValue()) << "all three at 0 leave the selection";
}

TEST_F(WizardTest, FormatPageUpdateRules)
{
    MainWizard& w = make();
    // Enabling is decided by update-UI handlers, so each check follows a recursive UpdateWindowUI
    // that runs them for the wizard and its children; without it the enabled states would not be
    // recomputed after the radios change.
    w.UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_FALSE(w.delimOtherText->IsEnabled());
    EXPECT_FALSE(w.qualOtherText->IsEnabled());
    EXPECT_FALSE(w.flatRecLenSpin->IsEnabled()) << "records by lines: no record length";
    // SetValue changes the radio without an event, which is enough here because the next
    // UpdateWindowUI reads the current values.
    w.delimOtherRadio->SetValue(true);
    w.UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(w.delimOtherText->IsEnabled());
    EXPECT_FALSE(w.qualOtherText->IsEnabled()) << "one group's choice enables only its own text";
    w.qualOtherRadio->SetValue(true);
    w.fixedRecordLengthRadio->SetValue(true);
    w.UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(w.qualOtherText->IsEnabled());
    EXPECT_TRUE(w.flatRecLenSpin->IsEnabled());
}

class WizardSampleTest : public WizardTest
{
protected:
    // Writes the given bytes unchanged under the test's home folder and returns the full path; the
    // wxFile closes when it goes out of scope, before the path is used.
    wxString file(const char* name, const std::string& bytes)
    {
        const wxString path = home.home() + "/" + name;
        wxFile f(path, wxFile::write);
        f.Write(bytes.data(), bytes.size());
        return path;
    }
};

TEST_F(WizardSampleTest, LeavingTheInputFilePageTestsTheSample)
{
    // good starts with a UTF-8 byte order mark; latin holds code-page bytes that are not valid
    // UTF-8; undefined ends in a byte its code page lacks.
    const wxString good = file("good.csv", "\xef\xbb\xbf" "id;name\n1;Z\xc3\xbcrich\n");
    const wxString cp1252 = file("latin.csv", "id;name\n1;Z\xfcrich and a longer tail of text\n");
    const wxString undefinedEnd = file("undefined.txt", "id;name\n1;Z\xfcrich\n\x81");
    struct Row {
        // A pointer to the radio member, so rows can name a format before the wizard exists.
        wxRadioButton* MainWizard::*format;
        wxString path;
        const char* charset;
        bool allowed;
        wxString message; // the box shown, "" for none
        const char* caption;
        const char* why;
    };
    const Row rows[] = {
        {&MainWizard::formatCsvRadio, good, "UTF-8", true, "", "", "a readable delimited file"},
        {&MainWizard::formatCsvRadio, home.home() + "/missing.csv", "UTF-8", false,
         "Cannot open input file!\n" + home.home() + "/missing.csv", "Error", "a missing file, named in the box"},
        {&MainWizard::formatCsvRadio, cp1252, "UTF-8", false,
         "It seems that the input file is not encoded with UTF-8 encoding.\n\nPlease try with some other "
         "character set.",
         "Warning", "code-page bytes read as UTF-8"},
        {&MainWizard::formatFlatFileRadio, cp1252, "CP1252", true, "", "", "the right character set"},
        {&MainWizard::formatFlatFileRadio, undefinedEnd, "CP1252", false,
         "It seems that the input file is not encoded with CP1252 encoding.\n\nPlease try with some other "
         "character set.",
         "Warning", "a file ending in a byte the code page lacks"},
        {&MainWizard::formatXmlRadio, home.home() + "/missing.xml", "UTF-8", true, "", "",
         "XML gets no sample test"},
    };
    // One wizard for all rows; each row sets again the format, path and character set it needs.
    MainWizard& w = make();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        (w.*r.format)->SetValue(true);
        w.inputFileText->ChangeValue(r.path);
        w.fileCharsetCombo->ChangeValue(r.charset);
        // A known earlier text shows whether a failed check left the delimited sample alone.
        w.csvSample->ChangeValue("previous");
        ShownBox box;
        bool allowed = false;
        // change(P::inputFile) leaves the page going forward and returns whether that was allowed.
        wxTEST_DIALOG(allowed = change(P::inputFile), RecordBoxes(&box));
        EXPECT_EQ(allowed, r.allowed);
        EXPECT_EQ(box.count, r.message.empty() ? 0 : 1);
        EXPECT_EQ(box.message, r.message);
        EXPECT_EQ(box.caption, r.caption);
        if (!r.allowed) {
            EXPECT_EQ(w.csvSample->GetValue(), "previous") << "a failure keeps the delimited sample";
        }
    }
    // A final successful load fills both the delimited sample, without the byte order mark, and
    // the ruler's lines.
    w.formatCsvRadio->SetValue(true);
    w.inputFileText->ChangeValue(good);
    w.fileCharsetCombo->ChangeValue("UTF-8");
    ASSERT_TRUE(change(P::inputFile));
    EXPECT_EQ(w.csvSample->GetValue(), L"id;name\n1;Z\u00fcrich\n") << "the mark is skipped as the reader does";
    EXPECT_EQ(w.ruler->getModel().getLines()[1], L"1;Z\u00fcrich");
}

// The process's current folder for a while, put back when it goes.
struct CurrentFolder
{
    explicit CurrentFolder(const wxString& folder) { EXPECT_TRUE(wxSetWorkingDirectory(folder)) << folder; }
    ~CurrentFolder() { wxSetWorkingDirectory(previous); }
    // Initialised before the constructor body runs, so it holds the folder from before the change.
    const wxString previous = wxGetCwd();
};

TEST_F(WizardSampleTest, ATypedRelativeNameMeansTheFolderItWasTypedIn)
{
    // Only the home folder holds good.csv; elsewhere is an empty folder inside it.
    file("good.csv", "id;name\n1;Ann\n");
    ASSERT_TRUE(wxMkdir(home.home() + "/elsewhere"));
    MainWizard& w = make();
    w.formatCsvRadio->SetValue(true);
    w.fileCharsetCombo->ChangeValue("UTF-8");
    wxString typedIn;
    {
        // The name is typed while the current folder is home, so the wizard can tie it to that
        // folder.
        CurrentFolder here(home.home());
        typedIn = wxGetCwd();
        w.inputFileText->SetValue("good.csv"); // with the text event each keystroke sends
    }
    // From here on the current folder has no good.csv, so a successful check shows the typed-in
    // folder was used.
    CurrentFolder elsewhere(home.home() + "/elsewhere");
    const wxString nowIn = wxGetCwd();
    ShownBox box;
    bool allowed = false;
    wxTEST_DIALOG(allowed = change(P::inputFile), RecordBoxes(&box));
    EXPECT_TRUE(allowed) << "the sample comes from the folder the name was typed in";
    EXPECT_EQ(box.count, 0) << box.message;
    EXPECT_EQ(value("input_file"), typedIn + "/good.csv") << "the settings keep the absolute path";
    EXPECT_EQ(w.inputFileText->GetValue(), "good.csv") << "the field keeps what was typed";

    box = ShownBox();
    allowed = true;
    // Typed while the current folder is elsewhere, so that is the folder it belongs to and the box
    // names nowIn.
    w.inputFileText->SetValue("missing.csv");
    wxTEST_DIALOG(allowed = change(P::inputFile), RecordBoxes(&box));
    EXPECT_FALSE(allowed);
    EXPECT_EQ(box.message, "Cannot open input file!\n" + nowIn + "/missing.csv") << "named in full";

    // A name applied from settings was not typed: a relative one keeps
    // meaning the current folder, and the box names what it opened there.
    ProjectSettings stored = controls();
    // Starting from controls() and changing only input_file to a relative name.
    stored.set("input_file", "good.csv");
    w.applySettings(stored);
    EXPECT_EQ(value("input_file"), "good.csv") << "a project file's relative name is kept as stored";
    box = ShownBox();
    wxTEST_DIALOG(allowed = change(P::inputFile), RecordBoxes(&box));
    EXPECT_FALSE(allowed);
    // The stored name is resolved against the current folder, elsewhere, where good.csv does not
    // exist.
    EXPECT_EQ(box.message, "Cannot open input file!\n" + nowIn + "/good.csv");
}

TEST_F(WizardSampleTest, FixedWidthSettingsReloadTheSample)
{
    // Two 8-character lines, 18 bytes with their line ends.
    const wxString path = file("flat.txt", "AAAABBBB\nCCCCDDDD\n");
    MainWizard& w = make();
    w.formatFlatFileRadio->SetValue(true);
    w.inputFileText->ChangeValue(path);
    ASSERT_TRUE(change(P::inputFile));
    EXPECT_EQ(w.ruler->getModel().getLines(), (std::vector<wxString>{"AAAABBBB", "CCCCDDDD"}));

    // SetValue alone sends no event, so these lambdas send the radio and spin events a user's
    // action would, and those events are what make the wizard reload the sample.
    auto select = [&](wxRadioButton* radio) {
        radio->SetValue(true);
        wxCommandEvent e(wxEVT_RADIOBUTTON, radio->GetId());
        e.SetEventObject(radio);
        radio->GetEventHandler()->ProcessEvent(e);
    };
    auto spin = [&](wxSpinCtrl* control, int value) {
        control->SetValue(value);
        wxSpinEvent e(wxEVT_SPINCTRL, control->GetId());
        e.SetEventObject(control);
        e.SetPosition(value);
        control->GetEventHandler()->ProcessEvent(e);
    };
    // The length is set without an event; the reload comes with the radio event that follows.
    w.flatRecLenSpin->SetValue(6);
    // The 18 bytes cut every 6 give AAAABB, then BB, LF and CCC, then CDDDD and LF, each LF drawn
    // as a dot.
    select(w.fixedRecordLengthRadio);
    EXPECT_EQ(w.ruler->getModel().getLines(),
              (std::vector<wxString>{"AAAABB", "BB.CCC", "CDDDD."})) << "records of 6, line breaks as dots";
    // Skipping 2 bytes drops AA, so the first record becomes AABBBB.
    spin(w.firstRecordOffsetSpin, 2);
    EXPECT_EQ(w.ruler->getModel().getLines()[0], "AABBBB") << "the offset counts bytes";
    // Back to records by lines: the 2-byte offset still applies from the start of the file, so the
    // first line is AABBBB and the second stays whole.
    select(w.flatRecordsNewlinesRadio);
    EXPECT_EQ(w.ruler->getModel().getLines(), (std::vector<wxString>{"AABBBB", "CCCCDDDD"}));

    ShownBox box;
    // A character set name that cannot be used: the reload puts its error text on the ruler as a
    // line.
    w.fileCharsetCombo->ChangeValue("NO-SUCH-SET");
    wxTEST_DIALOG(spin(w.firstRecordOffsetSpin, 0), RecordBoxes(&box));
    EXPECT_EQ(box.count, 0) << "a reload reports on the ruler only";
    EXPECT_EQ(w.ruler->getModel().getLines()[0],
              "ERROR: cannot convert input to NO-SUCH-SET encoding. Ajdust settings.");
    // An offset far past the file's 18 bytes.
    spin(w.firstRecordOffsetSpin, 100000);
    EXPECT_TRUE(w.ruler->getModel().getLines().empty()) << "an offset beyond the end: an empty sample";
}

TEST_F(WizardSampleTest, TheRulerCutsLinesWhereTheReaderDoes)
{
    // The fixed-width reader ends lines at LF only: this file is one record.
    const wxString path = file("cr.txt", "AB123\rCD456\rEF789\r");
    MainWizard& w = make();
    w.formatFlatFileRadio->SetValue(true);
    w.inputFileText->ChangeValue(path);
    ASSERT_TRUE(change(P::inputFile));
    EXPECT_EQ(w.ruler->getModel().getLines(), (std::vector<wxString>{"AB123.CD456.EF789"}));
    EXPECT_EQ(w.ruler->getModel().getLongestLine(), 17u) << "markers can reach every column of the record";

    // The delimited reader does end records at a lone CR: its sample keeps them.
    w.formatCsvRadio->SetValue(true);
    // Only the format changes; the same file is sampled again for the delimited page.
    ASSERT_TRUE(change(P::inputFile));
    EXPECT_EQ(w.csvSample->GetValue(), "AB123\rCD456\rEF789\r");
}

TEST_F(WizardSampleTest, ANulByteShowsAsAMarkOnBothPages)
{
    // Created first so it spans every step, the real redraws at the end included.
    FailOnToolkitCriticals criticals;
    // The explicit length 18 keeps the NUL byte, which would otherwise end the string after 11
    // bytes.
    const wxString path = file("nul.csv", std::string("id;name\n1;A\0B\n2;C\n", 18));
    // The mark both pages show in place of the NUL byte.
    const wxString mark{wxUniChar(shownNulMark)};
    MainWizard& w = make();
    w.formatCsvRadio->SetValue(true);
    w.inputFileText->ChangeValue(path);
    ASSERT_TRUE(change(P::inputFile));
    EXPECT_EQ(w.csvSample->GetValue(), "id;name\n1;A" + mark + "B\n2;C\n") << "the delimited sample shows every line";

    w.formatFlatFileRadio->SetValue(true);
    ASSERT_TRUE(change(P::inputFile));
    EXPECT_EQ(w.ruler->getModel().getLines(), (std::vector<wxString>{"id;name", "1;A" + mark + "B", "2;C"}))
        << "the ruler's line goes on after the mark";
    w.ruler->Update(); // drawn for real: its text goes to the toolkit
    w.csvSample->Update();
}

TEST_F(WizardTest, EmptyOtherDelimiterIsRefused)
{
    MainWizard& w = make();
    // Other is chosen and its text left empty.
    w.delimOtherRadio->SetValue(true);
    ShownBox box;
    wxTEST_DIALOG(EXPECT_FALSE(change(P::delimited)), RecordBoxes(&box));
    EXPECT_EQ(box.count, 1);
    EXPECT_TRUE(box.message.Contains("Other")) << "the hint names the choice";
    w.delimOtherText->ChangeValue(";;");
    // box keeps counting across calls, so a count still at 1 means the accepted delimiter showed
    // no box.
    wxTEST_DIALOG(EXPECT_TRUE(change(P::delimited)), RecordBoxes(&box));
    EXPECT_EQ(box.count, 1);
    w.delimOtherText->ChangeValue("");
    EXPECT_TRUE(change(P::delimited, false)) << "going back is never checked";
}

TEST_F(WizardTest, UnusableDateAndTimeFormatsAreRefused)
{
    MainWizard& w = make();
    // Each row breaks one field and expects the forward check to refuse with one box that names
    // the bad format.
    const struct
    {
        const char* why;
        wxTextCtrl* field;
        const char* format;
    } rows[] = {
        {"a lone % would make the toolkit assert", w.dateText, "%d.%m.%"},
        {"a width on %l would make the toolkit assert", w.timeText, "%H:%M:%S.%5l"},
        {"a lone % after a width", w.timestampText, "%Y%m%d%H%M%5"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        const wxString good = r.field->GetValue();
        r.field->ChangeValue(r.format);
        ShownBox box;
        wxTEST_DIALOG(EXPECT_FALSE(change(P::fieldDefaults)), RecordBoxes(&box));
        EXPECT_EQ(box.count, 1);
        EXPECT_TRUE(box.message.Contains(r.format)) << "the box names the format";
        EXPECT_TRUE(change(P::fieldDefaults, false)) << "going back is never checked";
        // The good value is put back so the next row tests only its own field.
        r.field->ChangeValue(good);
    }
    EXPECT_TRUE(change(P::fieldDefaults)) << "the default formats pass";
}

} // namespace
