// The XML input's analysis on any document: the first byte picks the
// character set the user chose, the second the block size for the nesting
// scanner's check; the rest is the file. It loads as the main window loads
// it (the depth-guarded, monitored stream into the document), every element
// text and attribute value goes into a type estimate per element path, and
// the document is freed the program's way. Below the depth limit the
// guarded stream must load what a plain one loads. The step into the input
// tree needs a window and so a display; it is left out here.
#include "fuzz/FuzzCharsets.h"
#include "fuzz/FuzzSupport.h"

#include "core/NodeData.h"
#include "core/XmlAnalysis.h"
#include "core/XmlDepthGuard.h"

#include <wx/log.h>
#include <wx/xml/xml.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The nesting scanner answers alike however the bytes are cut into blocks.
void checkScannerBlocks(const uint8_t* data, size_t size, size_t block)
{
    XmlNestingScanner whole;
    const bool wholeOk = whole.scan(reinterpret_cast<const char*>(data), size);
    XmlNestingScanner pieces;
    bool piecesOk = true;
    for (size_t at = 0; at < size; at += block)
        piecesOk = pieces.scan(reinterpret_cast<const char*>(data) + at, std::min(block, size - at)) && piecesOk;
    const wxString detail = wxString::Format("block %zu: ok %d/%d depth %d/%d tags %lld/%lld", block, wholeOk,
                                             piecesOk, whole.getDepth(), pieces.getDepth(),
                                             static_cast<long long>(whole.getTagCount()),
                                             static_cast<long long>(pieces.getTagCount()));
    FUZZ_CHECK(wholeOk == piecesOk, detail);
    FUZZ_CHECK(whole.getDepth() == pieces.getDepth(), detail);
    FUZZ_CHECK(whole.getTagCount() == pieces.getTagCount(), detail);
    FUZZ_CHECK(whole.getEncoding() == pieces.getEncoding(), detail);
}

// One node per distinct element path and attribute, as the analysis makes.
struct PathNode
{
    std::unique_ptr<NodeData> data = std::make_unique<NodeData>("n", false, false, "", "", "", "");
    std::map<std::pair<wxString, bool>, std::unique_ptr<PathNode>> children;
    PathNode* child(const wxString& name, bool attribute)
    {
        auto& slot = children[{name, attribute}];
        if (!slot)
            slot = std::make_unique<PathNode>();
        return slot.get();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzInit();
    FuzzInput in(data, size);
    const wxString encoding = fuzzFileCharset(in.byte());
    const size_t block = 1 + in.byte();
    checkScannerBlocks(in.rest(), in.restSize(), block);

    const wxString path = fuzzWriteFile("input.xml", in.rest(), in.restSize());
    wxXmlDocument document;
    bool loaded;
    bool tooDeep;
    int64_t tagCount;
    {
        wxLogNull quiet;
        MonitoredStream stream(path);
        FUZZ_CHECK(stream.IsOk(), "the input does not open");
        stream.total = stream.GetLength();
        loaded = document.Load(stream, encoding, 0);
        tooDeep = stream.isTooDeep();
        tagCount = stream.tagCount;
    }
    if (!tooDeep) {
        // Below the limit the guard is not there: the parser gets the same
        // bytes and answers the same.
        wxXmlDocument plain;
        wxLogNull quiet;
        wxFileInputStream stream(path);
        const bool plainLoaded = plain.Load(stream, encoding, 0);
        FUZZ_CHECK(plainLoaded == loaded, wxString::Format("guarded %d, plain %d", loaded, plainLoaded));
        clearXmlDocument(plain);
    }
    if (loaded && !tooDeep && document.GetRoot()) {
        // The walk of the analysis, one frame per open sibling list.
        PathNode top;
        struct Frame
        {
            wxXmlNode* next;
            PathNode* parent;
        };
        std::vector<Frame> stack{{document.GetRoot(), &top}};
        int64_t elements = 0;
        size_t deepest = 0;
        while (!stack.empty()) {
            Frame& frame = stack.back();
            wxXmlNode* element = frame.next;
            if (!element) {
                stack.pop_back();
                continue;
            }
            frame.next = element->GetNext();
            if (element->GetType() != wxXML_ELEMENT_NODE)
                continue;
            ++elements;
            deepest = std::max(deepest, stack.size());
            PathNode* node = frame.parent->child(element->GetName(), false);
            node->data->addSample(xmlElementText(element));
            for (wxXmlAttribute* a = element->GetAttributes(); a; a = a->GetNext())
                node->child(a->GetName(), true)->data->addSample(a->GetValue());
            if (wxXmlNode* children = element->GetChildren())
                stack.push_back({children, node});
        }
        // The guard let through only what stays within its limit, and the
        // start tags it counted cover every element.
        FUZZ_CHECK(deepest <= static_cast<size_t>(maxXmlDepth), wxString::Format("depth %zu", deepest));
        FUZZ_CHECK(elements <= tagCount,
                   wxString::Format("%lld elements, %lld tags", static_cast<long long>(elements),
                                    static_cast<long long>(tagCount)));
    }
    clearXmlDocument(document);
    return 0;
}
