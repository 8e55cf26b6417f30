#include "core/NodeData.h"

#include <wx/intl.h>
#include <wx/wxcrt.h>

#include <algorithm>
#include <cwctype>

namespace {
// Longest VARCHAR the engine takes; longer texts need a text blob.
constexpr unsigned maxVarcharLength = 32765;

wxString varcharType(unsigned length)
{
    if (length > maxVarcharLength)
        return "blob sub_type text";
    return wxString::Format("varchar(%d)", static_cast<int>(std::max(1u, length)));
}

bool isBlank(wchar_t c)
{
    return std::iswspace(static_cast<wint_t>(c)) != 0;
}

// White space as wxString::Trim sees it: ASCII only.
bool isTrimmedAway(wchar_t c)
{
    return c < 127 && wxIsspace(c);
}
}

NodeData::NodeData(const wxString& name, bool treatEmptyAsNull, bool trim,
                   const wxString& dateFormat, const wxString& timeFormat,
                   const wxString& timestampFormat, const wxString& decimalSeparator)
    : primaryKey(false), minLength(0), maxLength(0), xmlProperty(false),
      repeatsWithText(false), type(NodeKind::InputField), masterNode(nullptr),
      decimals(0), exceeds32bit(false), records(0), nulls(0), name(name),
      treatEmptyAsNull(treatEmptyAsNull), trim(trim), includeWhenComparing(true),
      mayBeDate(true), mayBeTime(true), mayBeTimestamp(true), dateFormat(dateFormat),
      timeFormat(timeFormat), timestampFormat(timestampFormat),
      decimalSeparator(decimalSeparator), dateMatcher(dateFormat), timeMatcher(timeFormat),
      timestampMatcher(timestampFormat)
{
}

NodeData::NodeData(NodeData* target)
    : NodeData(wxString(), false, false, wxString(), wxString(), wxString(), wxString())
{
    type = NodeKind::Link;
    masterNode = target;
}

void NodeData::setPrimaryKey(bool key)
{
    primaryKey = key && (type == NodeKind::InputField || type == NodeKind::Link);
}

void NodeData::setMapping(const wxString& newName, bool key)
{
    if (type != NodeKind::InputField && type != NodeKind::Link)
        key = false;
    if (newName == _("[none]")) {
        dbName.clear();
        key = false;
    } else {
        dbName = newName;
    }
    setPrimaryKey(key);
}

const NodeData* NodeData::finalTarget() const
{
    // Two walkers at different speeds: a loop (only possible from a damaged
    // project file) is noticed instead of hanging.
    const NodeData* slow = this;
    const NodeData* fast = this;
    while (fast->type == NodeKind::Link) {
        fast = fast->masterNode;
        if (!fast)
            return nullptr;
        if (fast->type != NodeKind::Link)
            break;
        fast = fast->masterNode;
        if (!fast)
            return nullptr;
        slow = slow->masterNode;
        if (slow == fast)
            return nullptr;
    }
    return fast;
}

unsigned NodeData::getMinLength() const
{
    const NodeData* node = finalTarget();
    if (!node)
        return 0;
    if (node->type == NodeKind::VirtualValue)
        return node->virtualValue.length();
    return node->minLength;
}

unsigned NodeData::getMaxLength() const
{
    const NodeData* node = finalTarget();
    if (!node)
        return 0;
    if (node->type == NodeKind::VirtualValue)
        return node->virtualValue.length();
    return node->maxLength;
}

wxArrayString NodeData::getSamples() const
{
    const NodeData* node = finalTarget();
    return node ? node->samples : wxArrayString();
}

bool NodeData::matchesFormat(DateFormatMatcher& matcher, const wxString& value,
                             const wxString& format)
{
    // The format fields are public and may change between values.
    if (matcher.getFormat() != format)
        matcher = DateFormatMatcher(format);
    return matcher.matches(value);
}

bool NodeData::isString() const
{
    return !mayBeTimestamp && !mayBeDate && !mayBeTime && decimals < 0;
}

double NodeData::getNullPercentage(const NodeData* tableNode) const
{
    if (!tableNode || tableNode->records <= 0)
        return 0.0;
    // A link's values are its target's values.
    const NodeData* stats = this;
    if (type == NodeKind::Link) {
        if (const NodeData* target = finalTarget())
            stats = target;
    }
    int nonNull = stats->records;
    if (!(stats->isString() && !treatEmptyAsNull))
        nonNull -= stats->nulls;
    double share = double(tableNode->records - nonNull) / tableNode->records * 100.0;
    return std::min(100.0, std::max(0.0, share));
}

wxString NodeData::getTypeText(bool sql) const
{
    switch (type) {
    case NodeKind::VirtualNull:
    case NodeKind::VirtualNone:
        return sql ? wxString("varchar(1)") : wxString("[virtual]");
    case NodeKind::VirtualValue:
        return sql ? varcharType(virtualValue.length()) : wxString("[virtual]");
    case NodeKind::Link: {
        const NodeData* target = finalTarget();
        if (!target)
            return sql ? wxString("varchar(1)") : wxString("[link]");
        if (sql)
            return target->getTypeText(true);
        return "[link: " + target->getTypeText(false) + "]";
    }
    case NodeKind::InputField:
        break;
    }
    if (maxLength == 0)
        return "varchar(1)";
    if (mayBeTimestamp)
        return "timestamp";
    if (mayBeDate)
        return "date";
    if (mayBeTime)
        return "time";
    if (decimals < 0)
        return varcharType(maxLength);
    if (decimals == 0)
        return exceeds32bit ? "bigint" : "integer";
    if (decimals <= 17)
        return wxString::Format("decimal(18,%d)", decimals);
    return "double precision";
}

void NodeData::addSample(const wxString& value)
{
    ++records;
    const wchar_t* text = value.wc_str();
    const size_t length = value.length();
    if (std::all_of(text, text + length, isTrimmedAway)) {
        ++nulls;
        return;
    }
    if (samples.size() < maxSamples)
        samples.push_back(value.Left(maxSampleLength));

    if (decimals != -1)
        estimateNumber(value);

    if (mayBeDate && !matchesFormat(dateMatcher, value, dateFormat))
        mayBeDate = false;
    if (mayBeTime && !matchesFormat(timeMatcher, value, timeFormat))
        mayBeTime = false;
    if (mayBeTimestamp && !matchesFormat(timestampMatcher, value, timestampFormat))
        mayBeTimestamp = false;

    maxLength = std::max<unsigned>(maxLength, length);
    size_t trimmedLength = length;
    while (trimmedLength > 0 && isBlank(text[trimmedLength - 1]))
        --trimmedLength;
    if (minLength == 0 || trimmedLength < minLength)
        minLength = static_cast<unsigned>(trimmedLength);
}

void NodeData::estimateNumber(const wxString& value)
{
    // The first occurrence of another separator stands for the point.
    const wchar_t* const text = value.wc_str();
    const size_t n = value.length();
    size_t separatorAt = n;
    size_t separatorLength = 0;
    if (!decimalSeparator.empty() && !(decimalSeparator.length() == 1 && decimalSeparator[0] == '.')) {
        const size_t at = value.find(decimalSeparator);
        if (at != wxString::npos) {
            separatorAt = at;
            separatorLength = decimalSeparator.length();
        }
    }

    // Only plain decimal numbers count: leading white space, a sign, digits
    // and at most one point. The C conversion also takes "nan", "inf", hex
    // and exponent forms, which no numeric column would hold.
    size_t i = 0;
    // The next character, the separator read as a point; false at the end.
    auto next = [&](wchar_t& c) {
        if (i >= n)
            return false;
        if (i == separatorAt) {
            i += separatorLength;
            c = '.';
        } else {
            c = text[i++];
        }
        return true;
    };
    wchar_t c = 0;
    bool more = next(c);
    bool wideBlank = false; // which of these the C conversion skips is its own choice
    while (more && isBlank(c)) {
        wideBlank = wideBlank || c > 127;
        more = next(c);
    }
    if (more && (c == '+' || c == '-'))
        more = next(c);
    int digitsBefore = 0, significantBefore = 0, digitsAfter = 0;
    bool point = false, fractionNonZero = false;
    unsigned long long whole = 0; // exact while significantBefore <= 18
    for (; more; more = next(c)) {
        if (c >= '0' && c <= '9') {
            if (point) {
                ++digitsAfter;
                fractionNonZero = fractionNonZero || c != '0';
            } else {
                ++digitsBefore;
                if (significantBefore > 0 || c != '0')
                    ++significantBefore;
                if (significantBefore <= 18)
                    whole = whole * 10 + unsigned(c - '0');
            }
        } else if (c == '.' && !point) {
            point = true;
        } else {
            decimals = -1;
            return;
        }
    }
    if (digitsBefore + digitsAfter == 0) {
        decimals = -1;
        return;
    }

    // Short numbers convert without fail and their size is known exactly;
    // the C conversions decide the rest (overflow, underflow, the bigint
    // bound, and a fraction the double may round away just above 2^31-1).
    bool beyond32 = whole > 2147483647ULL;
    const bool exact = digitsBefore + digitsAfter <= 40 && significantBefore <= 18 && !wideBlank;
    if (!exact || (whole == 2147483647ULL && fractionNonZero)) {
        wxString copy = value;
        if (separatorLength)
            copy.replace(separatorAt, separatorLength, ".");
        double number = 0;
        if (!copy.ToCDouble(&number)) {
            decimals = -1;
            return;
        }
        if (!point) {
            // An integer that even bigint cannot hold is taken as text.
            wxLongLong_t integer = 0;
            if (!copy.ToLongLong(&integer)) {
                decimals = -1;
                return;
            }
        }
        beyond32 = number > 2147483647.0 || number < -2147483647.0;
    }

    integerDigits = std::max(integerDigits, significantBefore);
    if (point && decimals != 20)
        decimals = std::max(decimals, digitsAfter);
    // decimal(18,d) holds values below 10^(18-d), so at most 18-d digits
    // before the point; this covers integers seen before the first decimal.
    if (decimals > 0 && decimals != 20 && integerDigits > 18 - decimals)
        decimals = 20;

    if (beyond32)
        exceeds32bit = true;
}
