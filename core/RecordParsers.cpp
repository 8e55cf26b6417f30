#include "core/RecordParsers.h"

#include <wx/intl.h>

#include <algorithm>
#include <cwchar>

namespace {

std::wstring toWide(const wxString& text)
{
    return text.ToStdWstring();
}

// Trailing text of nothing but line ends and blanks is padding, not a record.
bool onlyBlanks(const wchar_t* text, size_t length)
{
    return std::all_of(text, text + length, [](wchar_t c) {
        return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
    });
}

}

// ---------------------------------------------------------------------------

CSV::CSV(const wxString& fileName, const wxString& charsetName, const wxString& delim,
         const wxString& qual, const wxString& separator)
    : FileLoader(fileName, charsetName),
      delimiter(toWide(delim)),
      qualifier(toWide(qual)),
      recordSeparator(toWide(separator))
{
}

bool CSV::matchesAt(size_t pos, const std::wstring& text) const
{
    const size_t n = text.size();
    if (pos + n > pendingLength())
        return false;
    const wchar_t* p = pending() + pos;
    return p[0] == text[0] && (n == 1 || std::wmemcmp(p, text.data(), n) == 0);
}

size_t CSV::recordSeparatorLengthAt(size_t pos) const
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

wxString CSV::unquoteField(size_t end) const
{
    const size_t q = qualifier.size();
    const wchar_t* p = pending();
    std::wstring text;
    text.reserve(end > q ? end - q : 0);
    size_t i = q;
    while (i < end) {
        if (i + 2 * q <= end && matchesAt(i, qualifier) && matchesAt(i + q, qualifier)) {
            text += qualifier;
            i += 2 * q;
        } else {
            text += p[i++];
        }
    }
    return wxString(text);
}

void CSV::finishField(std::vector<wxString>& fields, wxString text, size_t consumed)
{
    fields.push_back(std::move(text));
    consume(consumed);
    scanPos = 0;
    inQualifiedField = false;
    qualifierInside = false;
}

bool CSV::parseRecord(std::vector<wxString>& fields, bool moreDataMayFollow)
{
    const size_t S = recordSeparator.size();
    const size_t D = delimiter.size();
    const size_t Q = qualifier.size();
    // While more text may follow, the last M characters are not examined: a
    // separator, delimiter or qualifier there may be only partly read.
    const size_t M = moreDataMayFollow ? std::max({S, D, Q, size_t(2)}) : 0;

    // First characters that can start a record end or a delimiter; every
    // other character is skipped with a single test.
    const wchar_t sep0 = S ? recordSeparator[0] : L'\r';
    const wchar_t sep1 = S ? recordSeparator[0] : L'\n';
    const wchar_t delim0 = D ? delimiter[0] : sep0;

    for (;;) {
        const wchar_t* p = pending();
        const size_t len = pendingLength();

        if (!inQualifiedField) {
            const size_t limit = len > M ? len - M : 0;
            size_t i = scanPos;
            bool fieldDone = false;
            while (i < limit) {
                const wchar_t c = p[i];
                if (c == sep0 || c == sep1 || c == delim0) {
                    if (size_t r = recordSeparatorLengthAt(i)) {
                        finishField(fields, wxString(p, i), i + r);
                        return true;
                    }
                    if (D && matchesAt(i, delimiter)) {
                        finishField(fields, wxString(p, i), i + D);
                        fieldDone = true;
                        break;
                    }
                }
                // A qualifier counts only at the very start of a field.
                if (i == 0 && Q && matchesAt(0, qualifier)) {
                    inQualifiedField = true;
                    scanPos = Q;
                    break;
                }
                ++i;
            }
            if (fieldDone || inQualifiedField)
                continue;
            scanPos = i;
            if (moreDataMayFollow)
                return false;
            // End of the data: the last record needs no record end, but a
            // file that ends with one gets no extra empty record.
            if (len == 0 && fields.empty())
                return false;
            finishField(fields, wxString(p, len), len);
            return true;
        }

        // Inside a qualified field: only a qualifier followed by the record
        // end or the delimiter closes it; a doubled qualifier is one literal.
        const size_t limit = len > Q + M ? len - (Q + M) : 0;
        const wchar_t q0 = qualifier[0];
        size_t j = scanPos;
        bool fieldDone = false;
        while (j < limit) {
            if (p[j] != q0) {
                const wchar_t* hit = std::wmemchr(p + j, q0, limit - j);
                if (!hit) {
                    j = limit;
                    break;
                }
                j = static_cast<size_t>(hit - p);
            }
            if (!matchesAt(j, qualifier)) {
                ++j;
                continue;
            }
            const size_t k = j + Q;
            if (matchesAt(k, qualifier)) {
                qualifierInside = true;
                j = k + Q;
                continue;
            }
            if (size_t r = recordSeparatorLengthAt(k)) {
                finishField(fields, qualifierInside ? unquoteField(j) : wxString(p + Q, j - Q), k + r);
                return true;
            }
            if (D && matchesAt(k, delimiter)) {
                finishField(fields, qualifierInside ? unquoteField(j) : wxString(p + Q, j - Q), k + D);
                fieldDone = true;
                break;
            }
            // A stray qualifier is text of the field.
            qualifierInside = true;
            ++j;
        }
        if (fieldDone)
            continue;
        scanPos = j;
        if (moreDataMayFollow)
            return false;
        if (j + Q == len && matchesAt(j, qualifier)) {
            // Closed by the end of the data.
            finishField(fields, qualifierInside ? unquoteField(j) : wxString(p + Q, j - Q), len);
            return true;
        }
        fail(wxString::Format(_("The text qualifier of the field that starts at offset %lld is never closed.\n"
                                "The rest of the file cannot be read as records."),
                              static_cast<long long>(byteOffsetOfPending(0))));
        return false;
    }
}

// ---------------------------------------------------------------------------

FlatFile::FlatFile(const wxString& fileName, const wxString& charsetName,
                   const std::set<unsigned int>& offsets, int64_t firstRecordOffset,
                   int length)
    : FileLoader(fileName, charsetName),
      cutOffsets(offsets.begin(), offsets.end()),
      recordLength(length > 0 ? length : 0)
{
    seekStart(firstRecordOffset);
}

void FlatFile::cutRecord(const wchar_t* record, size_t length, std::vector<wxString>& fields) const
{
    size_t prev = 0;
    for (unsigned int offset : cutOffsets) {
        if (offset > length)
            break;
        fields.emplace_back(record + prev, offset - prev);
        prev = offset;
    }
    if (prev < length)
        fields.emplace_back(record + prev, length - prev);
}

bool FlatFile::parseRecord(std::vector<wxString>& fields, bool moreDataMayFollow)
{
    const wchar_t* p = pending();
    const size_t len = pendingLength();
    size_t recordChars = 0;
    size_t lineEnd = 0;

    if (recordLength > 0) {
        const size_t want = static_cast<size_t>(recordLength);
        if (len >= want) {
            recordChars = want;
        } else {
            if (moreDataMayFollow)
                return false;
            if (onlyBlanks(p, len)) {
                consume(len);
                return false;
            }
            recordChars = len;   // a short last record
        }
    } else {
        const wchar_t* lf = scanPos < len ? std::wmemchr(p + scanPos, L'\n', len - scanPos) : nullptr;
        if (lf) {
            recordChars = static_cast<size_t>(lf - p);
            lineEnd = 1;
            if (recordChars > 0 && p[recordChars - 1] == L'\r') {
                --recordChars;
                lineEnd = 2;
            }
        } else {
            scanPos = len;
            if (moreDataMayFollow)
                return false;
            if (onlyBlanks(p, len)) {
                consume(len);
                return false;
            }
            // A last line without LF.
            recordChars = len;
            if (p[len - 1] == L'\r') {
                --recordChars;
                lineEnd = 1;
            }
        }
    }

    cutRecord(p, recordChars, fields);
    consume(recordChars + lineEnd);
    scanPos = 0;
    return true;
}
