#include "core/RecordParsers.h"

#include <wx/intl.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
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
    // First characters that can start a record end or a delimiter; the
    // scan passes over every other character quickly.
    candidates[0] = recordSeparator.empty() ? L'\r' : recordSeparator[0];
    candidates[1] = recordSeparator.empty() ? L'\n' : recordSeparator[0];
    candidates[2] = delimiter.empty() ? candidates[0] : delimiter[0];
}

size_t CSV::nextCandidate(const wchar_t* p, size_t i, size_t limit) const
{
#if defined(__GNUC__) && WCHAR_MAX > 0xFFFF
    // Four characters per test while none of them is a candidate.
    typedef int32_t Lanes __attribute__((vector_size(16)));
    const Lanes c0 = {candidates[0], candidates[0], candidates[0], candidates[0]};
    const Lanes c1 = {candidates[1], candidates[1], candidates[1], candidates[1]};
    const Lanes c2 = {candidates[2], candidates[2], candidates[2], candidates[2]};
    while (i + 4 <= limit) {
        Lanes v;
        std::memcpy(&v, p + i, sizeof v);
        const Lanes hit = (v == c0) | (v == c1) | (v == c2);
        uint64_t halves[2];
        std::memcpy(halves, &hit, sizeof halves);
        if (halves[0] | halves[1])
            break;
        i += 4;
    }
#endif
    while (i < limit && !isCandidate(p[i]))
        ++i;
    return i;
}

std::wstring CSV::unquoteField(size_t end) const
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
    return text;
}

void CSV::finishQualifiedField(std::vector<wxString>& fields, size_t end, size_t consumed)
{
    const size_t q = qualifier.size();
    if (qualifierInside) {
        const std::wstring text = unquoteField(end);
        finishField(fields, text.data(), text.size(), consumed);
    } else {
        finishField(fields, pending() + q, end - q, consumed);
    }
}

void CSV::finishField(std::vector<wxString>& fields, const wchar_t* text, size_t length, size_t consumed)
{
    addField(fields, text, length);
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


    for (;;) {
        const wchar_t* p = pending();
        const size_t len = pendingLength();

        if (!inQualifiedField) {
            const size_t limit = len > M ? len - M : 0;
            size_t i = scanPos;
            bool fieldDone = false;
            // The record end is tested before the delimiter, and both before
            // the qualifier, which counts only at the very start of a field.
            size_t endLength = 0;
            if (i == 0 && limit > 0) {
                if (isCandidate(p[0])) {
                    if ((endLength = recordSeparatorLengthAt(0)) > 0) {
                        finishField(fields, p, 0, endLength);
                        return true;
                    }
                    if (D && matchesAt(0, delimiter)) {
                        finishField(fields, p, 0, D);
                        continue;
                    }
                }
                if (Q && matchesAt(0, qualifier)) {
                    inQualifiedField = true;
                    scanPos = Q;
                    continue;
                }
                i = 1;
            }
            while ((i = nextCandidate(p, i, limit)) < limit) {
                if ((endLength = recordSeparatorLengthAt(i)) > 0) {
                    finishField(fields, p, i, i + endLength);
                    return true;
                }
                if (D && matchesAt(i, delimiter)) {
                    finishField(fields, p, i, i + D);
                    fieldDone = true;
                    break;
                }
                ++i;
            }
            if (fieldDone)
                continue;
            scanPos = i;
            if (moreDataMayFollow)
                return false;
            // End of the data: the last record needs no record end, but a
            // file that ends with one gets no extra empty record.
            if (len == 0 && recordFieldCount() == 0)
                return false;
            finishField(fields, p, len, len);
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
                finishQualifiedField(fields, j, k + r);
                return true;
            }
            if (D && matchesAt(k, delimiter)) {
                finishQualifiedField(fields, j, k + D);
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
            finishQualifiedField(fields, j, len);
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

void FlatFile::cutRecord(const wchar_t* record, size_t length, std::vector<wxString>& fields)
{
    size_t prev = 0;
    for (unsigned int offset : cutOffsets) {
        if (offset > length)
            break;
        addField(fields, record + prev, offset - prev);
        prev = offset;
    }
    if (prev < length)
        addField(fields, record + prev, length - prev);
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
