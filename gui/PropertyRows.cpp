/*
 * Builds the rows the properties grid shows for a table or field node, and writes an edit of one
 * plain row back into that node. propertyRows chooses rows by node kind: a table gets four rows
 * ending in a table choice, and a field gets its input facts, the mapping rows, its flags, a
 * virtual value and formats. applyPropertyEdit finds the edited row by its label text alone, so
 * every label must read the same in both functions, translation included. The two mapping rows are
 * not handled there and come back as not applied.
 */
#include "gui/PropertyRows.h"

#include "core/DateFormatMatcher.h"
#include "core/NodeData.h"
#include "core/ShownText.h"

#include <wx/intl.h>

#include <algorithm>

namespace {

// Never edited, so shown as it would be drawn (a name from the file may hold
// a NUL).
PropertyRow readOnly(const wxString& label, const wxString& value)
{
    // Only the shown value passes through shownText; the label and the three choice fields stay
    // empty.
    return {label, shownText(value), PropertyRowKind::ReadOnly, {}, {}, {}};
}

PropertyRow number(const wxString& label, long long n)
{
    // %lld prints the full long long, so a count such as 3000000000 is not cut to an int.
    return readOnly(label, wxString::Format("%lld", n));
}

PropertyRow text(const wxString& label, const wxString& value)
{
    // Unlike readOnly, the value is kept as stored, because it is the text the user edits and
    // sends back to applyPropertyEdit.
    return {label, value, PropertyRowKind::Text, {}, {}, {}};
}

PropertyRow choice(const wxString& label, bool flag, const wxString& first, const wxString& second)
{
    // Both texts stay in first and second as the offered list; flag only picks the current one,
    // e.g. flag true with "Yes"/"No" shows "Yes".
    return {label, flag ? first : second, PropertyRowKind::Choice, first, second, {}};
}

} // namespace

wxString noneChoice()
{
    return _("[none]");
}

wxString createNewChoice()
{
    return _("[create new...]");
}

NullCount fieldNullCount(const NodeData& node, const NodeData* parent)
{
    NullCount result;
    // Without a parent, records is 0, so the result stays 0 records at 0% and the division in the
    // share is never reached.
    const int records = parent ? parent->records : 0;
    if (records <= 0)
        return result;
    long long nonNull = node.records;
    // Example: a table of 100 records whose field occurs 90 times, 5 of them empty, gives 15 NULLs
    // with the flag set and 10 without it; 120 occurrences would give -20, which is clamped to 0.
    if (node.treatEmptyAsNull)
        nonNull -= node.nulls;
    // A field can occur more often than its table (repeated elements).
    result.count = static_cast<int>(std::max<long long>(0, records - nonNull));
    result.share = result.count * 100.0 / records;
    return result;
}

wxString nullCountText(const NullCount& nulls)
{
    // Two decimals, e.g. "15 records (15.00%)".
    return wxString::Format(_("%d records (%0.2f%%)"), nulls.count, nulls.share);
}

std::vector<PropertyRow> propertyRows(const NodeData& node, const NodeData* parent, bool isTable)
{
    std::vector<PropertyRow> rows;
    if (isTable) {
        rows.push_back(readOnly(_("Input node name"), node.name));
        rows.push_back(readOnly(_("Estimated datatype"), _("TABLE")));
        rows.push_back(number(_("Records"), node.records));
        // The only editable row of a table; a node without a mapped name shows the translated
        // "[none]".
        rows.push_back({_("Firebird table"),
                        node.dbName.empty() ? noneChoice() : node.dbName,
                        PropertyRowKind::TableChoice, {}, {}, {}});
        return rows;
    }
    // A field's table name comes from the parent, so without one there is nothing to show.
    if (!parent)
        return rows;
    const wxString table = parent->dbName;
    // Only an InputField gets the lengths, the NULL count, the three flags and the decimal
    // separator; links and virtual nodes skip them.
    const bool field = node.type == NodeKind::InputField;

    rows.push_back(readOnly(_("Input node name"), node.name));
    rows.push_back(readOnly(_("Estimated datatype"), node.getTypeText(false)));
    if (field) {
        rows.push_back(number(_("Input length (min)"), node.getMinLength()));
        rows.push_back(number(_("Input length (max)"), node.getMaxLength()));
        rows.push_back(readOnly(_("NULLs"), nullCountText(fieldNullCount(node, parent))));
    }
    if (node.type == NodeKind::Link && node.masterNode)
        rows.push_back(readOnly(_("Linked to"), node.masterNode->name));
    // The field's table is shown but not chosen here; it is always the parent's mapping.
    rows.push_back(readOnly(_("Firebird table"), table.empty() ? noneChoice() : table));
    // A parent whose stored name equals the "[none]" text counts as unmapped too, so its fields
    // get a read-only column row.
    if (!table.empty() && table != noneChoice())
        rows.push_back({_("Firebird column"), node.dbName.empty() ? noneChoice() : node.dbName,
                        PropertyRowKind::ColumnChoice, {}, {}, table});
    else
        rows.push_back(readOnly(_("Firebird column"), noneChoice()));
    if (field) {
        // "Yes" and "No" are not translated, and applyPropertyEdit compares against the same
        // untranslated words.
        rows.push_back(choice(_("Primary key"), node.primaryKey, "Yes", "No"));
        rows.push_back(choice(_("Treat empty as..."), node.treatEmptyAsNull, _("NULL"),
                              _("Empty string")));
        rows.push_back(choice(_("Trim strings"), node.trim, _("Trim"), _("Do not trim")));
    }
    switch (node.type) {
    case NodeKind::VirtualNone:
        rows.push_back(readOnly(_("Virtual value"), _("Ignored")));
        break;
    case NodeKind::VirtualNull:
        rows.push_back(readOnly(_("Virtual value"), _("[null]")));
        break;
    case NodeKind::VirtualValue:
        rows.push_back(text(_("Virtual value"), node.virtualValue));
        break;
    default:
        break;
    }
    rows.push_back(text(_("Date format"), node.dateFormat));
    rows.push_back(text(_("Time format"), node.timeFormat));
    rows.push_back(text(_("Timestamp format"), node.timestampFormat));
    if (field)
        rows.push_back(text(_("Decimal separator"), node.decimalSeparator));
    // A node of kind VirtualNone gets no "Include when comparing" row.
    if (node.type != NodeKind::VirtualNone)
        rows.push_back(choice(_("Include when comparing"), node.includeWhenComparing, "Yes", "No"));
    return rows;
}

PropertyEdit applyPropertyEdit(NodeData& node, const wxString& label, const wxString& value)
{
    PropertyEdit edit;
    // Starts as applied; only a refused format or an unknown label clears it.
    edit.applied = true;
    if (label == _("Treat empty as...")) {
        // Any value other than the translated "NULL" sets the flag to false.
        node.treatEmptyAsNull = value == _("NULL");
    } else if (label == _("Trim strings")) {
        node.trim = value == _("Trim");
    } else if (label == _("Primary key")) {
        // Goes through the setter rather than the field, and the edit is flagged so that the
        // caller redraws the node's icon.
        node.setPrimaryKey(value == "Yes");
        edit.iconChanged = true;
    } else if (label == _("Include when comparing")) {
        node.includeWhenComparing = value == "Yes";
    } else if (label == _("Date format") || label == _("Time format") ||
               label == _("Timestamp format")) {
        // A format the toolkit's parser cannot take would make every value
        // of the column fail: refuse it while the user still sees it.
        wxString hint;
        // On refusal the node keeps its old format, and the hint filled in by the check becomes
        // the refusal text.
        if (!isUsableDateTimeFormat(value, &hint)) {
            edit.applied = false;
            edit.refusal = hint;
        } else if (label == _("Date format")) {
            node.dateFormat = value;
        } else if (label == _("Time format")) {
            node.timeFormat = value;
        } else {
            node.timestampFormat = value;
        }
    } else if (label == _("Decimal separator")) {
        node.decimalSeparator = value;
    } else if (label == _("Virtual value")) {
        node.virtualValue = value;
    } else {
        // Read-only rows and the two mapping rows end here: the node is unchanged and the refusal
        // stays empty.
        edit.applied = false;
    }
    return edit;
}
