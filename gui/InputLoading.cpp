// The main window's input loaders: settings in, the analysis functions do
// the work.
#include "gui/MainFrame.h"

#include "core/Errors.h"
#include "core/InputAnalysis.h"
#include "core/NodeData.h"
#include "core/RecordParsers.h"
#include "core/XmlAnalysis.h"

#include <wx/intl.h>

namespace {
// Reads an offset setting as a whole decimal 64-bit number. A value with trailing text, such as
// "12x", or a negative value throws TovError, whose message carries the offending text.
int64_t getOffsetSetting(const ProjectSettings& settings, const wxString& key)
{
    const wxString value = settings.getString(key);
    wxLongLong_t number = 0;
    if (!value.ToLongLong(&number, 10) || number < 0)
        throw TovError(_("Cannot convert value to number: ") + value);
    return number;
}
}

NodeData* MainFrame::createFieldNode(const wxString& name)
{
    return FieldDefaults::fromSettings(settings).createNode(name);
}

bool MainFrame::loadCsvFile(const wxString& fileName)
{
    CSV reader(fileName, settings.getString("file_charset"), settings.getFieldDelimiter(),
               settings.getTextQualifier(), settings.getRecordSeparator());
    return analyseRecordFile(reader, fileName);
}

bool MainFrame::loadFixedWidthFile(const wxString& fileName)
{
    const int recordLength = settings.getBool("fixed_record_lenght") ? settings.getInt("flat_rec_len") : 0;
    // The offset is checked before the reader is built, so a bad setting throws before FlatFile is
    // constructed.
    const int64_t firstRecordOffset = getOffsetSetting(settings, "first_record_offset");
    FlatFile reader(fileName, settings.getString("file_charset"), settings.getMarkers(), firstRecordOffset,
                    recordLength);
    return analyseRecordFile(reader, fileName);
}

// The shared path of the CSV and fixed-width loaders. The analysis fills inputTree through the
// target, using field defaults taken from the settings at call time. Whether the first record
// holds column names also comes from the settings at that moment.
bool MainFrame::analyseRecordFile(FileLoader& reader, const wxString& fileName)
{
    InputAnalysisTarget target{*inputTree, FieldDefaults::fromSettings(settings), this,
                               progressDialogFactory(), longestNameLength};
    return analyseRecordInput(reader, fileName, settings.hasColumnNamesLine(), target);
}

bool MainFrame::loadXmlFile(const wxString& fileName)
{
    // The document's own declaration decides its encoding; the setting is
    // passed on as the toolkit's call takes it.
    wxString encoding = "UTF-8";
    settings.lookup("file_charset", encoding);
    // The target is built the same way as for record files, so XML and record input fill the tree
    // with the same defaults.
    InputAnalysisTarget target{*inputTree, FieldDefaults::fromSettings(settings), this,
                               progressDialogFactory(), longestNameLength};
    return loadXmlInput(fileName, encoding, xmlDocument, target);
}

// Each call makes a new analyser with the current defaults. Only its longest-name length outlives
// it: it is folded into longestNameLength, so the item texts across the whole tree share one name
// width. The result is true only when the analysis reached Done.
bool MainFrame::analyseXmlElement(wxXmlNode* node, const wxTreeItemId& parent, ProgressMonitor& progress,
                                  int64_t& counter)
{
    XmlStructureAnalyser analyser(*inputTree, FieldDefaults::fromSettings(settings));
    const auto result = analyser.analyseElements(node, parent, progress, counter);
    longestNameLength = std::max(longestNameLength, analyser.getLongestNameLength());
    return result == XmlStructureAnalyser::Result::Done;
}

// Works like analyseXmlElement but for a single node, which is handed back through the node
// reference. The widest name seen is again kept in longestNameLength.
wxTreeItemId MainFrame::addInputNode(const wxString& name, const wxString& value, const wxTreeItemId& parent,
                                     bool attribute, NodeData*& node)
{
    XmlStructureAnalyser analyser(*inputTree, FieldDefaults::fromSettings(settings));
    const wxTreeItemId item = analyser.addInputNode(name, value, parent, attribute, node);
    longestNameLength = std::max(longestNameLength, analyser.getLongestNameLength());
    return item;
}

// The leading "::" calls the free function of the same name instead of recursing into this member.
void MainFrame::addElementTextColumns(const wxTreeItemId& item)
{
    ::addElementTextColumns(*inputTree, item);
}
