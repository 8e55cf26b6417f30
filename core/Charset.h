#pragma once
// Text crossing between the toolkit's wide strings and the 8-bit strings of
// the database client kit.

#include <wx/string.h>
#include <wx/strconv.h>

#include <memory>
#include <string>

// UTF-8 by the strict rules, in both directions: overlong forms, surrogates,
// values beyond U+10FFFF and stray or cut sequences fail the whole
// conversion (the toolkit's UTF-8 classes let some of them through, and a
// character beyond U+10FFFF later trips its assertions). The one UTF-8
// converter: input files, UTF8 and NONE connections and the default below.
const wxMBConv& strictUtf8Converter();

// Firebird's character sets by id (RDB$CHARACTER_SETS) with the other names
// the server accepts for them (RDB$TYPES); a test checks the list against
// the server.
struct FirebirdCharsetName
{
    int id;
    const char* name;       // upper case
    bool own;               // the set's own name, not an alias
};
extern const FirebirdCharsetName firebirdCharsetNames[];
extern const size_t firebirdCharsetNameCount;
// The connection character set as typed or stored, without the blanks
// around it: the server takes the name as it comes and knows none with
// blanks. The one form sent, converted with and saved.
wxString connectionCharsetName(const wxString& typed);
// The id of a set's name or alias (case and blanks around do not matter);
// -1 for a name Firebird does not know. An empty name is NONE.
int charsetIdOfName(const wxString& name);
// The set's own name for an id; empty for an id Firebird does not have.
wxString charsetNameOfId(int id);

// Whether the program can write text in a Firebird character set exactly as
// the server reads it: UTF8, UNICODE_FSS, NONE and the single- and
// double-byte sets whose tables the program carries (core/CharsetTables.h).
// Case and blanks around the name do not matter; Firebird's aliases name
// their set.
bool charsetIsServed(const wxString& firebirdName);
// The box text that refuses a connection in a set that is not served, or
// under a name that is no character set's.
wxString unservedCharsetText(const wxString& firebirdName);

// The converter of the connection character set.
class CharsetConverter
{
public:
    CharsetConverter();
    ~CharsetConverter();
    CharsetConverter(const CharsetConverter&) = delete;
    CharsetConverter& operator=(const CharsetConverter&) = delete;

    // Builds the converter for a Firebird character-set name. Setting the
    // same name again (exact comparison) keeps the current converter.
    void setCharset(const wxString& firebirdName);
    // The name last passed to setCharset, before mapping.
    const wxString& getCharset() const { return name; }
    // The converter for the character set: strict UTF-8 for NONE and no set
    // yet; Firebird's own table for single- and double-byte sets; one
    // that converts nothing for a set the program cannot serve (see
    // isExact). Never null. A UTF-8 set gets a converter of our own, as
    // strict as the toolkit's general one but without its locking.
    const wxMBConv* getConverter() const;
    // False for a set the program cannot serve exactly (charsetIsServed).
    bool isExact() const { return exact; }

private:
    wxString name;
    std::unique_ptr<wxMBConv> converter;
    bool exact = true;
};

// A character that cannot be written, and the set that cannot hold it.
struct TextRefusal
{
    wxUniChar character;
    wxString charset;
};

// "Cannot write field NAME: the character ... cannot be represented in the
// character set SET."
wxString textRefusalMessage(const wxString& field, const TextRefusal& refusal);

// How the text of one column crosses to the server and back. The statement
// carries it in the set the server describes the parameter or result column
// with (the connection's; on a NONE connection the column's own, so the
// bytes are the column's and nothing converts them). When that set is not
// the column's, the server converts the text into the column's set by its
// own tables, so a character must also be one that set holds as itself.
class ColumnTextCodec
{
public:
    // UTF-8 both ways, no column check.
    ColumnTextCodec();
    // wireSet: the described set id (IBPP ColumnCharset / ParameterCharset);
    // columnSet: the column's own set id, -1 when not known.
    ColumnTextCodec(int wireSet, int columnSet, const CharsetConverter& connection);

    // The bytes to send; false (out empty) when a character would not reach
    // the column as itself. refusal, when given, then names the first such
    // character and the set that cannot hold it.
    bool encode(const wxString& text, std::string& out, TextRefusal* refusal = nullptr) const;
    // The text of bytes read from the column; "" when they do not decode.
    wxString decode(const std::string& bytes) const;
    // Every ASCII character reaches the column as its own byte.
    bool passesAscii() const { return asciiExact; }
    // The wire converter (never null).
    const wxMBConv* wireConverter() const { return wire; }
    // The server converts between the wire's set and the column's: text
    // blobs it hands out are then copies that end with their transaction.
    bool convertsOnServer() const { return column != nullptr; }

private:
    const wxMBConv* wire;
    // Unset for the default codec, which names UTF-8 only when it refuses a
    // text: such codecs are made per value.
    wxString wireName;
    bool defaultWire = false;
    const wxMBConv* column = nullptr;   // null: no further check
    wxString columnName;
    int columnId = -1;
    bool asciiExact = true;
    // The column's converter is strict UTF-8.
    bool columnUtf8 = false;
};

// Wide to 8-bit. A null converter means UTF-8. Text the converter cannot
// hold becomes "" (for display and SQL texts).
std::string wxToStd(const wxString& text, const wxMBConv* conv = nullptr);
std::string wxToStd(const wxString& text, const CharsetConverter& conv);

// Wide to 8-bit for values written to the database: false (and out left
// empty) when the converter cannot hold the text, so a value is never
// silently written as "".
bool wxToStdChecked(const wxString& text, std::string& out, const wxMBConv* conv = nullptr);
bool wxToStdChecked(const wxString& text, std::string& out, const CharsetConverter& conv);

// 8-bit to wide. A null converter means UTF-8. Text that cannot be decoded
// becomes "".
wxString stdToWx(const std::string& text, const wxMBConv* conv = nullptr);
wxString stdToWx(const std::string& text, const CharsetConverter& conv);
