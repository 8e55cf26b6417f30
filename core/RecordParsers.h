#pragma once
// The two readers of text input: delimited (CSV) and fixed-width (FlatFile).

#include "core/FileLoader.h"

#include <set>

// Delimited text: a field delimiter, an optional text qualifier and a record
// separator, each of any length. An empty separator means automatic (CR LF,
// LF or CR); an empty delimiter means one field per record.
class CSV : public FileLoader
{
public:
    CSV(const wxString& fileName, const wxString& charsetName, const wxString& delimiter,
        const wxString& qualifier, const wxString& recordSeparator);

    // Length of the record end starting at index pos of the unparsed text, 0 when none.
    size_t recordSeparatorLengthAt(size_t pos) const;
    // The text of the qualified field at the front of the unparsed text,
    // ending where its closing qualifier starts, with doubled qualifiers undone.
    wxString unquoteField(size_t end) const;

protected:
    bool parseRecord(std::vector<wxString>& fields, bool moreDataMayFollow) override;

private:
    bool matchesAt(size_t pos, const std::wstring& text) const;
    void finishField(std::vector<wxString>& fields, wxString text, size_t consumed);

    std::wstring delimiter;
    std::wstring qualifier;
    std::wstring recordSeparator;

    // Where the scan of the current field resumes after more text arrived,
    // so that no character is looked at twice.
    size_t scanPos = 0;
    bool inQualifiedField = false;
    bool qualifierInside = false;   // the qualified field needs unquoting
};

// Fixed-width text: records of a fixed number of characters, or one per line
// (LF or CR LF), cut into fields at ascending character positions. The bytes
// before the first record are skipped unread.
class FlatFile : public FileLoader
{
public:
    FlatFile(const wxString& fileName, const wxString& charsetName,
             const std::set<unsigned int>& cutOffsets, int64_t firstRecordOffset,
             int recordLength);

protected:
    bool parseRecord(std::vector<wxString>& fields, bool moreDataMayFollow) override;

private:
    void cutRecord(const wchar_t* record, size_t length, std::vector<wxString>& fields) const;

    std::vector<unsigned int> cutOffsets;   // ascending, no duplicates
    int recordLength;                       // 0 = one record per line
    size_t scanPos = 0;                     // where the search for LF resumes
};
