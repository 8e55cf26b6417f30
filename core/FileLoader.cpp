#include "core/FileLoader.h"

#include "core/Charset.h"
#include "core/ProgressMonitor.h"

#include <wx/app.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/strconv.h>

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// A block that does not decode is retried without up to seven trailing bytes
// (the start of a character cut by the block's end) before its data counts
// as undecodable.
constexpr size_t maxCharBytes = 8;
// Room for the text of one block, whatever the encoding.
constexpr size_t maxDecodedChars = 4 * (FileLoader::blockSize + maxCharBytes) + 16;

bool isUtf8Name(const wxString& name)
{
    wxString n = name.Lower();
    n.Replace("-", "");
    n.Replace("_", "");
    return n == "utf8";
}

// A text buffer this large becomes a mapping of its own, so that growing it
// moves no text.
constexpr size_t mappedBufferBytes = size_t(4) << 20;
constexpr size_t hugePageBytes = size_t(2) << 20;

// Asks for huge pages over a large range of fresh memory: filling a
// multi-megabyte field page by page can cost more in page faults than
// reading and parsing its text.
void adviseHugePages(const void* start, size_t bytes)
{
#ifdef MADV_HUGEPAGE
    const uintptr_t begin = reinterpret_cast<uintptr_t>(start);
    const uintptr_t from = (begin + hugePageBytes - 1) & ~uintptr_t(hugePageBytes - 1);
    const uintptr_t to = (begin + bytes) & ~uintptr_t(hugePageBytes - 1);
    if (to > from)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
    (void)start;
    (void)bytes;
#endif
}

void defaultWarning(const wxString& message)
{
    if (wxTheApp && wxTheApp->IsGUI())
        wxMessageBox(message, _("Warning"), wxOK | wxICON_EXCLAMATION, boxParentAbove(nullptr));
    else
        wxLogWarning("%s", message);
}

}

FileLoader::FileLoader(const wxString& fileName, const wxString& charset)
    : charsetName(charset),
      readBuffer(blockSize + maxCharBytes),
      warningHandler(defaultWarning)
{
    // The toolkit's file class logs why a file cannot be opened.
    file.Open(fileName, "rb");

    if (isUtf8Name(charset)) {
        // Strict: bytes that are no UTF-8 must stop the reading, not become
        // characters that no later conversion can hold.
        converter.reset(strictUtf8Converter().Clone());
        utf8 = true;
    } else {
        auto conv = std::make_unique<wxCSConv>(charset);
        if (!conv->IsOk())
            fail(wxString::Format(_("The character set %s is not known.\n\n"
                                    "Please try with some other character set"),
                                  charset));
        converter = std::move(conv);
    }

    if (file.IsOpened()) {
        wxFileOffset length = file.Length();
        fileSize = length > 0 ? length : 0;
    } else {
        failed = true;
        failureReported = true;
        errorMessage = wxString::Format(_("Cannot open input file %s."), fileName);
    }
}

FileLoader::~FileLoader() = default;

bool FileLoader::isOpened() const
{
    return file.IsOpened();
}

int64_t FileLoader::getPosition() const
{
    if (!file.IsOpened())
        return 0;
    wxFileOffset pos = file.Tell();
    return pos < 0 ? 0 : pos - static_cast<int64_t>(carried);
}

bool FileLoader::seekStart(int64_t offset)
{
    if (!file.IsOpened() || offset <= 0)
        return true;
    if (!file.Seek(offset)) {
        fail(wxString::Format(_("Cannot move to offset %lld of the input file."),
                              static_cast<long long>(offset)));
        return false;
    }
    atFileStart = false;
    return true;
}

void FileLoader::fail(const wxString& message)
{
    if (failed)
        return;
    failed = true;
    errorMessage = message;
}

bool FileLoader::getRecord(std::vector<wxString>& fields)
{
    fieldCount = 0;
    while (!finished && !failed) {
        if (parseRecord(fields, moreData)) {
            fields.resize(fieldCount);
            return true;
        }
        if (failed)
            break;
        if (!moreData) {
            finished = true;
            return false;
        }
        readBlock();
    }
    fields.clear();
    if (failed && !failureReported) {
        failureReported = true;
        if (warningHandler)
            warningHandler(errorMessage);
    }
    return false;
}

void FileLoader::readBlock()
{
    const int64_t pos = getPosition();   // where this block's bytes start
    const size_t got = file.Read(readBuffer.data() + carried, blockSize);
    const size_t n = carried + got;
    bool atEnd = false;
    if (got < blockSize) {
        if (file.Error() || pos + static_cast<int64_t>(n) < fileSize) {
            // A short read before the size taken at opening is no end of data.
            fail(wxString::Format(_("Failed to read the input file at offset %lld."),
                                  static_cast<long long>(pos + static_cast<int64_t>(n))));
            return;
        }
        atEnd = true;
    }
    if (n == 0) {
        moreData = false;
        return;
    }

    // Decode as much of the block as forms whole characters, straight into
    // the text buffer; the bytes of a character cut by the block's end are
    // carried over to the next block.
    compactBuffer();
    wchar_t* text = buffer.reserveTail(maxDecodedChars);
    size_t k = utf8 ? completeUtf8Prefix(n) : n;
    size_t count = 0;
    for (;;) {
        count = k > 0 ? converter->ToWChar(text, maxDecodedChars, readBuffer.data(), k) : wxCONV_FAILED;
        if (count != wxCONV_FAILED && count > 0)
            break;
        if (k <= 1 || k + maxCharBytes - 1 <= n) {
            fail(wxString::Format(_("Failed to convert data at offset %lld.\n"
                                    "It seems that the input file is not encoded with %s encoding.\n\n"
                                    "Please try with some other character set"),
                                  static_cast<long long>(pos), charsetName));
            return;
        }
        --k;
    }

    int64_t textOffset = pos;
    if (atFileStart) {
        atFileStart = false;
        if (text[0] == 0xFEFF) {
            // A byte-order mark is no part of the data.
            size_t markBytes = converter->FromWChar(nullptr, 0, text, 1);
            if (markBytes != wxCONV_FAILED)
                textOffset += static_cast<int64_t>(markBytes);
            --count;
            std::memmove(text, text + 1, count * sizeof(wchar_t));
        }
    }
    if (count > 0) {
        blockStarts.push_back({bufferBase + static_cast<int64_t>(buffer.size()), textOffset});
        buffer.commit(count);
    }

    carried = n - k;
    if (carried > 0)
        std::memmove(readBuffer.data(), readBuffer.data() + k, carried);
    // Bytes still carried at the end of the file are read again (and fail).
    if (atEnd && carried == 0)
        moreData = false;
}

size_t FileLoader::completeUtf8Prefix(size_t n) const
{
    // Look back over at most three continuation bytes for the lead byte of
    // the last character; cut it off when its sequence is incomplete.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(readBuffer.data());
    size_t back = 0;
    while (back < 3 && back < n && (p[n - 1 - back] & 0xC0) == 0x80)
        ++back;
    if (back == n)
        return n;
    const unsigned char lead = p[n - 1 - back];
    size_t need = 1;
    if ((lead & 0xE0) == 0xC0)
        need = 2;
    else if ((lead & 0xF0) == 0xE0)
        need = 3;
    else if ((lead & 0xF8) == 0xF0)
        need = 4;
    if (back + 1 < need)
        return n - back - 1;
    return n;
}

FileLoader::TextBuffer::~TextBuffer()
{
    if (mapped)
        munmap(text, capacity * sizeof(wchar_t));
    else
        std::free(text);
}

void FileLoader::TextBuffer::eraseFront(size_t n)
{
    std::memmove(text, text + n, (used - n) * sizeof(wchar_t));
    used -= n;
}

wchar_t* FileLoader::TextBuffer::reserveTail(size_t n)
{
    if (used + n <= capacity)
        return text + used;
    size_t grown = std::max(capacity * 2, used + n);
    if (!mapped && grown * sizeof(wchar_t) < mappedBufferBytes) {
        void* bigger = std::realloc(text, grown * sizeof(wchar_t));
        if (!bigger)
            throw std::bad_alloc();
        text = static_cast<wchar_t*>(bigger);
        capacity = grown;
        return text + used;
    }
    // A long field or record: the mapping grows in place or is moved by
    // the kernel, never copied.
    const size_t bytes = (grown * sizeof(wchar_t) + hugePageBytes - 1) & ~(hugePageBytes - 1);
    void* bigger = MAP_FAILED;
    if (mapped)
        bigger = mremap(text, capacity * sizeof(wchar_t), bytes, MREMAP_MAYMOVE);
    if (bigger == MAP_FAILED) {
        // First mapping, or a remapping refused (as under some checkers).
        bigger = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (bigger == MAP_FAILED)
            throw std::bad_alloc();
        adviseHugePages(bigger, bytes);
        if (used > 0)
            std::memcpy(bigger, text, used * sizeof(wchar_t));
        if (mapped)
            munmap(text, capacity * sizeof(wchar_t));
        else
            std::free(text);
        mapped = true;
    }
    adviseHugePages(bigger, bytes);
    text = static_cast<wchar_t*>(bigger);
    capacity = bytes / sizeof(wchar_t);
    return text + used;
}

void FileLoader::growFields(std::vector<wxString>& fields)
{
    // wxString has no move constructor, so a growing vector would copy
    // every field, an allocation each; swapping them over costs none.
    std::vector<wxString> bigger;
    bigger.reserve(std::max<size_t>(16, 2 * fields.capacity()));
    if (bigger.capacity() * sizeof(wxString) >= mappedBufferBytes)
        adviseHugePages(bigger.data(), bigger.capacity() * sizeof(wxString));
    bigger.resize(fields.size());
    for (size_t i = 0; i < fields.size(); ++i)
        bigger[i].swap(fields[i]);
    fields.swap(bigger);
}

void FileLoader::reserveLargeField(wxString& field, size_t length)
{
    if (field.capacity() < length) {
        wxString().swap(field);
        field.reserve(length);
        adviseHugePages(field.wx_str(), field.capacity() * sizeof(wchar_t));
    }
}

void FileLoader::fillLargeField(wxString& field, const wchar_t* text, size_t length)
{
    reserveLargeField(field, length);
    field.assign(text, length);
}

void FileLoader::compactBuffer()
{
    if (bufferStart == buffer.size()) {
        bufferBase += static_cast<int64_t>(buffer.size());
        buffer.clear();
        bufferStart = 0;
        blockStarts.clear();
        return;
    }
    // Keep the start of the block that holds the first unparsed character,
    // so that offsets inside it can still be computed.
    const int64_t firstPending = bufferBase + static_cast<int64_t>(bufferStart);
    while (blockStarts.size() > 1 && blockStarts[1].charIndex <= firstPending)
        blockStarts.pop_front();
    size_t erasable = bufferStart;
    if (!blockStarts.empty())
        erasable = std::min(erasable, static_cast<size_t>(blockStarts.front().charIndex - bufferBase));
    // Moving the rest only when the dropped part is at least as long keeps
    // the total copying linear in the file size.
    if (erasable > 0 && erasable >= buffer.size() - erasable) {
        buffer.eraseFront(erasable);
        bufferBase += static_cast<int64_t>(erasable);
        bufferStart -= erasable;
    }
}

int64_t FileLoader::byteOffsetOfPending(size_t i) const
{
    const int64_t index = bufferBase + static_cast<int64_t>(bufferStart + i);
    auto it = std::find_if(blockStarts.rbegin(), blockStarts.rend(),
                           [index](const BlockStart& b) { return b.charIndex <= index; });
    if (it == blockStarts.rend())
        return getPosition();
    const size_t from = static_cast<size_t>(it->charIndex - bufferBase);
    const size_t count = static_cast<size_t>(index - it->charIndex);
    if (count == 0)
        return it->byteOffset;
    size_t bytes = converter->FromWChar(nullptr, 0, buffer.data() + from, count);
    if (bytes == wxCONV_FAILED)
        return it->byteOffset;
    return it->byteOffset + static_cast<int64_t>(bytes);
}
