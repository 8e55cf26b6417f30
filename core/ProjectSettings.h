#pragma once
// Everything the setup wizard collects about a job, as text values under the
// wizard's control names, with the project file that saves and restores it
// together with the input tree.

#include <functional>
#include <map>
#include <set>

#include <wx/string.h>
#include <wx/treebase.h>

class NodeData;
class wxTreeCtrl;
class wxXmlNode;

class ProjectSettings
{
public:
    using Map = std::map<wxString, wxString>;
    using const_iterator = Map::const_iterator;

    // Raw store. getString, getBool and getInt throw TovError for a missing
    // key; getInt also for a value that is not a base-10 int.
    bool lookup(const wxString& key, wxString& value) const;
    wxString getString(const wxString& key) const;
    bool getBool(const wxString& key) const;
    int getInt(const wxString& key) const;
    // Marks the project modified unless the key already held this value.
    void set(const wxString& key, const wxString& value);
    // Removes a key; marks the project modified when it was there.
    void remove(const wxString& key);
    const_iterator begin() const { return settings.begin(); }
    const_iterator end() const { return settings.end(); }

    bool isModified() const { return modified; }
    // With a tree, first saves settings and tree to "last.dip"; then marks
    // the project modified. Returns false when that save failed.
    bool markModified(wxTreeCtrl* inputTree = nullptr);
    // Project nodes the last load with a tree did not find, each + "\r\n".
    const wxString& getMissingNodes() const { return missingNodes; }
    // Keeps only the connection and input-file settings.
    void keepConnectionSettings();
    // The automatic project copy in the per-user folder (created if missing).
    static wxString getLastProjectPath();

    // What the delimited and fixed-width readers need.
    bool hasColumnNamesLine() const;
    wxString getTextQualifier() const;
    // Empty means: detect it.
    wxString getRecordSeparator() const;
    wxString getFieldDelimiter() const;
    // The cut offsets from "marker_1", "marker_2" ... up to the first missing
    // key. A bad value is reported in a message box and skipped.
    std::set<unsigned> getMarkers() const;
    // The same with the report left to the caller.
    using BadMarkerHandler = std::function<void(const wxString& key, const wxString& value)>;
    std::set<unsigned> getMarkers(const BadMarkerHandler& onBadMarker) const;
    // A marker value: a base-10 number from 0 to INT_MAX.
    static bool parseMarker(const wxString& text, unsigned& column);
    // The box for a marker value that parseMarker refused.
    static void showBadMarkerBox();

    // Project file. save writes the settings (never the password) and, with a
    // tree, its nodes; the old file is replaced only by a complete new one.
    // load reads the settings without a tree, only the nodes with one.
    // Both report nothing: they return false and leave the reason in
    // getLastError(). Neither clears the modified flag for "last.dip".
    // load refuses a file nested too deep to handle as damaged, and leaves
    // out (with a warning naming it) a setting that save could not write.
    bool save(const wxString& path, wxTreeCtrl* inputTree = nullptr);
    bool load(const wxString& path, wxTreeCtrl* inputTree = nullptr);
    const wxString& getLastError() const { return lastError; }

    // Receives load's warnings. The default shows a message box captioned
    // "Warning" when a GUI is running, else logs the text.
    using WarningHandler = std::function<void(const wxString& message)>;
    void setWarningHandler(WarningHandler handler) { warningHandler = std::move(handler); }

private:
    using IdMap = std::map<wxString, NodeData*>;
    // The children of one tree item by name (ProjectFile.cpp).
    class NodeLevel;

    wxXmlNode* writeNode(wxXmlNode* parent, wxTreeCtrl& tree, const wxTreeItemId& item);
    void writeChildNodes(wxXmlNode* parent, wxTreeCtrl& tree, const wxTreeItemId& item);
    // Reads the element into the child of the level's item that bears its
    // name, the n-th such child for the n-th such element of the level.
    void readNode(wxTreeCtrl& tree, NodeLevel& level, wxXmlNode* element, IdMap& ids);
    static void showWarning(const wxString& message);

    bool modified = false;
    wxString missingNodes;
    Map settings;
    wxString lastError;
    WarningHandler warningHandler = &ProjectSettings::showWarning;
};
