#pragma once
// The two readers of text input: delimited (CSV) and fixed-width (FlatFile).

#include "core/FileLoader.h"

#include <cwchar>
#include <set>
#include <string>

// Delimited text: a field delimiter, an optional text qualifier and a record
// separator, each of any length. An empty separator means automatic (CR LF,
// LF or CR); an empty delimiter means one field per record.
class CSV : public FileLoader
{
public:
    CSV(const wxString& fileName, const wxString& charsetName, const wxString& delimiter,
        const wxString& qualifier, const wxString& recordSeparator);

    // Length of the record end starting at index pos of the unparsed text, 0 when none.
    size_t recordSeparatorLengthAt(size_t pos) const
    {
        const size_t len = pendingLength();
        if (pos >= len)
            return 0;
        if (!recordSeparator.empty())
            return matchesAt(pos, recordSeparator) ? recordSeparator.size() : 0;
        const wchar_t* p = pending();
        if (p[pos] == L'\r')
            return pos + 1 < len && p[pos + 1] == L'\n' ? 2 : 1;
        return p[pos] == L'\n' ? 1 : 0;
    }
    // The text of the qualified field at the front of the unparsed text,
    // ending where its closing qualifier starts, with doubled qualifiers undone.
    std::wstring unquoteField(size_t end) const;

protected:
    bool parseRecord(std::vector<wxString>& fields, bool moreDataMayFollow) override;

private:
    bool matchesAt(size_t pos, const std::wstring& text) const
    {
        const size_t n = text.size();
        if (pos + n > pendingLength())
            return false;
        const wchar_t* p = pending() + pos;
        return p[0] == text[0] && (n == 1 || std::wmemcmp(p, text.data(), n) == 0);
    }
    bool isCandidate(wchar_t c) const
    {
        return c == candidates[0] || c == candidates[1] || c == candidates[2];
    }
    size_t nextCandidate(const wchar_t* p, size_t i, size_t limit) const;
    // Parses on inside a qualified field; the result as for parseRecord,
    // or -1 when a field was finished and the record goes on.
    int parseQualified(std::vector<wxString>& fields, size_t margin, bool moreDataMayFollow);
    void finishQualifiedField(std::vector<wxString>& fields, size_t end, size_t consumed);

    std::wstring delimiter;
    std::wstring qualifier;
    std::wstring recordSeparator;
    wchar_t candidates[3];
    // The delimiter is one character that starts no record end, so finding
    // it ends the field without further tests.
    bool plainDelimiter = false;

    // Where the scan of the current field resumes after more text arrived,
    // so that no character is looked at twice.
    size_t scanPos = 0;
    bool inQualifiedField = false;
    bool qualifierInside = false;   // the qualified field needs unquoting
};

// Fixed-width text: records of a fixed number of characters, or one per line
// (LF or CR LF), cut into fields at ascending character positions. The bytes
// before the first record are skipped unread. A CR inside a line that ends in
// LF is text; lines that end in CR alone are refused, not read as one record.
class FlatFile : public FileLoader
{
public:
    FlatFile(const wxString& fileName, const wxString& charsetName,
             const std::set<unsigned int>& cutOffsets, int64_t firstRecordOffset,
             int recordLength);

protected:
    bool parseRecord(std::vector<wxString>& fields, bool moreDataMayFollow) override;

private:
    void cutRecord(const wchar_t* record, size_t length, std::vector<wxString>& fields);

    std::vector<unsigned int> cutOffsets;   // ascending, no duplicates
    int recordLength;                       // 0 = one record per line
    size_t scanPos = 0;                     // where the search for LF resumes
};
