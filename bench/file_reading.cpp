// Reading speed of the delimited and fixed-width readers against reading and
// decoding the same file with the same converter (the floor any parser sits
// on), and the pathological inputs that must stay linear. Files are made in
// a temporary folder at run time and deleted afterwards.
//
// bench_file_reading [megabytes] [edges] [charset]   (default 100 1, both
// character sets; edges 0 skips the pathological inputs, e.g. under callgrind)
#include "bench/BenchMemory.h"
#include "core/Charset.h"
#include "core/RecordParsers.h"

#include <wx/ffile.h>
#include <wx/init.h>
#include <wx/strconv.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// One timed run: the records and characters it produced and whether the reader reported an error.
struct Result
{
    double seconds = 0;
    uint64_t records = 0;
    uint64_t chars = 0;   // keeps the work from being optimised away
    bool error = false;
};

// Best of a few runs: the figures are about the code, not the machine's noise.
Result best(int runs, const std::function<Result()>& run)
{
    Result out;
    for (int i = 0; i < runs; ++i) {
        Result r = run();
        // The first run always seeds the result; since out.seconds starts at 0, no later run could
        // otherwise replace it.
        if (i == 0 || r.seconds < out.seconds)
            out = r;
    }
    return out;
}

Result readRecords(FileLoader& reader)
{
    // An empty handler keeps warning output out of the timed loop.
    reader.setWarningHandler([](const wxString&) {});
    Result r;
    std::vector<wxString> fields;
    const auto start = Clock::now();
    while (reader.getRecord(fields)) {
        ++r.records;
        for (const wxString& f : fields)
            r.chars += f.length();
    }
    r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Read after the loop, so a reader that stops on a failure is printed as FAILED, not as a
    // short fast run.
    r.error = reader.hasError();
    return r;
}

#if defined(__GNUC__)
__attribute__((noinline))
#endif
Result csv(const std::string& file, const char* charset, const wxString& separator = wxString())
{
    // Comma delimiter and double-quote qualifier; an empty separator leaves the reader's default
    // record separator, and the edge test passes "||" instead.
    CSV reader(file, charset, ",", "\"", separator);
    return readRecords(reader);
}

#if defined(__GNUC__)
__attribute__((noinline))
#endif
Result flat(const std::string& file, const char* charset)
{
    // Cuts at 10, 20 … 90 give ten 10-character columns, matching the lines writeFixedWidth
    // produces.
    std::set<unsigned int> offsets;
    for (unsigned int o = 10; o < 100; o += 10)
        offsets.insert(o);
    FlatFile reader(file, charset, offsets, 0, 0);
    return readRecords(reader);
}

// Read the file in the readers' block size and decode every block with the
// converter the readers use for this character set (or, with lenientUtf8,
// the toolkit's own UTF-8 converter, which checks less); nothing else.
Result readAndDecode(const std::string& file, const char* charset, bool lenientUtf8 = false)
{
    // UTF-8 files decode through the strict converter the readers use, or the toolkit's lenient
    // one when asked; any other set goes through a wxCSConv built from its name.
    const bool utf8 = std::string(charset) == "UTF-8";
    wxMBConvUTF8 lenientConv;
    wxCSConv csConv(charset);
    const wxMBConv& utf8Conv = lenientUtf8 ? static_cast<const wxMBConv&>(lenientConv) : strictUtf8Converter();
    const wxMBConv& conv = utf8 ? utf8Conv : csConv;
    wxFFile in(file, "rb");
    // Eight bytes past a block leave room for the at most three bytes held back from the previous
    // round, since each read still asks for a full block after them.
    std::vector<char> block(FileLoader::blockSize + 8);
    // Leaves room for four wide characters per input byte, more than any block can decode to.
    std::vector<wchar_t> out(4 * block.size());
    Result r;
    size_t carried = 0;
    const auto start = Clock::now();
    for (;;) {
        // n counts the bytes held back from the last round plus the bytes just read.
        const size_t n = carried + in.Read(block.data() + carried, FileLoader::blockSize);
        if (n == 0)
            break;
        size_t k = n;
        // A block may end inside a multi-byte UTF-8 character: up to three trailing continuation
        // bytes (10xxxxxx) are counted, and if the byte before them is a lead byte (11xxxxxx), the
        // lead and its continuations are held back for the next round. A block ending E2 82 gives
        // back 1 and k = n - 2. A complete C3 A9 at the end is held back the same way.
        if (utf8) {
            size_t back = 0;
            while (back < 3 && back < n && (static_cast<unsigned char>(block[n - 1 - back]) & 0xC0) == 0x80)
                ++back;
            if (back < n && (static_cast<unsigned char>(block[n - 1 - back]) & 0xC0) == 0xC0)
                k = n - back - 1;
        }
        // The length is passed explicitly, so the block needs no terminating NUL.
        const size_t count = conv.ToWChar(out.data(), out.size(), block.data(), k);
        if (count == wxCONV_FAILED) {
            r.error = true;
            break;
        }
        r.chars += count;
        // Moves the held-back bytes to the front of the block, where the next read appends after
        // them.
        carried = n - k;
        std::copy(block.begin() + static_cast<long>(k), block.begin() + static_cast<long>(n), block.begin());
        // A round that decoded nothing and only carried bytes forward ends the loop, so leftover
        // bytes with no further input cannot loop forever.
        if (n == carried)
            break;
    }
    r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return r;
}

// Apart, so that a profile tells the two baselines from each other (noipa:
// the compiler would otherwise fold the two identical functions into one).
#if defined(__GNUC__)
__attribute__((noipa))
#endif
Result decodeDelimited(const std::string& file, const char* charset)
{
    return readAndDecode(file, charset);
}

#if defined(__GNUC__)
__attribute__((noipa))
#endif
Result decodeFixed(const std::string& file, const char* charset)
{
    return readAndDecode(file, charset);
}

std::string randomText(std::mt19937& rng, size_t length, bool withDelimiters)
{
    static const std::string letters = "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJ0123456789";
    std::string s;
    for (size_t i = 0; i < length; ++i) {
        // With delimiters, picks 0–3 (4 %) give a comma and 4–5 (2 %) the two-byte character;
        // without, picks 0–5 (6 %) give it. Length counts characters, so the text can be longer in
        // bytes.
        const unsigned pick = rng() % 100;
        if (withDelimiters && pick < 4)
            s += ',';
        else if (pick < 6)
            s += "\xc3\xa9";   // some two-byte characters
        else
            s += letters[rng() % letters.size()];
    }
    return s;
}

// Ten columns; a third of the fields qualified, a fifth of those holding
// delimiters and now and then a doubled qualifier.
void writeDelimited(const std::string& path, size_t bytes)
{
    // A fixed seed makes the file identical on every run, so figures from different runs compare.
    std::mt19937 rng(42);
    std::ofstream out(path, std::ios::binary);
    std::string chunk;
    size_t written = 0;
    while (written < bytes) {
        for (int col = 0; col < 10; ++col) {
            if (col)
                chunk += ',';
            // Fields are 2 to 15 characters long.
            const size_t len = 2 + rng() % 14;
            // One field in three is qualified; of those, one in five may hold commas and one in
            // ten ends with a doubled qualifier before the closing one.
            if (rng() % 3 == 0) {
                chunk += '"';
                chunk += randomText(rng, len, rng() % 5 == 0);
                if (rng() % 10 == 0)
                    chunk += "\"\"";
                chunk += '"';
            } else {
                chunk += randomText(rng, len, false);
            }
        }
        chunk += '\n';
        // Bytes are counted only when a chunk of over 64 KiB is flushed, so the file overshoots
        // the requested size by up to one chunk; megabytes() measures the real file for that
        // reason.
        if (chunk.size() > 1 << 16) {
            out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
            written += chunk.size();
            chunk.clear();
        }
    }
    out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
}

// Lines of ten 10-character columns (ASCII, so width in bytes and characters agree).
void writeFixedWidth(const std::string& path, size_t bytes)
{
    std::mt19937 rng(7);
    static const std::string letters = "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJ0123456789";
    std::ofstream out(path, std::ios::binary);
    std::string chunk;
    size_t written = 0;
    while (written < bytes) {
        // A hundred characters per line, the ten 10-character columns flat() cuts.
        for (int i = 0; i < 100; ++i)
            chunk += letters[rng() % letters.size()];
        chunk += '\n';
        if (chunk.size() > 1 << 16) {
            out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
            written += chunk.size();
            chunk.clear();
        }
    }
    out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
}

void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

double megabytes(const std::string& path)
{
    // The speed divides by the actual file length, not the requested size, because the writers
    // overshoot.
    wxFFile f(path, "rb");
    return static_cast<double>(f.Length()) / (1024.0 * 1024.0);
}

void printSpeed(const char* what, double mb, const Result& r, const Result& baseline)
{
    // The ratio is baseline time over this time: 1.00 matches read + decode, and 0.50 means this
    // run took twice as long.
    std::printf("  %-34s %8.1f MB/s  (%.3f s, %llu records%s)  ratio to read+decode %.2f\n", what,
                mb / r.seconds, r.seconds, static_cast<unsigned long long>(r.records),
                r.error ? ", FAILED" : "", baseline.seconds / r.seconds);
}

void printTime(const char* what, const Result& r, const Result& ordinary)
{
    // Time relative to ordinary records, e.g. 10 ms against 5 ms prints 2.00 x.
    std::printf("  %-46s %7.1f ms  %5.2f x ordinary records%s\n", what, r.seconds * 1000,
                r.seconds / ordinary.seconds, r.error ? " (reported as failure)" : "");
}

}

int main(int argc, char** argv)
{
    wxInitializer init(argc, argv);
    if (!init.IsOk())
        return 2;
    const size_t mb = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100;
    // Megabytes become bytes here; the writers stop once at least this many are written.
    const size_t size = mb * 1024 * 1024;
    const bool edges = argc > 2 ? std::atoi(argv[2]) != 0 : true;

    char templ[] = "/tmp/qv-bench-XXXXXX";
    if (!mkdtemp(templ)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string dir = templ;
    const std::string delimited = dir + "/delimited.csv";
    const std::string fixed = dir + "/fixed.txt";

    writeDelimited(delimited, size);
    writeFixedWidth(fixed, size);
    // Taken after the files are written, so it covers their generation but not the reading.
    const long rssBefore = benchmem::peakKb();

    std::printf("Reading %zu MB files through the readers (best of 3)\n", mb);
    // A third argument restricts the run to one set and must equal "UTF-8" or "ISO-8859-1"
    // exactly.
    const std::string only = argc > 3 ? argv[3] : "";
    for (const char* charset : {"UTF-8", "ISO-8859-1"}) {
        if (!only.empty() && only != charset)
            continue;
        std::printf("character set %s\n", charset);
        const double csvMb = megabytes(delimited);
        const Result base = best(3, [&] { return decodeDelimited(delimited, charset); });
        const Result parsed = best(3, [&] { return csv(delimited, charset); });
        // The baseline against itself, so its ratio prints 1.00.
        printSpeed("read + decode (delimited file)", csvMb, base, base);
        if (std::string(charset) == "UTF-8")
            printSpeed("read + decode, toolkit's UTF-8",
                       csvMb, best(3, [&] { return readAndDecode(delimited, charset, true); }), base);
        printSpeed("CSV, every record", csvMb, parsed, base);

        const double flatMb = megabytes(fixed);
        const Result flatBase = best(3, [&] { return decodeFixed(fixed, charset); });
        const Result flatParsed = best(3, [&] { return flat(fixed, charset); });
        printSpeed("read + decode (fixed-width file)", flatMb, flatBase, flatBase);
        printSpeed("FlatFile, every record", flatMb, flatParsed, flatBase);
    }
    const long rssAfter = benchmem::peakKb();
    std::printf("peak resident memory: %ld kB before reading, %ld kB after reading all files\n",
                rssBefore, rssAfter);

    if (!edges) {
        // Without the pathological inputs the run ends here, after removing the folder.
        std::system(("rm -rf '" + dir + "'").c_str());
        return 0;
    }
    // Inputs that would make a rescanning parser quadratic.
    const size_t five = 5 * 1024 * 1024;
    std::mt19937 rng(3);
    const std::string ordinary = dir + "/ordinary.csv";
    {
        std::ifstream in(delimited, std::ios::binary);
        // The first 5 MiB of the delimited file, cut back after its last line end; zero bytes left
        // by a short read fall after that line end and are cut off too.
        std::string head(five, '\0');
        in.read(head.data(), static_cast<std::streamsize>(five));
        head.resize(head.rfind('\n') + 1);
        writeBytes(ordinary, head);
    }
    const std::string qualified = dir + "/qualified.csv";
    // One qualified field of five million characters, commas inside, closed properly.
    writeBytes(qualified, "\"" + randomText(rng, five, true) + "\"\n");
    const std::string qualified20 = dir + "/qualified20.csv";
    // Four times the characters of the previous file, for the linearity check below.
    writeBytes(qualified20, "\"" + randomText(rng, 4 * five, true) + "\"\n");
    const std::string unclosed = dir + "/unclosed.csv";
    // The qualifier opens and never closes, so the reader must handle the rest of the file as one
    // open field.
    writeBytes(unclosed, "\"" + randomText(rng, five, true) + "\n");
    const std::string oneField = dir + "/onefield.csv";
    // No delimiter and no line end, so the whole file is one field of one record.
    writeBytes(oneField, randomText(rng, five, false));

    std::printf("5 MB inputs (best of 3)\n");
    const Result base = best(3, [&] { return csv(ordinary, "UTF-8"); });
    printTime("ordinary records", base, base);
    printTime("one qualified field", best(3, [&] { return csv(qualified, "UTF-8"); }), base);
    {
        // Linear means four times the size takes four times as long.
        Result r = best(3, [&] { return csv(qualified20, "UTF-8"); });
        // A linear reader gives about the same time per 5 MB as the 5 MB qualified field.
        r.seconds /= 4;
        printTime("one qualified field of 20 MB, per 5 MB", r, base);
    }
    printTime("an unclosed qualifier at the start", best(3, [&] { return csv(unclosed, "UTF-8"); }), base);
    // The ordinary file again, with a record separator that never appears, so the whole file is
    // searched for one record end.
    printTime("record separator never occurs (\"||\")",
              best(3, [&] { return csv(ordinary, "UTF-8", "||"); }), base);
    printTime("no delimiter and no line end at all", best(3, [&] { return csv(oneField, "UTF-8"); }), base);

    std::system(("rm -rf '" + dir + "'").c_str());
    return 0;
}
