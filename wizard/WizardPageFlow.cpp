/*
 * Turns the wizard's state into decisions through free functions of plain values that take no
 * window: the input type from the radio values, the next and previous page, the check that leaving
 * a page forward needs, the start page's enabled choices and link box state, and the connection
 * read from saved values. Callers pass WizardChoices gathered from the controls and act on the
 * returned ForwardCheck, as OnRecordModeSelected does to reload a sample. No function keeps state
 * between calls.
 */
#include "wizard/WizardPageFlow.h"

#include "core/Charset.h"
#include "core/ProjectSettings.h"

InputFormat inputFormatOf(bool xmlSelected, bool csvSelected)
{
    if (xmlSelected)
        return InputFormat::xml;
    if (csvSelected)
        return InputFormat::delimited;
    return InputFormat::fixedWidth;
}

WizardPageId nextPage(WizardPageId page, InputFormat format)
{
    switch (page) {
    case WizardPageId::start:
        return WizardPageId::database;
    case WizardPageId::database:
        return WizardPageId::inputFile;
    case WizardPageId::inputFile:
        // XML goes straight to the field defaults; each of the other two formats takes its own
        // page first, which then leads there too.
        switch (format) {
        case InputFormat::xml:
            return WizardPageId::fieldDefaults;
        case InputFormat::delimited:
            return WizardPageId::delimited;
        case InputFormat::fixedWidth:
            return WizardPageId::fixedWidth;
        }
        // Only a format value outside the three named ones reaches this fallback.
        return WizardPageId::none;
    case WizardPageId::delimited:
    case WizardPageId::fixedWidth:
        return WizardPageId::fieldDefaults;
    case WizardPageId::fieldDefaults:
        return WizardPageId::final;
    case WizardPageId::final:
    case WizardPageId::none:
        return WizardPageId::none;
    }
    return WizardPageId::none;
}

WizardPageId previousPage(WizardPageId page)
{
    switch (page) {
    case WizardPageId::database:
        return WizardPageId::start;
    case WizardPageId::inputFile:
        return WizardPageId::database;
    case WizardPageId::delimited:
    case WizardPageId::fixedWidth:
    case WizardPageId::fieldDefaults:
        return WizardPageId::inputFile;
    case WizardPageId::final:
        return WizardPageId::fieldDefaults;
    case WizardPageId::start:
    case WizardPageId::none:
        return WizardPageId::none;
    }
    return WizardPageId::none;
}

// For example (true, 80) gives 80, while (true, -5) and (false, 80) both give 0.
unsigned sampleRecordLength(bool fixedRecordLength, long recordLength)
{
    if (!fixedRecordLength || recordLength <= 0)
        return 0;
    return static_cast<unsigned>(recordLength);
}

int64_t sampleOffset(long firstRecordOffset)
{
    // An offset of -3 gives 0, and 512 gives 512.
    return firstRecordOffset > 0 ? static_cast<int64_t>(firstRecordOffset) : 0;
}

ForwardCheck forwardCheck(WizardPageId leaving, const WizardChoices& choices)
{
    // A page without a check, including the XML case of the input file page, leaves kind none and
    // both sample values 0.
    ForwardCheck check;
    switch (leaving) {
    case WizardPageId::start:
        switch (choices.startChoice) {
        case StartChoice::loadFile:
            check.kind = ForwardCheck::loadProjectFromText;
            break;
        case StartChoice::reuseLast:
            check.kind = ForwardCheck::loadLastProject;
            break;
        case StartChoice::createNew:
            check.kind = ForwardCheck::startNewProject;
            break;
        }
        break;
    case WizardPageId::database:
        check.kind = ForwardCheck::testConnection;
        break;
    case WizardPageId::inputFile:
        if (choices.format == InputFormat::delimited) {
            // Delimited input is always sampled whole from its first byte.
            check.kind = ForwardCheck::loadSample;
        } else if (choices.format == InputFormat::fixedWidth) {
            check.kind = ForwardCheck::loadSample;
            check.sampleOffset = sampleOffset(choices.firstRecordOffset);
            check.sampleRecordLength = sampleRecordLength(choices.fixedRecordLength, choices.recordLength);
        }
        break;
    case WizardPageId::delimited:
        check.kind = ForwardCheck::checkDelimiter;
        break;
    case WizardPageId::fieldDefaults:
        check.kind = ForwardCheck::checkFormats;
        break;
    default:
        break;
    }
    return check;
}

StartChoice initialStartChoice(bool lastProjectExists)
{
    // With a last project present, the start page preselects reusing it.
    return lastProjectExists ? StartChoice::reuseLast : StartChoice::createNew;
}

bool reuseChoiceEnabled(bool lastProjectExists)
{
    return lastProjectExists;
}

bool projectFileEnabled(StartChoice selected)
{
    return selected == StartChoice::loadFile;
}

// createNew gives ticked and enabled, reuseLast unticked but enabled, and loadFile unticked and
// disabled.
LinkState linkStateAfterLoad(StartChoice selected)
{
    return {selected == StartChoice::createNew, selected != StartChoice::loadFile};
}

LinkState linkStateForNewProject()
{
    return {true, true};
}

ConnectionParameters connectionParameters(const ProjectSettings& values)
{
    ConnectionParameters p;
    values.lookup("server", p.server);
    values.lookup("database_path", p.databasePath);
    values.lookup("user", p.user);
    values.lookup("password", p.password);
    wxString charset;
    values.lookup("database_charset", charset);
    // Only the character set is converted; the other four fields are read as saved.
    p.charset = connectionCharsetName(charset);
    return p;
}

bool delimiterChoiceComplete(bool otherSelected, const wxString& otherText)
{
    // For example, "Other" with empty text is incomplete, while any text, or any other delimiter,
    // passes.
    return !otherSelected || !otherText.empty();
}
