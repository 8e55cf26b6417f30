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
    bool save(const wxString& path, wxTreeCtrl* inputTree = nullptr);
    bool load(const wxString& path, wxTreeCtrl* inputTree = nullptr);
    const wxString& getLastError() const { return lastError; }

private:
    using IdMap = std::map<wxString, NodeData*>;

    wxXmlNode* writeNode(wxXmlNode* parent, wxTreeCtrl& tree, const wxTreeItemId& item);
    void writeChildNodes(wxXmlNode* parent, wxTreeCtrl& tree, const wxTreeItemId& item);
    // Reads the element as the occurrence-th (from 0) child of parent that
    // bears its name.
    void readNode(wxTreeCtrl& tree, const wxTreeItemId& parent, wxXmlNode* element,
                  size_t occurrence, IdMap& ids);

    bool modified = false;
    wxString missingNodes;
    Map settings;
    wxString lastError;
};
