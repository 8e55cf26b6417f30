#pragma once
// Reading delimited and fixed-width text input one record at a time.
//
// FileLoader reads the file in small blocks, decodes them through the file's
// character set and keeps the decoded text that has not been parsed yet; the
// subclasses cut records out of that text. Memory stays small whatever the
// file size, and every character is scanned a bounded number of times.

#include <wx/ffile.h>
#include <wx/string.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class wxMBConv;

class FileLoader
{
public:
    // Receives the reader's warnings (undecodable data, unknown character
    // set, unclosed qualified field, read error). The default shows a
    // message box captioned "Warning" when a GUI is running, else logs it.
    using WarningHandler = std::function<void(const wxString& message)>;

    FileLoader(const wxString& fileName, const wxString& charsetName);
    virtual ~FileLoader();

    FileLoader(const FileLoader&) = delete;
    FileLoader& operator=(const FileLoader&) = delete;

    bool isOpened() const;
    int64_t getFileSize() const { return fileSize; }
    // How far the raw reading has come, in bytes from the start of the file.
    int64_t getPosition() const;

    // Fills fields with the next record; false at the end of the data and
    // after a failure. hasError() tells the two apart: a caller that must
    // not treat part of a file as the whole checks it after the last record.
    bool getRecord(std::vector<wxString>& fields);

    bool hasError() const { return failed; }
    const wxString& getErrorMessage() const { return errorMessage; }

    void setWarningHandler(WarningHandler handler) { warningHandler = std::move(handler); }

    // Size of one raw read; records and characters may straddle blocks.
    static constexpr size_t blockSize = 1024;

protected:
    // Takes one record from the front of the unparsed text, adding its
    // fields with addField. Returns false when the text does not yet hold a
    // complete record; fields added and text consumed so far stay, and the
    // next call goes on from there. With moreDataMayFollow false the
    // unparsed text is all there is: a trailing record is delivered, and
    // false means no record is left.
    virtual bool parseRecord(std::vector<wxString>& fields, bool moreDataMayFollow) = 0;

    // Appends a field to the record being read. The caller's strings are
    // reused from record to record, so a field usually costs no allocation.
#if defined(__GNUC__)
    __attribute__((always_inline))
#endif
    void addField(std::vector<wxString>& fields, const wchar_t* text, size_t length)
    {
        if (__builtin_expect(length >= largeFieldChars, 0))
            fillLargeField(nextField(fields), text, length);
        else
            nextField(fields).assign(text, length);
    }
    // The string of the next field, to be filled by the caller; it holds
    // whatever the caller's string held before.
    wxString& nextField(std::vector<wxString>& fields)
    {
        if (__builtin_expect(fieldCount == fields.size(), 0)) {
            if (fields.size() == fields.capacity())
                growFields(fields);
            fields.emplace_back();
        }
        return fields[fieldCount++];
    }
    // A field of this many characters is copied by fillLargeField.
    static constexpr size_t largeFieldChars = size_t(1) << 18;
    static void fillLargeField(wxString& field, const wchar_t* text, size_t length);
    // Makes room for a field of at least largeFieldChars characters.
    static void reserveLargeField(wxString& field, size_t length);

    // Fields added so far to the record being read.
    size_t recordFieldCount() const { return fieldCount; }

    // The unparsed text: pending()[0 .. pendingLength()).
    const wchar_t* pending() const { return buffer.data() + bufferStart; }
    size_t pendingLength() const { return buffer.size() - bufferStart; }
    // Drops n characters from the front of the unparsed text (no copying).
    void consume(size_t n) { bufferStart += n; }

    // Byte offset in the file of the unparsed character at index i.
    int64_t byteOffsetOfPending(size_t i) const;

    // Ends the reading with a failure; the message goes to the warning handler.
    void fail(const wxString& message);

    // Moves the file to a byte offset before anything is read.
    bool seekStart(int64_t offset);

private:
    // Reads and decodes the next block into the text buffer; at the end of
    // the file moreData turns false, and a failure sets the error.
    void readBlock();
    static void growFields(std::vector<wxString>& fields);
    void compactBuffer();
    size_t completeUtf8Prefix(size_t n) const;

    // Decoded text; blocks are decoded straight into its free tail.
    class TextBuffer
    {
    public:
        TextBuffer() = default;
        TextBuffer(const TextBuffer&) = delete;
        TextBuffer& operator=(const TextBuffer&) = delete;
        ~TextBuffer();
        const wchar_t* data() const { return text; }
        size_t size() const { return used; }
        void clear() { used = 0; }
        void eraseFront(size_t n);
        // Room for n more characters at the end; commit what was written.
        wchar_t* reserveTail(size_t n);
        void commit(size_t n) { used += n; }

    private:
        wchar_t* text = nullptr;   // malloc'd, or mapped once large
        size_t used = 0;
        size_t capacity = 0;
        bool mapped = false;
    };

    int64_t fileSize = 0;
    TextBuffer buffer;
    size_t bufferStart = 0;     // characters of buffer already parsed
    bool moreData = true;
    wxFFile file;
    std::unique_ptr<wxMBConv> converter;
    wxString charsetName;
    bool utf8 = false;
    std::vector<char> readBuffer;     // carried-over bytes, then the new block
    size_t carried = 0;               // bytes of a cut character kept for the next block

    // Where each decoded block starts: its index in the character stream
    // and its byte offset in the file, for the offsets of warnings.
    struct BlockStart
    {
        int64_t charIndex;
        int64_t byteOffset;
    };
    std::deque<BlockStart> blockStarts;
    int64_t bufferBase = 0;           // stream index of buffer[0]
    bool atFileStart = true;          // the next decoded text begins the file

    size_t fieldCount = 0;

    bool failed = false;
    bool finished = false;
    bool failureReported = false;
    wxString errorMessage;
    WarningHandler warningHandler;
};
