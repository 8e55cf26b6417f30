#pragma once
// What the record-input harnesses do with a reader: every record through the
// input analysis's steps that need no window (column names from the first
// record, each field into its column's type estimate), or kept for a
// comparison between two readers of the same text.

#include "fuzz/FuzzSupport.h"

#include "core/FileLoader.h"
#include "core/InputAnalysis.h"
#include "core/NodeData.h"

#include <functional>
#include <memory>
#include <vector>

using FuzzRecords = std::vector<std::vector<wxString>>;

// Reads every record; keeps them in kept when given, else analyses them.
// Returns false when the reader ended with a failure. A record may have at
// most maxFields fields (0: any number).
inline bool fuzzReadRecords(FileLoader& reader, bool headingLine, size_t inputSize, FuzzRecords* kept,
                            size_t maxFields = 0)
{
    reader.setWarningHandler([](const wxString&) {});
    std::vector<wxString> fields;
    ColumnNamer namer;
    std::vector<std::unique_ptr<NodeData>> columns;
    size_t records = 0;
    while (reader.getRecord(fields)) {
        ++records;
        // A reader that never ends is a hang: a file yields at most one
        // record per byte, and the last one.
        FUZZ_CHECK(records <= inputSize + 1, "more records than bytes");
        FUZZ_CHECK(reader.getPosition() >= 0 && reader.getPosition() <= reader.getFileSize(),
                   wxString::Format("position %lld of %lld", static_cast<long long>(reader.getPosition()),
                                    static_cast<long long>(reader.getFileSize())));
        FUZZ_CHECK(maxFields == 0 || fields.size() <= maxFields,
                   wxString::Format("%zu fields, at most %zu expected", fields.size(), maxFields));
        if (kept) {
            kept->push_back(fields);
            continue;
        }
        if (records == 1)
            for (size_t i = 0; i < fields.size(); ++i)
                namer.headingName(fields[i], static_cast<int>(i + 1), headingLine);
        while (columns.size() < fields.size()) {
            namer.addedName(static_cast<int>(columns.size() + 1));
            columns.push_back(std::make_unique<NodeData>("c", false, false, "", "", "", ""));
        }
        for (size_t i = 0; i < fields.size(); ++i)
            columns[i]->addSample(fields[i]);
    }
    for (const auto& column : columns)
        column->getTypeText(true);
    return !reader.hasError();
}

// The first difference between two readings, empty when there is none.
inline wxString fuzzRecordDifference(const FuzzRecords& a, const FuzzRecords& b)
{
    for (size_t r = 0; r < a.size() && r < b.size(); ++r) {
        if (a[r].size() != b[r].size())
            return wxString::Format("record %zu: %zu fields against %zu", r + 1, a[r].size(), b[r].size());
        for (size_t f = 0; f < a[r].size(); ++f)
            if (a[r][f] != b[r][f])
                return wxString::Format("record %zu field %zu: \"%s\" against \"%s\"", r + 1, f + 1, a[r][f],
                                        b[r][f]);
    }
    if (a.size() != b.size())
        return wxString::Format("%zu records against %zu", a.size(), b.size());
    return wxString();
}

// The comparison mode of the record readers: the text written as UTF-8 and
// in the encoding charsetByte picks (UTF-16 or UTF-32), so that the same
// characters fall at other places of the reader's blocks; each file read by
// the reader open() makes for it, both must give the same records.
inline void fuzzCompareEncodings(
    const wxString& text, uint8_t charsetByte, const char* tag, bool headingLine, size_t maxFields,
    const std::function<std::unique_ptr<FileLoader>(const wxString& path, const char* charset)>& open)
{
    const FuzzEncoding other = static_cast<FuzzEncoding>(1 + charsetByte % 3);
    const FuzzEncoding encodings[2] = {FuzzEncoding::Utf8, other};
    FuzzRecords records[2];
    bool ok[2];
    for (int i = 0; i < 2; ++i) {
        const std::string bytes = fuzzEncode(text, encodings[i]);
        const wxString path = fuzzWriteFile((std::string(tag) + (i ? "-b" : "-a")).c_str(),
                                            reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        const std::unique_ptr<FileLoader> reader = open(path, fuzzEncodingName(encodings[i]));
        ok[i] = fuzzReadRecords(*reader, headingLine, bytes.size(), &records[i], maxFields);
    }
    FUZZ_CHECK(ok[0] == ok[1], wxString::Format("UTF-8 ok %d, %s ok %d", ok[0], fuzzEncodingName(other), ok[1]));
    const wxString difference = fuzzRecordDifference(records[0], records[1]);
    FUZZ_CHECK(difference.empty(), wxString("UTF-8 against ") + fuzzEncodingName(other) + ": " + difference);
}
