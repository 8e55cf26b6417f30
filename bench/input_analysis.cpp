// Speed and peak memory of turning input files into the input tree, beside
// the cost of only reading them: a delimited file analysed against reading
// it through CSV, an XML file's structure walk against loading the document.
// Needs a display (run under xvfb-run): the tree and the progress dialogs are
// real. Files are made in a temporary folder at run time and deleted after.
//
// bench_input_analysis [delimited megabytes] [xml megabytes]   (default 100 50)
#include "bench/BenchMemory.h"
#include "core/InputAnalysis.h"
#include "core/NodeData.h"
#include "core/RecordParsers.h"
#include "core/XmlAnalysis.h"

#include <wx/app.h>
#include <wx/datetime.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/treectrl.h>
#include <wx/wfstream.h>
#include <wx/xml/xml.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <functional>
#include <random>
#include <string>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Generates a delimited file and an XML file in a temporary folder, times several ways of
// processing each and prints throughput, peak memory above a baseline and speed ratios. For the
// delimited file, a plain CSV read is the reference for several other phases: a per-value type
// estimate without a tree, that estimate and the toolkit's date parser over values held in memory,
// the full analysis into a real tree control, and the same analysis with a silent progress
// monitor. For the XML file, a bare load is set against load plus analysis and against the
// structure walk alone. Each peak phase starts with resetPeak and a resident baseline.
class BenchApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};

// Times one call of work on the steady clock, so wall-clock adjustments during a run cannot
// distort the figure; the result is in seconds.
double secondsOf(const std::function<void()>& work)
{
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Gives freed memory back first, so that the next peak is the next phase's.
void resetPeak()
{
    malloc_trim(0);
    benchmem::resetPeak();
}

// Customers with numbers, decimals, dates, texts and some blanks.
void writeDelimited(const std::string& path, double megabytes)
{
    // Binary mode keeps each line ending a single LF, so tellp counts exactly the bytes written.
    std::ofstream out(path, std::ios::binary);
    out << "id,name,city,amount,born,code,note,count\n";
    // The fixed seed makes every run write the same rows, so figures from different runs compare
    // on the same data.
    std::mt19937 rng(7);
    const char* cities[] = {"Berlin", "Z\xC3\xBCrich", "Lyon", "Porto", "Krak\xC3\xB3w"};
    // Megabytes are decimal: 100 gives a limit of 100000000 bytes. The loop checks the limit only
    // between lines, so the file ends up to one line longer than asked; a size of 0 leaves just
    // the header line.
    const auto limit = static_cast<std::streamoff>(megabytes * 1e6);
    char line[256];
    for (long i = 1; out.tellp() < limit; ++i) {
        const unsigned r = rng();
        // One random number feeds every field. The name is quoted and holds a comma, so quote
        // handling is exercised. Two city names carry multibyte UTF-8 characters. The year lies
        // between 1950 and 1999 with days 1 to 28, so every date is valid in the %Y-%m-%d format
        // of defaults. When r % 7 == 0 the note is empty.
        std::snprintf(line, sizeof line, "%ld,\"Customer %u, Ltd\",%s,%u.%02u,19%02u-%02u-%02u,C%05u,%s,%u\n", i,
                      r % 100000, cities[r % 5], r % 10000, r % 100, 50 + r % 50, 1 + r % 12, 1 + r % 28,
                      r % 99999, (r % 7 == 0) ? "" : "regular order", r % 1000);
        out << line;
    }
}

// Orders with attributes, elements with text and a third level of lines.
void writeXml(const std::string& path, double megabytes)
{
    std::ofstream out(path, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<orders>\n";
    std::mt19937 rng(11);
    const auto limit = static_cast<std::streamoff>(megabytes * 1e6);
    char text[512];
    // Each order is written whole before tellp is checked again, so the document stays well formed
    // and closes with the root tag below.
    for (long i = 1; out.tellp() < limit; ++i) {
        const unsigned r = rng();
        std::snprintf(text, sizeof text,
                      "<order id=\"%ld\" date=\"2024-%02u-%02u\" status=\"%s\">\n"
                      "  <customer>Customer %u</customer>\n  <total>%u.%02u</total>\n",
                      i, 1 + r % 12, 1 + r % 28, r % 3 ? "open" : "closed", r % 100000, r % 10000, r % 100);
        out << text;
        for (unsigned l = 1; l <= 1 + r % 4; ++l) {
            std::snprintf(text, sizeof text,
                          "  <line no=\"%u\" sku=\"S%05u\"><qty>%u</qty><price>%u.%02u</price>"
                          "<remark>%s</remark></line>\n",
                          l, (r >> l) % 99999, 1 + l, r % 500, l, (r >> l) % 5 ? "" : "gift");
            out << text;
        }
        out << "</order>\n";
    }
    out << "</orders>\n";
}

// Field settings shared by every phase. The date format matches the dates the delimited writer
// produces, and the decimal separator matches amounts such as 1234.05. The toolkit parser phase
// takes its three formats from here too, so both date-checking phases test the same formats.
FieldDefaults defaults()
{
    FieldDefaults d;
    d.trim = true;
    d.dateFormat = "%Y-%m-%d";
    d.timeFormat = "%H:%M:%S";
    d.timestampFormat = "%Y-%m-%dT%H:%M:%S";
    d.decimalSeparator = ".";
    return d;
}

double fileMb(const std::string& path)
{
    // Opening at the end makes tellg the byte count, divided by 1e6 to match the decimal megabytes
    // the writers use as their limit.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    return static_cast<double>(in.tellg()) / 1e6;
}

} // namespace

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv)
{
    // atof yields 0 for text that is not a number, which makes the writers produce minimal files.
    const double csvMb = argc > 1 ? std::atof(argv[1]) : 100;
    const double xmlMb = argc > 2 ? std::atof(argv[2]) : 50;
    // The toolkit has to be running before any frame, tree control or progress dialog is made;
    // exit code 2 marks a setup failure.
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "cannot start the toolkit (run under xvfb-run)\n");
        return 2;
    }
    // mkdtemp replaces the XXXXXX in place, so folder holds the real directory name afterwards and
    // is reused for both paths and for rmdir at the end.
    char folder[] = "/tmp/qv-bench-input-XXXXXX";
    if (!mkdtemp(folder)) {
        std::perror("mkdtemp");
        return 2;
    }
    const std::string csvPath = std::string(folder) + "/customers.csv";
    const std::string xmlPath = std::string(folder) + "/orders.xml";
    writeDelimited(csvPath, csvMb);
    writeXml(xmlPath, xmlMb);
    // Sizes are measured from the written files rather than taken from the arguments, because the
    // writers overshoot the limit by up to one record.
    const double csvSize = fileMb(csvPath);
    const double xmlSize = fileMb(xmlPath);

    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench");
    auto* tree = new wxTreeCtrl(frame, wxID_ANY);
    frame->Show();
    int longest = 0;
    // One target for the timed analyses: the real tree, the shared defaults, the frame and the
    // stock progress dialog factory.
    InputAnalysisTarget target{*tree, defaults(), frame, progressDialogFactory(), longest};
    // Lets the toolkit process the pending show and paint events before anything is timed.
    wxYield();

    // Delimited: reading only, then the whole analysis. One untimed pass
    // first, so that the file just written is not read back while the
    // system still writes it out.
    {
        CSV reader(csvPath, "UTF-8", ",", "\"", "");
        std::vector<wxString> fields;
        while (reader.getRecord(fields)) {
        }
    }
    resetPeak();
    // Peak figures are the high-water mark after resetPeak minus this resident size, so they show
    // what the phase added above the memory already held.
    double base = benchmem::residentKb() / 1024.0;
    long records = 0;
    // records counts every record getRecord returns and is printed beside the file size.
    const double readSeconds = secondsOf([&] {
        CSV reader(csvPath, "UTF-8", ",", "\"", "");
        std::vector<wxString> fields;
        while (reader.getRecord(fields))
            ++records;
    });
    const double readPeak = benchmem::peakKb() / 1024.0 - base;

    // The type estimate of every value on its own, the share of the analysis
    // that lies in the node model rather than in the tree and the dialogs.
    const double estimateSeconds = secondsOf([&] {
        CSV reader(csvPath, "UTF-8", ",", "\"", "");
        std::vector<wxString> fields;
        std::vector<std::unique_ptr<NodeData>> nodes;
        reader.getRecord(fields);   // the name line is no value
        while (reader.getRecord(fields)) {
            // Nodes are added as wider records appear, one per column position, so a record with
            // more fields than any before still has a node for each value.
            while (nodes.size() < fields.size())
                nodes.emplace_back(defaults().createNode("c"));
            for (size_t i = 0; i < fields.size(); ++i)
                nodes[i]->addSample(fields[i]);
        }
    });

    // The type estimate alone over values held in memory, beside what the
    // toolkit's date parser alone costs for the same values and formats.
    std::vector<std::vector<wxString>> held;
    {
        CSV reader(csvPath, "UTF-8", ",", "\"", "");
        std::vector<wxString> fields;
        reader.getRecord(fields);
        // Holding at most 200000 records bounds the memory of this phase however large the file
        // is; the name line is read and dropped first.
        while (held.size() < 200000 && reader.getRecord(fields))
            held.push_back(fields);
    }
    long heldValues = 0;
    const double heldEstimateSeconds = secondsOf([&] {
        std::vector<std::unique_ptr<NodeData>> nodes;
        for (const std::vector<wxString>& record : held) {
            while (nodes.size() < record.size())
                nodes.emplace_back(defaults().createNode("c"));
            for (size_t i = 0; i < record.size(); ++i)
                nodes[i]->addSample(record[i]);
            // heldValues counts every value given to addSample and is the divisor for both
            // nanoseconds-per-value figures.
            heldValues += static_cast<long>(record.size());
        }
    });
    const double toolkitParseSeconds = secondsOf([&] {
        const FieldDefaults d = defaults();
        const wxString formats[3] = { d.dateFormat, d.timeFormat, d.timestampFormat };
        std::vector<std::array<bool, 3>> mayBe;
        for (const std::vector<wxString>& record : held) {
            // One flag per column and format, starting true for date, time and timestamp.
            while (mayBe.size() < record.size())
                mayBe.push_back({ true, true, true });
            for (size_t i = 0; i < record.size(); ++i) {
                // Blank values are skipped, as they say nothing about a column's type. Strip works
                // on a copy, so the held value is left as it is.
                if (record[i].Strip(wxString::both).empty())
                    continue;
                for (int f = 0; f < 3; ++f) {
                    // Once a format has failed for a column it is not tried on that column again,
                    // so the work shrinks as columns are ruled out; ParseFormat's bool result sets
                    // the flag.
                    if (!mayBe[i][f])
                        continue;
                    wxDateTime parsed;
                    wxString::const_iterator end;
                    mayBe[i][f] = parsed.ParseFormat(record[i], formats[f], wxDefaultDateTime, &end);
                }
            }
        }
    });
    // Releases the held strings before the next peak is measured, so the analysis phase runs
    // without them in the process.
    held.clear();

    resetPeak();
    base = benchmem::residentKb() / 1024.0;
    bool ok = false;
    const double analyseSeconds = secondsOf([&] {
        CSV reader(csvPath, "UTF-8", ",", "\"", "");
        ok = analyseRecordInput(reader, csvPath, true, target);
    });
    const double analysePeak = benchmem::peakKb() / 1024.0 - base;
    // A failed analysis is reported, but the run goes on and its figures are still printed.
    if (!ok)
        std::fprintf(stderr, "delimited analysis failed\n");
    // Each analysis fills the tree; it is emptied so that every run starts from the same empty
    // tree.
    tree->DeleteAllItems();

    // The same without the progress dialog: what the dialog's redraws cost.
    struct SilentProgress : ProgressMonitor
    {
        bool update(int64_t, const wxString&) override { return true; }
        bool isDue() const override { return false; }
    };
    InputAnalysisTarget silentTarget{ *tree, defaults(), frame,
                                      [](const wxString&, const wxString&, int64_t) {
                                          return std::unique_ptr<ProgressMonitor>(new SilentProgress);
                                      },
                                      longest };
    const double silentSeconds = secondsOf([&] {
        CSV reader(csvPath, "UTF-8", ",", "\"", "");
        ok = analyseRecordInput(reader, csvPath, true, silentTarget);
    });
    if (!ok)
        std::fprintf(stderr, "delimited analysis failed\n");
    tree->DeleteAllItems();

    // XML: loading only, then load and analysis, and the walk alone.
    wxLogNull quiet;
    resetPeak();
    base = benchmem::residentKb() / 1024.0;
    // The document lives inside the lambda and is freed when it returns, so this phase measures
    // loading alone.
    const double loadSeconds = secondsOf([&] {
        wxXmlDocument document;
        wxFileInputStream stream(xmlPath);
        ok = document.Load(stream);
    });
    const double loadPeak = benchmem::peakKb() / 1024.0 - base;
    if (!ok)
        std::fprintf(stderr, "XML load failed\n");

    resetPeak();
    base = benchmem::residentKb() / 1024.0;
    // Declared outside the timed call, the loaded document stays in memory for the structure walk
    // after it, and is released by clearXmlDocument.
    wxXmlDocument document;
    const double fullSeconds = secondsOf([&] { ok = loadXmlInput(xmlPath, "UTF-8", document, target); });
    const double fullPeak = benchmem::peakKb() / 1024.0 - base;
    if (!ok)
        std::fprintf(stderr, "XML analysis failed\n");
    tree->DeleteAllItems();

    long elements = 0;
    const double walkSeconds = secondsOf([&] {
        // The walk rebuilds the tree under a fresh root from the document already in memory, so
        // its time excludes parsing and can be set against the load time.
        const wxTreeItemId root = tree->AddRoot("XML import");
        XmlStructureAnalyser analyser(*tree, defaults());
        int64_t counter = 0;
        ProgressDialogMonitor progress("Analyzing XML file structure", "walk", 1 << 30);
        analyser.analyseElements(document.GetRoot(), root, progress, counter);
        addElementTextColumns(*tree, root);
        // The counter filled during the walk is the element count printed below.
        elements = static_cast<long>(counter);
    });
    clearXmlDocument(document);

    std::printf("delimited file: %.1f MB, %ld records\n", csvSize, records);
    std::printf("  read through CSV only   %7.1f MB/s   peak +%.0f MB\n", csvSize / readSeconds, readPeak);
    std::printf("  reading and type estimate of every value, no tree  %7.1f MB/s   (%.2f x reading speed)\n",
                csvSize / estimateSeconds, readSeconds / estimateSeconds);
    std::printf("  type estimate alone, %ld values in memory: %.0f ns a value;"
                " the toolkit's date parser alone for them: %.0f ns a value (%.1f x)\n",
                heldValues, heldEstimateSeconds / heldValues * 1e9, toolkitParseSeconds / heldValues * 1e9,
                toolkitParseSeconds / heldEstimateSeconds);
    // Each ratio divides reading time by the phase's time, which equals the phase's speed as a
    // fraction of reading speed: reading in 2 s and analysing in 4 s prints 0.50.
    std::printf("  analysis into the tree  %7.1f MB/s   peak +%.0f MB   (%.2f x reading speed; goal >= 0.5)\n",
                csvSize / analyseSeconds, analysePeak, readSeconds / analyseSeconds);
    std::printf("  the same without the progress dialog  %7.1f MB/s   (%.2f x reading speed)\n",
                csvSize / silentSeconds, readSeconds / silentSeconds);
    std::printf("XML file: %.1f MB, %ld elements, 3 levels\n", xmlSize, elements);
    std::printf("  document load only      %7.1f MB/s   peak +%.0f MB\n", xmlSize / loadSeconds, loadPeak);
    std::printf("  load and analysis       %7.1f MB/s   peak +%.0f MB\n", xmlSize / fullSeconds, fullPeak);
    std::printf("  structure walk alone    %7.2f s against %.2f s load (%.2f x; goal <= 1)\n", walkSeconds,
                loadSeconds, walkSeconds / loadSeconds);

    // The files go first, since rmdir removes only an empty directory.
    std::remove(csvPath.c_str());
    std::remove(xmlPath.c_str());
    rmdir(folder);
    // The frame is destroyed before OnExit and wxEntryCleanup end the toolkit that wxEntryStart
    // began.
    frame->Destroy();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
