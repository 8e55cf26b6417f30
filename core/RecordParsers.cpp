#include "core/RecordParsers.h"

#include <wx/intl.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cwchar>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    plainDelimiter = delimiter.size() == 1 && delimiter[0] != candidates[0] && delimiter[0] != candidates[1];
}

namespace {

// Index of the first character in p[i, limit) equal to one of a, b and c,
// or limit. Inlined into the loops so that the comparands stay in registers.
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline size_t findAnyOf(const wchar_t* p, size_t i, size_t limit, wchar_t a, wchar_t b, wchar_t c)
{
#if defined(__SSE2__) && WCHAR_MAX > 0xFFFF
    // Sixteen characters per test; the mask gives the first hit's place
    // directly, so a short field costs one round.
    const __m128i va = _mm_set1_epi32(static_cast<int>(a));
    const __m128i vb = _mm_set1_epi32(static_cast<int>(b));
    const __m128i vc = _mm_set1_epi32(static_cast<int>(c));
    auto hits = [&](const wchar_t* at) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi32(v, va), _mm_cmpeq_epi32(v, vb)), _mm_cmpeq_epi32(v, vc));
    };
    while (i + 16 <= limit) {
        const __m128i low = _mm_packs_epi32(hits(p + i), hits(p + i + 4));
        const __m128i high = _mm_packs_epi32(hits(p + i + 8), hits(p + i + 12));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(low, high)));
        if (mask)
            return i + static_cast<size_t>(__builtin_ctz(mask));
        i += 16;
    }
    while (i + 4 <= limit) {
        const unsigned mask = static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(hits(p + i))));
        if (mask)
            return i + static_cast<size_t>(__builtin_ctz(mask));
        i += 4;
    }
#endif
    while (i < limit && p[i] != a && p[i] != b && p[i] != c)
        ++i;
    return i;
}

}

size_t CSV::nextCandidate(const wchar_t* p, size_t i, size_t limit) const
{
    return findAnyOf(p, i, limit, candidates[0], candidates[1], candidates[2]);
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
    const wchar_t* p = pending();
    if (!qualifierInside) {
        addField(fields, p + q, end - q);
    } else {
        // Undo the doubled qualifiers straight into the field's string,
        // pairs taken from left to right.
        wxString& field = nextField(fields);
        field.clear();
        if (end - q >= largeFieldChars)
            reserveLargeField(field, end - q);
        const wchar_t q0 = qualifier[0];
        size_t from = q;
        size_t i = q;
        while (i < end) {
            const wchar_t* hit = std::wmemchr(p + i, q0, end - i);
            if (!hit)
                break;
            i = static_cast<size_t>(hit - p);
            if (i + 2 * q <= end && matchesAt(i, qualifier) && matchesAt(i + q, qualifier)) {
                field.append(p + from, i + q - from);
                i += 2 * q;
                from = i;
            } else {
                ++i;
            }
        }
        field.append(p + from, end - from);
    }
    consume(consumed);
    scanPos = 0;
    inQualifiedField = false;
    qualifierInside = false;
}

int CSV::parseQualified(std::vector<wxString>& fields, size_t margin, bool moreDataMayFollow)
{
    // Only a qualifier followed by the record end or the delimiter closes
    // the field; a doubled qualifier is one literal.
    const size_t Q = qualifier.size();
    const size_t D = delimiter.size();
    const wchar_t* p = pending();
    const size_t len = pendingLength();
    const size_t limit = len > Q + margin ? len - (Q + margin) : 0;
    const wchar_t q0 = qualifier[0];
    size_t j = scanPos;
    while (j < limit) {
        if (p[j] != q0) {
            // Long fields go to the library's search, short ones stay inline.
            if (limit - j > 64) {
                const wchar_t* hit = std::wmemchr(p + j, q0, limit - j);
                j = hit ? static_cast<size_t>(hit - p) : limit;
            } else {
                j = findAnyOf(p, j, limit, q0, q0, q0);
            }
            if (j == limit)
                break;
        }
        if (Q > 1 && !matchesAt(j, qualifier)) {
            ++j;
            continue;
        }
        const size_t k = j + Q;
        if (p[k] == q0 && matchesAt(k, qualifier)) {
            qualifierInside = true;
            j = k + Q;
            continue;
        }
        if (D == 1 && plainDelimiter && p[k] == delimiter[0]) {
            finishQualifiedField(fields, j, k + 1);
            return -1;
        }
        if (size_t r = recordSeparatorLengthAt(k)) {
            finishQualifiedField(fields, j, k + r);
            return 1;
        }
        if (D && matchesAt(k, delimiter)) {
            finishQualifiedField(fields, j, k + D);
            return -1;
        }
        // A stray qualifier is text of the field.
        qualifierInside = true;
        ++j;
    }
    scanPos = j;
    if (moreDataMayFollow)
        return 0;
    if (j + Q == len && matchesAt(j, qualifier)) {
        // Closed by the end of the data.
        finishQualifiedField(fields, j, len);
        return 1;
    }
    fail(wxString::Format(_("The text qualifier of the field that starts at offset %lld is never closed.\n"
                            "The rest of the file cannot be read as records."),
                          static_cast<long long>(byteOffsetOfPending(0))));
    return 0;
}

bool CSV::parseRecord(std::vector<wxString>& fields, bool moreDataMayFollow)
{
    const size_t S = recordSeparator.size();
    const size_t D = delimiter.size();
    const size_t Q = qualifier.size();
    // While more text may follow, the last M characters are not examined: a
    // separator, delimiter or qualifier there may be only partly read.
    const size_t M = moreDataMayFollow ? std::max({S, D, Q, size_t(2)}) : 0;
    const wchar_t q0 = Q ? qualifier[0] : 0;

    for (;;) {
        if (inQualifiedField) {
            const int result = parseQualified(fields, M, moreDataMayFollow);
            if (result >= 0)
                return result > 0;
        }

        // Fields of the record follow one another in this text; what they
        // took is dropped once, when the loop leaves it.
        const wchar_t* p = pending();
        const size_t len = pendingLength();
        const size_t limit = len > M ? len - M : 0;
        size_t start = 0;   // where the current field starts
        size_t i = scanPos;
        size_t endLength = 0;
        for (;;) {
            if (i == start) {
                if (start >= limit)
                    break;
                // The start of a field: the record end is tested before
                // the delimiter, and both before the qualifier, which
                // counts only here.
                const wchar_t c = p[start];
                if (isCandidate(c)) {
                    if (plainDelimiter && c == candidates[2]) {
                        addField(fields, p + start, 0);
                        i = start = start + 1;
                        continue;
                    }
                    if ((endLength = recordSeparatorLengthAt(start)) > 0) {
                        addField(fields, p + start, 0);
                        consume(start + endLength);
                        scanPos = 0;
                        return true;
                    }
                    if (D && matchesAt(start, delimiter)) {
                        addField(fields, p + start, 0);
                        i = start = start + D;
                        continue;
                    }
                }
                if (Q && c == q0 && matchesAt(start, qualifier)) {
                    consume(start);
                    start = 0;
                    inQualifiedField = true;
                    scanPos = Q;
                    break;
                }
                ++i;
            }
            i = findAnyOf(p, i, limit, candidates[0], candidates[1], candidates[2]);
            if (i >= limit)
                break;
            if (plainDelimiter && p[i] == candidates[2]) {
                addField(fields, p + start, i - start);
                i = start = i + 1;
                continue;
            }
            if ((endLength = recordSeparatorLengthAt(i)) > 0) {
                addField(fields, p + start, i - start);
                consume(i + endLength);
                scanPos = 0;
                return true;
            }
            if (D && matchesAt(i, delimiter)) {
                addField(fields, p + start, i - start);
                i = start = i + D;
                continue;
            }
            ++i;
        }
        if (inQualifiedField)
            continue;

        consume(start);
        scanPos = i - start;
        if (moreDataMayFollow)
            return false;
        // End of the data: the last record needs no record end, but a
        // file that ends with one gets no extra empty record.
        const size_t rest = pendingLength();
        if (rest == 0 && recordFieldCount() == 0)
            return false;
        addField(fields, pending(), rest);
        consume(rest);
        scanPos = 0;
        return true;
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
            // A CR inside it: lines that end in CR alone (an old Mac file,
            // or such lines after the last LF). Read on, they would all be
            // one record; a CR inside a line that ends in LF stays text.
            if (const wchar_t* cr = std::wmemchr(p, L'\r', recordChars)) {
                fail(wxString::Format(_("The lines of the input file end in CR only (the first at offset %lld).\n"
                                        "One record per line needs lines that end in LF or CR LF: from there on "
                                        "the file cannot be read as records."),
                                      static_cast<long long>(byteOffsetOfPending(static_cast<size_t>(cr - p)))));
                return false;
            }
        }
    }

    cutRecord(p, recordChars, fields);
    consume(recordChars + lineEnd);
    scanPos = 0;
    return true;
}
