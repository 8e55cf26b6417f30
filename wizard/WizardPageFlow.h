#pragma once
// The setup wizard's decisions, apart from its windows: which page follows
// which, what leaving a page forward must check, how the start page enables
// its choices, and the connection the database page tests.
#include <wx/string.h>

#include <cstdint>

class ProjectSettings;

enum class WizardPageId { none, start, database, inputFile, fixedWidth, delimited, fieldDefaults, final };

enum class InputFormat { xml, delimited, fixedWidth };

// The start page's choice.
enum class StartChoice { createNew, reuseLast, loadFile };

// The input type from the three radio values: XML wins, then delimited, and
// anything else is fixed-width (so all three unset reads as fixed-width, as
// the page-after rule has it).
InputFormat inputFormatOf(bool xmlSelected, bool csvSelected);

// The page graph. Back from the field defaults always leads to the input
// file page; the format pages are reached again only through Next there.
WizardPageId nextPage(WizardPageId page, InputFormat format);
WizardPageId previousPage(WizardPageId page);

// What the controls say when the user presses Next.
struct WizardChoices
{
    StartChoice startChoice = StartChoice::createNew;
    InputFormat format = InputFormat::xml;
    bool fixedRecordLength = false;
    long recordLength = 0;   // "flat_rec_len"
    long firstRecordOffset = 0; // "first_record_offset"
};

// The check that leaving a page forward runs; a failed check vetoes.
struct ForwardCheck
{
    enum Kind {
        none,
        loadProjectFromText, // the file named in the project-file field
        loadLastProject,     // "last.dip" whole
        startNewProject,     // defaults, then the previous run's connection
        testConnection,
        loadSample,
        checkDelimiter, // an "other" delimiter needs its text
        checkFormats,   // the date, time and timestamp formats must be usable
    };
    Kind kind = none;
    int64_t sampleOffset = 0;
    unsigned sampleRecordLength = 0;
};
ForwardCheck forwardCheck(WizardPageId leaving, const WizardChoices& choices);

// An "other" field delimiter must be given: the readers would take an empty
// one as one field per record.
bool delimiterChoiceComplete(bool otherSelected, const wxString& otherText);

// The sample settings of the fixed-width page: the record length counts
// only in fixed-length mode; negative spin values count as 0.
unsigned sampleRecordLength(bool fixedRecordLength, long recordLength);
int64_t sampleOffset(long firstRecordOffset);

// Start page.
StartChoice initialStartChoice(bool lastProjectExists);
bool reuseChoiceEnabled(bool lastProjectExists);
bool projectFileEnabled(StartChoice selected);

// The automatic-mapping check box ("link").
struct LinkState
{
    bool ticked;
    bool enabled;
    bool operator==(const LinkState& o) const { return ticked == o.ticked && enabled == o.enabled; }
};
// After a project file or last.dip was loaded, with the choice selected then:
// a loaded project file keeps its mappings, so automatic mapping is off and
// locked; the previous run's settings leave it off but changeable.
LinkState linkStateAfterLoad(StartChoice selected);
// A new project maps automatically unless the user says otherwise.
LinkState linkStateForNewProject();

// The connection the database page tests, read from its controls' values.
struct ConnectionParameters
{
    wxString server;
    wxString databasePath;
    wxString user;
    wxString password;
    wxString charset;
};
// From the values saved from the database page's controls; a missing key
// reads as empty, the character set without blanks around it.
ConnectionParameters connectionParameters(const ProjectSettings& values);
