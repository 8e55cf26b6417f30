/*
 * Tests that a project file saved from an input tree with the user's mappings, field settings,
 * virtual columns and links loads back onto a freshly built input tree unchanged. The fixture
 * builds the input the way the loaders do, with buildInput, and lays the user's work on it with
 * addProject. freshTree builds a second input tree, and describe flattens a tree into one line per
 * node for comparison. Further tests check the file's element layout, the list of input nodes the
 * file names but the tree lacks, hand-written and over-deep files, refused texts, the last-project
 * copy, and the message boxes shown for bad markers and left-out keys.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/treectrl.h>
#include <wx/xml/xml.h>

#include "TempHome.h"
#include "core/NodeData.h"
#include "core/ShownText.h"
#include "core/ProjectSettings.h"
#include "core/XmlDepthGuard.h"

namespace {

// A tab, spaces at both ends, characters outside the basic plane and XML's special characters.
// Each must survive as a node name; addProject uses entries 2 and 3 by index.
const wxString awkwardNames[] = {"a\tb", " lead ", L"\u00fc\u20ac\U0001F600", "q\"&<>'"};

// Reads the whole file as raw bytes, so tests can compare exact file contents across saves.
std::string readBytes(const wxString& path)
{
    std::ifstream in(path.utf8_string(), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool writeBytes(const wxString& path, const std::string& bytes)
{
    std::ofstream out(path.utf8_string(), std::ios::binary | std::ios::trunc);
    out << bytes;
    return static_cast<bool>(out);
}

// A node as the loaders make it: the wizard's default field settings.
NodeData* field(const wxString& name)
{
    // The format strings keep their trailing spaces; the round trip must preserve them byte for
    // byte.
    return new NodeData(name, true, true, "%Y-%m-%d   ", "%H:%M:%S   ", "%Y-%m-%dT%H:%M:%S", ".");
}

NodeData* virtualNode(const wxString& name, NodeKind kind)
{
    // Same defaults as field except the two flags, which are false here. The kind is set
    // afterwards because the constructor takes none.
    NodeData* node = new NodeData(name, false, false, "%Y-%m-%d   ", "%H:%M:%S   ", "%Y-%m-%dT%H:%M:%S", ".");
    node->type = kind;
    return node;
}

NodeData* link(const wxString& name, NodeData* target)
{
    // Builds the node from its target; the tests read it as a link whose masterNode is target. The
    // name is replaced so that several links to one target can be told apart, and a null target
    // makes the dangling link.
    NodeData* node = new NodeData(target);
    node->name = name;
    return node;
}

// Which parts of the input the fresh tree holds.
struct InputShape
{
    // Each flag left true keeps that part of the input; the lost-nodes test clears all three to
    // see what the loader reports.
    bool currency = true;
    bool lines = true;
    bool customers = true;
};

class ProjectTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "main");
        // Created under the frame, so the frame's Destroy in TearDown also frees this tree and
        // every NodeData in it.
        tree = new wxTreeCtrl(frame, 1000);
        folder = home.home() + "/projects";
        // The project folder lives inside the temporary home, so saves never touch a real user's
        // files.
        ASSERT_TRUE(wxFileName::Mkdir(folder, 0777));
        path = folder + "/orders.dip";
    }
    void TearDown() override
    {
        // The trees own their nodes; links point into them.
        frame->Destroy();
    }

    wxTreeItemId add(wxTreeCtrl* t, const wxTreeItemId& parent, NodeData* node)
    {
        // The NodeData becomes the item's data and is owned by the tree from here on.
        return t->AppendItem(parent, node->name, -1, -1, node);
    }
    NodeData* data(wxTreeCtrl* t, const wxTreeItemId& item)
    {
        // Returns null for an item without NodeData, such as the root, which AddRoot creates with
        // none.
        return dynamic_cast<NodeData*>(t->GetItemData(item));
    }

    // The input as the loaders build it, nothing mapped.
    void buildInput(wxTreeCtrl* t, const InputShape& shape = InputShape())
    {
        wxTreeItemId root = t->AddRoot("input");
        NodeData* ordersData = field("orders");
        orders = add(t, root, ordersData);
        add(t, orders, field("id"));
        add(t, orders, field("amount"));
        // Two same-named siblings: the file must restore each onto its own node by position among
        // equal names.
        add(t, orders, field("amount"));
        if (shape.currency) {
            NodeData* currency = field("@currency");
            currency->xmlProperty = true;
            add(t, orders, currency);
        }
        for (const wxString& name : awkwardNames)
            add(t, orders, field(name));
        add(t, orders, link("NodeData", ordersData)); // the element's own text
        if (shape.lines) {
            // These ids are kept in the fixture and used by addProject, so buildInput must run on
            // a tree before addProject is called on it.
            lines = add(t, orders, field("lines"));
            add(t, lines, field("sku"));
            add(t, lines, field("qty"));
            deep = add(t, lines, field("deep"));
            add(t, deep, field("x"));
        }
        if (shape.customers) {
            wxTreeItemId customers = add(t, root, field("customers"));
            add(t, customers, field("name"));
        }
    }

    // occurrence counts down only on a name match, so it picks the n-th sibling of that name. For
    // "amount" with occurrence 1, the first match turns 1 into 0 and fails the test; the second
    // match sees 0 and is returned. When nothing matches, an invalid id comes back.
    wxTreeItemId child(wxTreeCtrl* t, const wxTreeItemId& parent, const wxString& name, int occurrence = 0)
    {
        wxTreeItemIdValue cookie;
        for (wxTreeItemId c = t->GetFirstChild(parent, cookie); c.IsOk(); c = t->GetNextChild(parent, cookie))
            if (data(t, c)->name == name && occurrence-- == 0)
                return c;
        return wxTreeItemId();
    }
    NodeData* node(wxTreeCtrl* t, const wxTreeItemId& parent, const wxString& name, int occurrence = 0)
    {
        wxTreeItemId item = child(t, parent, name, occurrence);
        // Null when no such child exists, so callers can assert on it.
        return item.IsOk() ? data(t, item) : nullptr;
    }

    // The user's work on top: mappings, field settings, virtual and master
    // columns, a link to the enclosing table.
    void addProject(wxTreeCtrl* t)
    {
        // Works through the fixture's ids, so it must be given the tree that buildInput filled
        // last, not a fresh one.
        NodeData* o = data(t, orders);
        o->setMapping("ORDERS", false);
        NodeData* id = node(t, orders, "id");
        id->setMapping("ID", true);
        id->dateFormat = "%d.%m.%Y";
        node(t, orders, "amount", 0)->setMapping("AMOUNT_NET", false);
        NodeData* gross = node(t, orders, "amount", 1);
        gross->setMapping("AMOUNT_GROSS", true);
        gross->decimalSeparator = ",";
        gross->trim = false;
        gross->includeWhenComparing = false;
        node(t, orders, "@currency")->setMapping("CUR", false);
        node(t, orders, awkwardNames[2])->setMapping(L"SP\u00c4T", false);
        node(t, orders, awkwardNames[3])->treatEmptyAsNull = false;

        add(t, orders, virtualNode("vnull", NodeKind::VirtualNull));
        NodeData* none = virtualNode("vnone", NodeKind::VirtualNone);
        none->setMapping("SKIPPED", false);
        add(t, orders, none);
        NodeData* value = virtualNode("vval", NodeKind::VirtualValue);
        value->virtualValue = "x<&>\" \t ";
        value->setMapping("SOURCE", true); // the key flag does not stick to virtual columns
        value->timeFormat = "";
        add(t, orders, value);

        data(t, lines)->setMapping("LINES", false);
        node(t, lines, "sku")->setMapping("SKU", true);
        node(t, lines, "qty")->timestampFormat = "";
        // The link goes up to the table that holds it, a case the loader must rebuild even when
        // the input lacks the node.
        NodeData* ref = link("orderRef", o); // enclosing table
        ref->setMapping("ORDER_REF", true);
        add(t, lines, ref);
        add(t, lines, link("orderId", id));
        // A link across tables, from a nested table to a column of its parent table, followed by a
        // link with no master at all.
        add(t, deep, link("lineSku", node(t, lines, "sku")));
        add(t, deep, link("dangling", nullptr));
    }

    // Every item below the root, keyed by its path with the number of
    // same-named siblings before it, described with all it saves.
    std::map<wxString, wxString> describe(wxTreeCtrl* t)
    {
        // Every key is gathered first, so a master is named by its path whether it comes before or
        // after the link that uses it.
        std::map<const NodeData*, wxString> keys;
        std::vector<std::pair<wxString, const NodeData*>> items;
        collect(t, t->GetRootItem(), "", keys, items);
        std::map<wxString, wxString> result;
        for (const auto& [key, n] : items) {
            // Masters are compared by path, not by pointer, because the two trees never share
            // nodes.
            wxString master = n->masterNode ? keys[n->masterNode] : wxString("none");
            result[key] = wxString::Format("kind=%d db=[%s] key=%d attr=%d null=%d trim=%d cmp=%d "
                                           "date=[%s] time=[%s] ts=[%s] dec=[%s] value=[%s] master=%s",
                                           static_cast<int>(n->type), n->dbName, n->isPrimaryKey(),
                                           n->xmlProperty, n->treatEmptyAsNull, n->trim,
                                           n->includeWhenComparing, n->dateFormat, n->timeFormat,
                                           n->timestampFormat, n->decimalSeparator, n->virtualValue, master);
        }
        return result;
    }
    void collect(wxTreeCtrl* t, const wxTreeItemId& parent, const wxString& prefix,
                 std::map<const NodeData*, wxString>& keys,
                 std::vector<std::pair<wxString, const NodeData*>>& items)
    {
        std::map<wxString, int> seen;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId c = t->GetFirstChild(parent, cookie); c.IsOk(); c = t->GetNextChild(parent, cookie)) {
            const NodeData* n = data(t, c);
            // The key is the parent's key, the name and its count among earlier same-named
            // siblings. The second amount under orders becomes "/orders#0/amount#1".
            wxString key = prefix + "/" + n->name + wxString::Format("#%d", seen[n->name]++);
            keys[n] = key;
            items.emplace_back(key, n);
            collect(t, c, key, keys, items);
        }
    }

    wxTreeCtrl* freshTree(const InputShape& shape = InputShape())
    {
        // Parented on the frame, so TearDown frees it as well.
        wxTreeCtrl* t = new wxTreeCtrl(frame, wxID_ANY);
        // The item ids kept by the fixture stay those of the first tree.
        wxTreeItemId keptOrders = orders, keptLines = lines, keptDeep = deep;
        // buildInput overwrites the fixture's ids with this tree's ones. Restoring them afterwards
        // lets addProject-style lookups still reach the first tree; the tests search fresh trees
        // from their root with child().
        buildInput(t, shape);
        orders = keptOrders;
        lines = keptLines;
        deep = keptDeep;
        return t;
    }

    TempHome home;
    wxFrame* frame = nullptr;
    wxTreeCtrl* tree = nullptr;
    wxString folder;
    wxString path;
    wxTreeItemId orders, lines, deep;
};

// Skips text and whitespace nodes, which the test's load keeps. Node elements are labelled "node:"
// plus their name, so repeated names stay visible in order.
std::vector<wxString> elementNames(const wxXmlNode* element)
{
    std::vector<wxString> names;
    for (const wxXmlNode* c = element->GetChildren(); c; c = c->GetNext())
        if (c->GetType() == wxXML_ELEMENT_NODE)
            names.push_back(c->GetName() == "node" ? "node:" + c->GetAttribute("name") : c->GetName());
    return names;
}

// Returns the first matching child only.
const wxXmlNode* nodeElement(const wxXmlNode* parent, const wxString& name)
{
    for (const wxXmlNode* c = parent->GetChildren(); c; c = c->GetNext())
        if (c->GetName() == "node" && c->GetAttribute("name") == name)
            return c;
    return nullptr;
}

} // namespace

TEST_F(ProjectTree, InputTreeRoundTripsWithMappingsSettingsAndLinks)
{
    buildInput(tree);
    addProject(tree);
    ProjectSettings saved;
    saved.set("input_file", "/data/orders.xml");
    ASSERT_TRUE(saved.save(path, tree)) << saved.getLastError();

    wxTreeCtrl* restored = freshTree();
    ProjectSettings loaded;
    ASSERT_TRUE(loaded.load(path, restored)) << loaded.getLastError();
    EXPECT_EQ(loaded.getMissingNodes(), "");
    // Loading with a tree is expected to read the nodes and leave the key–value settings empty.
    EXPECT_EQ(loaded.begin(), loaded.end()) << "a load with a tree reads only the nodes";

    std::map<wxString, wxString> expected = describe(tree);
    std::map<wxString, wxString> actual = describe(restored);
    for (const auto& [key, text] : expected)
        EXPECT_EQ(actual[key], text) << key;
    EXPECT_EQ(actual.size(), expected.size());

    // The points a broken reader gets wrong first, spelt out.
    wxTreeItemId restoredOrders = child(restored, restored->GetRootItem(), "orders");
    // Beyond the full comparison, these checks point at the usual failure directly.
    EXPECT_EQ(node(restored, restoredOrders, "amount", 0)->dbName, "AMOUNT_NET");
    EXPECT_EQ(node(restored, restoredOrders, "amount", 1)->dbName, "AMOUNT_GROSS")
        << "the second same-named column restores onto the second node";
    EXPECT_TRUE(node(restored, restoredOrders, "id")->isPrimaryKey());
    wxTreeItemId restoredLines = child(restored, restoredOrders, "lines");
    NodeData* ref = node(restored, restoredLines, "orderRef");
    ASSERT_NE(ref, nullptr) << "a master column absent from the input is recreated";
    EXPECT_EQ(ref->masterNode, data(restored, restoredOrders)) << "the link points into the new tree";
    EXPECT_EQ(restored->GetItemText(child(restored, restoredLines, "orderRef")), "orderRef");
}

TEST_F(ProjectTree, FileHoldsColumnsBeforeTablesAndTheFieldsInOrder)
{
    buildInput(tree);
    addProject(tree);
    ProjectSettings s;
    s.set("user", "SYSDBA");
    ASSERT_TRUE(s.save(path, tree));

    wxXmlDocument doc;
    ASSERT_TRUE(doc.Load(path, "UTF-8", wxXMLDOC_KEEP_WHITESPACE_NODES));
    // rfind with position 0 tests for a prefix. The exact declaration, newlines and one-space
    // indentation are expected, not just equivalent XML.
    EXPECT_EQ(readBytes(path).rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n <wizard>\n", 0), 0u);
    const wxXmlNode* root = doc.GetRoot();
    // The wizard settings come first, then the top-level tables in tree order.
    EXPECT_EQ(elementNames(root), (std::vector<wxString>{"wizard", "node:orders", "node:customers"}));

    const wxXmlNode* o = nodeElement(root, "orders");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->GetAttribute("type"), "0");
    // Orders' own setting elements come first, in this fixed order, then its child nodes in tree
    // order. Elements such as xmlProperty, virtualValue and masterNode appear only on nodes that
    // use them, and last.
    std::vector<wxString> expected = {"id", "dbName", "isPrimaryKey", "treatEmptyAsNull", "trim",
                                      "includeWhenComparing", "dateFormat", "timeFormat", "timestampFormat",
                                      "decimalSeparator", "node:id", "node:amount", "node:amount",
                                      "node:@currency"};
    for (const wxString& name : awkwardNames)
        expected.push_back("node:" + name);
    for (const char* name : {"NodeData", "vnull", "vnone", "vval", "lines"})
        expected.push_back(wxString("node:") + name);
    EXPECT_EQ(elementNames(o), expected) << "the table's columns come before the tables nested in it";

    const wxXmlNode* value = nodeElement(o, "vval");
    ASSERT_NE(value, nullptr);
    // Kinds are saved as numbers: the plain table shows "0", the value column "3" and the own-text
    // link "4".
    EXPECT_EQ(value->GetAttribute("type"), "3");
    EXPECT_EQ(elementNames(value).back(), "virtualValue");
    EXPECT_EQ(elementNames(nodeElement(o, "@currency")).back(), "xmlProperty");
    const wxXmlNode* ownText = nodeElement(o, "NodeData");
    EXPECT_EQ(ownText->GetAttribute("type"), "4");
    EXPECT_EQ(elementNames(ownText).back(), "masterNode");
}

TEST_F(ProjectTree, NodesTheInputLostAreListedOnceAndVirtualOnesRecreated)
{
    buildInput(tree);
    addProject(tree);
    ProjectSettings s;
    ASSERT_TRUE(s.save(path, tree));

    InputShape shape;
    shape.currency = false;
    shape.lines = false;
    shape.customers = false;
    wxTreeCtrl* restored = freshTree(shape);
    ProjectSettings loaded;
    ASSERT_TRUE(loaded.load(path, restored));
    // Entries end in \r\n. Only the input's own nodes that the tree lacks are listed; the user's
    // nodes inside a lost table are dropped without an entry.
    EXPECT_EQ(loaded.getMissingNodes(), "@currency\r\nlines\r\ncustomers\r\n")
        << "input nodes only, in file order, their own nodes not listed";

    wxTreeItemId o = child(restored, restored->GetRootItem(), "orders");
    EXPECT_FALSE(child(restored, o, "lines").IsOk()) << "a lost table is not recreated";
    EXPECT_FALSE(child(restored, o, "orderRef").IsOk()) << "nor the master columns inside it";
    NodeData* value = node(restored, o, "vval");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->type, NodeKind::VirtualValue);
    EXPECT_EQ(value->virtualValue, "x<&>\" \t ");
    EXPECT_EQ(value->dbName, "SOURCE");
    EXPECT_FALSE(value->isPrimaryKey());
    // The settings the user left alone keep their defaults, while the emptied time format stays
    // empty.
    EXPECT_EQ(value->dateFormat, "%Y-%m-%d   ");
    EXPECT_EQ(value->timeFormat, "");
    ASSERT_NE(node(restored, o, "vnull"), nullptr);
    EXPECT_EQ(node(restored, o, "vnull")->type, NodeKind::VirtualNull);
    EXPECT_EQ(node(restored, o, "vnone")->dbName, "SKIPPED");

    // A second load starts a fresh list.
    ASSERT_TRUE(loaded.load(path, freshTree()));
    EXPECT_EQ(loaded.getMissingNodes(), "");
}

TEST_F(ProjectTree, HandWrittenNodesResolveMastersOnlyBackwards)
{
    wxTreeItemId root = tree->AddRoot("input");
    wxTreeItemId t = add(tree, root, field("t"));
    add(tree, t, field("a"));
    // The input holds t with one child, a. "early" names T, read before it, and so resolves.
    // "forward" names A, whose id appears only later. a's key flag comes before its dbName, and
    // setting the mapping clears it. Kinds 7 and "x" are listed as missing input nodes. The
    // nameless node is skipped, and v's two trim elements leave the last value. After the load, t
    // holds a, early, forward and v: four children.
    ASSERT_TRUE(writeBytes(path, R"(<?xml version="1.0" encoding="utf-8"?>
<root>
 <node name="t" type="0"><id>T</id>
  <node name="early" type="4"><id>E</id><masterNode>T</masterNode></node>
  <node name="forward" type="4"><id>F</id><masterNode>A</masterNode></node>
  <node name="a" type="0"><id>A</id><isPrimaryKey>1</isPrimaryKey><dbName>COL_A</dbName></node>
  <node name="odd" type="7"/>
  <node name="word" type="x"/>
  <node type="3"><id>N</id></node>
  <node name="v" type="1"><masterNode>nowhere</masterNode><![CDATA[ignored]]><trim>1</trim><trim>0</trim></node>
 </node>
</root>
)"));
    ProjectSettings s;
    ASSERT_TRUE(s.load(path, tree)) << s.getLastError();
    EXPECT_EQ(node(tree, t, "early")->masterNode, data(tree, t));
    ASSERT_NE(node(tree, t, "forward"), nullptr);
    EXPECT_EQ(node(tree, t, "forward")->masterNode, nullptr) << "an id met only later resolves to nothing";
    EXPECT_EQ(node(tree, t, "a")->dbName, "COL_A");
    EXPECT_FALSE(node(tree, t, "a")->isPrimaryKey()) << "the key flag before the mapping is cleared by it";
    EXPECT_EQ(s.getMissingNodes(), "odd\r\nword\r\n") << "an unknown or unreadable kind is an input node";
    EXPECT_EQ(tree->GetChildrenCount(t, false), 4u) << "a node without a name is ignored";
    EXPECT_FALSE(node(tree, t, "v")->trim) << "an element met twice applies twice";
}

TEST_F(ProjectTree, MarkModifiedSavesTheTreeToLastProject)
{
    buildInput(tree);
    addProject(tree);
    ProjectSettings s;
    s.set("user", "u");
    ASSERT_TRUE(s.save(path, tree));
    // A successful save leaves the settings unmodified.
    ASSERT_FALSE(s.isModified());

    node(tree, orders, "id")->setMapping("RENAMED", true);
    // The tests read true as the tree having been written to the last-project file.
    EXPECT_TRUE(s.markModified(tree));
    EXPECT_TRUE(s.isModified());

    wxTreeCtrl* restored = freshTree();
    ProjectSettings last;
    // A load without a tree reads only the settings; the second load, given a tree, reads the
    // nodes.
    ASSERT_TRUE(last.load(ProjectSettings::getLastProjectPath()));
    EXPECT_EQ(last.getString("user"), "u");
    ASSERT_TRUE(last.load(ProjectSettings::getLastProjectPath(), restored));
    wxTreeItemId o = child(restored, restored->GetRootItem(), "orders");
    EXPECT_EQ(node(restored, o, "id")->dbName, "RENAMED");
    EXPECT_EQ(describe(restored), describe(tree));
}

TEST_F(ProjectTree, NodeTextsXmlCannotHoldAreRefused)
{
    buildInput(tree);
    ProjectSettings s;
    ASSERT_TRUE(s.save(path, tree));
    const std::string before = readBytes(path);

    for (int which = 0; which < 2; ++which) {
        NodeData* bad = which == 0 ? node(tree, orders, "id") : node(tree, orders, "amount");
        wxString& text = which == 0 ? bad->name : bad->dateFormat;
        const wxString old = text;
        // U+0002 cannot appear in an XML 1.0 document, so the save must refuse it.
        text = wxString("x") + wxUniChar(0x02);
        EXPECT_FALSE(s.markModified(tree));
        EXPECT_TRUE(s.isModified());
        EXPECT_FALSE(s.save(path, tree));
        // A bad name is quoted with a question mark in place of the character; a bad setting is
        // named by its element.
        EXPECT_TRUE(s.getLastError().Contains(which == 0 ? "\"x?\"" : "dateFormat")) << s.getLastError();
        // A refused save leaves the earlier file byte for byte.
        EXPECT_EQ(readBytes(path), before);
        text = old;
    }
    EXPECT_TRUE(s.save(path, tree));
}

// A heading holding a NUL cannot go into a project file; the message names
// it with the NUL's mark, as the input tree shows it.
TEST_F(ProjectTree, ANodeNameWithANulIsNamedByItsMark)
{
    buildInput(tree);
    ProjectSettings s;
    NodeData* bad = node(tree, orders, "id");
    // Each case pairs the name put in the tree with how the error message is expected to quote it.
    struct Case { wxString name; wxString quoted; const char* why; };
    const Case cases[] = {
        {wxString("ci") + wxUniChar(0) + "ty", wxString("\"ci") + wxUniChar(shownNulMark) + "ty\"",
         "a NUL inside the name"},
        {wxString("a") + wxUniChar(0) + wxUniChar(0x02), wxString("\"a") + wxUniChar(shownNulMark) + "?\"",
         "another character XML lacks stays a question mark"},
    };
    const wxString old = bad->name;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        bad->name = c.name;
        EXPECT_FALSE(s.save(path, tree));
        EXPECT_TRUE(s.getLastError().Contains(c.quoted)) << s.getLastError();
    }
    bad->name = old;
}

TEST_F(ProjectTree, DeepestInputTreeRoundTripsAndDeeperFilesAreDamaged)
{
    // The deepest tree an input can give: maxXmlDepth elements and an
    // attribute of the innermost one below them.
    auto chain = [this](wxTreeCtrl* t) {
        wxTreeItemId item = t->AddRoot("input");
        // The loop runs maxXmlDepth + 1 times, each level nested in the one before.
        for (int level = 0; level <= maxXmlDepth; ++level)
            item = add(t, item, field(wxString::Format("e%d", level)));
        return item;
    };
    const wxTreeItemId innermost = chain(tree);
    data(tree, innermost)->setMapping("DEEPEST", false);
    ProjectSettings s;
    ASSERT_TRUE(s.save(path, tree)) << s.getLastError();

    wxTreeCtrl* restored = new wxTreeCtrl(frame, wxID_ANY);
    // The restored tree must have the same chain, or the deepest node would have nowhere to land.
    const wxTreeItemId restoredInnermost = chain(restored);
    ProjectSettings loaded;
    ASSERT_TRUE(loaded.load(path, restored)) << loaded.getLastError();
    EXPECT_EQ(data(restored, restoredInnermost)->dbName, "DEEPEST");

    // One level more than any input gives, and far more than the stack holds.
    for (int extra : {1, 300000}) {
        SCOPED_TRACE(extra);
        std::string text = readBytes(path);
        std::string inner;
        for (int i = 0; i < extra; ++i)
            inner += "<node name=\"v\" type=\"1\">";
        // The extra node elements are put inside the innermost mapped node, just before its
        // dbName.
        const size_t at = text.find("<dbName>DEEPEST</dbName>");
        ASSERT_NE(at, std::string::npos);
        text.insert(at, inner + "<id>x</id>");
        ASSERT_TRUE(writeBytes(path, text));
        wxTreeCtrl* again = new wxTreeCtrl(frame, wxID_ANY);
        chain(again);
        // The item count before the load, to show a refused load adds nothing.
        const size_t items = again->GetCount();
        ProjectSettings damaged;
        EXPECT_FALSE(damaged.load(path, again));
        EXPECT_TRUE(damaged.getLastError().Contains("damaged")) << damaged.getLastError();
        EXPECT_EQ(again->GetCount(), items) << "nothing was added to the tree";
        // Puts back the good file so the next round starts from it.
        ASSERT_TRUE(s.save(path, tree));
    }
}

TEST_F(ProjectTree, WideTableRestoresEveryColumnOntoItsOwnNode)
{
    // Thousands of columns, names repeated among columns and a table: the
    // n-th element of a name goes to the n-th node of that name, columns
    // before tables, and a virtual column added by the file is found by a
    // later element of its name.
    auto build = [this](wxTreeCtrl* t) {
        const wxTreeItemId table = add(t, t->AddRoot("input"), field("wide"));
        for (int i = 0; i < 3000; ++i) {
            // Names c0 to c999 each occur three times. At i == 1500 the second c500 becomes a
            // table holding "inner".
            const wxString name = wxString::Format("c%d", i % 1000);
            if (i == 1500)
                add(t, add(t, table, field(name)), field("inner"));   // a table named like columns
            else
                add(t, table, field(name));
        }
        return table;
    };
    const wxTreeItemId table = build(tree);
    int n = 0;
    wxTreeItemIdValue cookie;
    // Every direct child gets a distinct name, the c500 table included, so any node restored onto
    // the wrong one shows in the comparison.
    for (wxTreeItemId c = tree->GetFirstChild(table, cookie); c.IsOk(); c = tree->GetNextChild(table, cookie))
        data(tree, c)->setMapping(wxString::Format("COL_%d", n++), false);
    // These two come after the three real c7 columns and are the fourth and fifth of that name;
    // the file adds them, and they must be found again by position.
    add(tree, table, virtualNode("c7", NodeKind::VirtualNull));
    add(tree, table, virtualNode("c7", NodeKind::VirtualValue));
    ProjectSettings s;
    ASSERT_TRUE(s.save(path, tree)) << s.getLastError();

    wxTreeCtrl* restored = new wxTreeCtrl(frame, wxID_ANY);
    build(restored);
    ProjectSettings loaded;
    ASSERT_TRUE(loaded.load(path, restored)) << loaded.getLastError();
    EXPECT_EQ(loaded.getMissingNodes(), "");
    EXPECT_EQ(describe(restored), describe(tree));
}

TEST(ProjectMarkers, BadMarkerShowsOneErrorBox)
{
    ProjectSettings s;
    // The middle marker is not a number; the other two must still be read.
    s.set("marker_1", "10");
    s.set("marker_2", "x");
    s.set("marker_3", "20");
    wxString message, caption;
    long style = 0;
    // Answers the expected message box with OK and keeps its text, caption and style for the
    // checks below.
    class Answer : public wxExpectModalBase<wxMessageDialog, Answer>
    {
    public:
        Answer(wxString* message, wxString* caption, long* style)
            : message(message), caption(caption), style(style) {}

    protected:
        int OnInvoked(wxMessageDialog* dlg) const override
        {
            *message = dlg->GetMessage();
            *caption = dlg->GetCaption();
            *style = dlg->GetMessageDialogStyle();
            return wxID_OK;
        }

    private:
        wxString* message;
        wxString* caption;
        long* style;
    };
    std::set<unsigned> markers;
    // wxTEST_DIALOG runs the call and expects exactly this dialog, so a second box or none at all
    // fails the test.
    wxTEST_DIALOG(markers = s.getMarkers(), Answer(&message, &caption, &style));
    EXPECT_EQ(markers, (std::set<unsigned>{10, 20}));
    EXPECT_EQ(message, "Cannot convert numeric value for marker");
    EXPECT_EQ(caption, "Error");
    EXPECT_TRUE(style & wxICON_ERROR);
}

TEST(ProjectSettingsWarnings, LeftOutKeyIsNamedInAWarningBox)
{
    TempHome home;
    const wxString path = home.home() + "/hand-edited.dip";
    // The "x:user" key holds a colon; the load is expected to leave it out and name it in a
    // warning box.
    ASSERT_TRUE(writeBytes(path, "<root><wizard><user>u</user><x:user>v</x:user></wizard></root>"));
    class Answer : public wxExpectModalBase<wxMessageDialog, Answer>
    {
    public:
        explicit Answer(wxString* message, wxString* caption) : message(message), caption(caption) {}

    protected:
        int OnInvoked(wxMessageDialog* dlg) const override
        {
            *message = dlg->GetMessage();
            *caption = dlg->GetCaption();
            return wxID_OK;
        }

    private:
        wxString* message;
        wxString* caption;
    };
    ProjectSettings s;
    wxString message, caption;
    bool loaded = false;
    wxTEST_DIALOG(loaded = s.load(path), Answer(&message, &caption));
    EXPECT_TRUE(loaded);
    EXPECT_EQ(caption, "Warning");
    EXPECT_TRUE(message.Contains("\"x:user\"")) << message;
    // After the warning, the remaining settings still save, both to the file and to the
    // last-project path.
    EXPECT_TRUE(s.save(path)) << s.getLastError();
    EXPECT_TRUE(s.save(ProjectSettings::getLastProjectPath())) << s.getLastError();
}
