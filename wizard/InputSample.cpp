#include "wizard/InputSample.h"

#include "core/Charset.h"
#include "core/ShownText.h"

#include <wx/ffile.h>
#include <wx/log.h>
#include <wx/strconv.h>

#include <memory>

namespace {

bool isUtf8Name(const wxString& charset)
{
    return charset.CmpNoCase("UTF-8") == 0 || charset.CmpNoCase("UTF8") == 0;
}

// Bytes of a lead byte's sequence, 0 for a byte that cannot start one.
size_t utf8SequenceLength(unsigned char c)
{
    if (c < 0x80)
        return 1;
    if (c >= 0xC2 && c <= 0xDF)
        return 2;
    if (c >= 0xE0 && c <= 0xEF)
        return 3;
    if (c >= 0xF0 && c <= 0xF4)
        return 4;
    return 0;
}

// The length without a sequence that the end of the bytes cut short; an
// invalid ending is left for the decoder to refuse.
size_t withoutCutUtf8Tail(const std::string& bytes)
{
    const size_t n = bytes.size();
    for (size_t back = 1; back <= 3 && back <= n; ++back) {
        const unsigned char c = static_cast<unsigned char>(bytes[n - back]);
        if ((c & 0xC0) == 0x80)
            continue; // a continuation byte: look further back
        const size_t need = utf8SequenceLength(c);
        return need > back ? n - back : n;
    }
    return n;
}

} // namespace

bool decodeSample(const std::string& bytes, const wxString& charset, bool fromFileStart, bool cutByLimit,
                  wxString& text)
{
    text.clear();
    const size_t n = bytes.size();
    if (n == 0)
        return true;
    if (isUtf8Name(charset)) {
        // Only a character that the sample's end really cut is dropped.
        const size_t k = cutByLimit ? withoutCutUtf8Tail(bytes) : n;
        CharsetConverter utf8;
        utf8.setCharset("UTF8"); // refuses overlong forms, surrogates and stray bytes
        wxString decoded = k > 0 ? wxString(bytes.data(), *utf8.getConverter(), k) : wxString();
        if (decoded.empty())
            return false;
        if (fromFileStart && decoded[0] == wxUniChar(0xFEFF))
            decoded.erase(0, 1);
        text = decoded;
        return true;
    }
    wxCSConv converter(charset);
    if (!converter.IsOk())
        return false; // the toolkit would quietly decode as Latin-1
    for (size_t k = n;; --k) {
        wxString decoded(bytes.data(), converter, k);
        if (!decoded.empty()) {
            if (fromFileStart && decoded[0] == wxUniChar(0xFEFF))
                decoded.erase(0, 1);
            text = decoded;
            return true;
        }
        // Up to seven bytes (a character the limit cut) may go, never
        // more; a very short sample, or one that holds the file's end, is
        // not retried at all.
        if (!cutByLimit || k == 1 || n < 6 || k + 6 < n)
            return false;
    }
}

wxString cutIntoRecords(const wxString& text, unsigned length)
{
    if (length == 0) {
        // The reader ends a line at LF only (dropping a CR before it); a CR
        // at the very end of the text ends the last line as well.
        wxString out = text;
        for (size_t i = 0; i + 1 < out.length(); ++i)
            if (out[i] == '\r' && out[i + 1] != '\n')
                out[i] = '.';
        return out;
    }
    wxString out;
    out.reserve(text.length() + text.length() / length * 2 + 2);
    size_t inRecord = 0;
    for (wxUniChar c : text) {
        out += (c == '\n' || c == '\r') ? wxUniChar('.') : c;
        if (++inRecord == length) {
            out += "\r\n";
            inRecord = 0;
        }
    }
    if (inRecord > 0)
        out += "\r\n";
    return out;
}

InputSample loadInputSample(const wxString& path, const wxString& charset, int64_t offset,
                            unsigned recordLength)
{
    InputSample sample;
    wxLogNull noLog; // failures are reported by the caller, once
    wxFFile file(path, "rb");
    if (!file.IsOpened()) {
        sample.status = SampleStatus::cannotOpen;
        return sample;
    }
    if (offset > 0 && !file.Seek(static_cast<wxFileOffset>(offset))) {
        sample.status = SampleStatus::cannotSeek;
        return sample;
    }
    std::string bytes(inputSampleBytes, '\0');
    const size_t got = file.Read(&bytes[0], bytes.size());
    if (file.Error()) {
        sample.status = SampleStatus::cannotOpen;
        return sample;
    }
    bytes.resize(got);
    wxString text;
    if (!decodeSample(bytes, charset, offset <= 0, got == inputSampleBytes, text)) {
        sample.status = SampleStatus::cannotDecode;
        return sample;
    }
    sample.text = shownText(cutIntoRecords(text, recordLength));
    sample.decoded = shownText(text);
    return sample;
}
