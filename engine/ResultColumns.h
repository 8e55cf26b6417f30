#pragma once
// The typed columns of compare result rows: where a column's value lives in
// a row, its display text, parsing an input text, reading a fetched value
// and binding the value to a statement.

#include "core/Charset.h"
#include "ibpp/ibpp.h"

#include <wx/string.h>

#include <cstdint>
#include <string>

class CharsetConverter;
class DataGridRowBuffer;
class NodeData;

class ResultsetColumnDef
{
public:
    explicit ResultsetColumnDef(const wxString& name) : name(name) {}
    virtual ~ResultsetColumnDef() = default;
    ResultsetColumnDef(const ResultsetColumnDef&) = delete;
    ResultsetColumnDef& operator=(const ResultsetColumnDef&) = delete;

    // Empty when the row holds no value for the column.
    virtual wxString getText(DataGridRowBuffer& row) = 0;
    // Stores the value of an input text; throws TovError when the text is
    // no value of the column's type. node gives formats and separator.
    virtual void parseText(DataGridRowBuffer& row, const wxString& text, const NodeData* node) = 0;
    // Bytes of fixed-size storage per row.
    virtual unsigned getDataSize() const = 0;
    virtual bool isNumeric() const { return false; }
    // Stores the (not NULL) value of a fetched column, counted from 1.
    virtual void readFromStatement(DataGridRowBuffer& row, int column, IBPP::Statement& statement,
                                   const CharsetConverter& converter) = 0;
    // Binds the stored value to a parameter counted from 1; NULL when the
    // row holds none.
    virtual void bindToStatement(DataGridRowBuffer& row, int parameter, IBPP::Statement& statement) = 0;

    const wxString& getName() const { return name; }

private:
    wxString name;
};

// A column the program cannot show (arrays).
class DummyColumnDef : public ResultsetColumnDef
{
public:
    using ResultsetColumnDef::ResultsetColumnDef;
    wxString getText(DataGridRowBuffer& row) override;
    void parseText(DataGridRowBuffer& row, const wxString& text, const NodeData* node) override;
    unsigned getDataSize() const override { return 0; }
    void readFromStatement(DataGridRowBuffer& row, int column, IBPP::Statement& statement,
                           const CharsetConverter& converter) override;
    void bindToStatement(DataGridRowBuffer& row, int parameter, IBPP::Statement& statement) override;
};

class IntegerColumnDef : public ResultsetColumnDef
{
public:
    IntegerColumnDef(const wxString& name, unsigned dataOffset)
        : ResultsetColumnDef(name), dataOffset(dataOffset)
    {
    }
    wxString getText(DataGridRowBuffer& row) override;
    void parseText(DataGridRowBuffer& row, const wxString& text, const NodeData* node) override;
    unsigned getDataSize() const override { return 4; }
    bool isNumeric() const override { return true; }
    void readFromStatement(DataGridRowBuffer& row, int column, IBPP::Statement& statement,
                           const CharsetConverter& converter) override;
    void bindToStatement(DataGridRowBuffer& row, int parameter, IBPP::Statement& statement) override;
    unsigned getDataOffset() const { return dataOffset; }

private:
    unsigned dataOffset;
};

class Int64ColumnDef : public ResultsetColumnDef
{
public:
    Int64ColumnDef(const wxString& name, unsigned dataOffset)
        : ResultsetColumnDef(name), dataOffset(dataOffset)
    {
    }
    wxString getText(DataGridRowBuffer& row) override;
    void parseText(DataGridRowBuffer& row, const wxString& text, const NodeData* node) override;
    unsigned getDataSize() const override { return 8; }
    bool isNumeric() const override { return true; }
    void readFromStatement(DataGridRowBuffer& row, int column, IBPP::Statement& statement,
                           const CharsetConverter& converter) override;
    void bindToStatement(DataGridRowBuffer& row, int parameter, IBPP::Statement& statement) override;
    unsigned getDataOffset() const { return dataOffset; }

private:
    unsigned dataOffset;
};

// The day number of IBPP::Date.
class DateColumnDef : public ResultsetColumnDef
{
public:
    DateColumnDef(const wxString& name, unsigned dataOffset)
        : ResultsetColumnDef(name), dataOffset(dataOffset)
    {
    }
    wxString getText(DataGridRowBuffer& row) override;
    void parseText(DataGridRowBuffer& row, const wxString& text, const NodeData* node) override;
    unsigned getDataSize() const override { return 4; }
    void readFromStatement(DataGridRowBuffer& row, int column, IBPP::Statement& statement,
                           const CharsetConverter& converter) override;
    void bindToStatement(DataGridRowBuffer& row, int parameter, IBPP::Statement& statement) override;
    unsigned getDataOffset() const { return dataOffset; }

private:
    unsigned dataOffset;
};

// Ten-thousandths of a second since midnight.
class TimeColumnDef : public ResultsetColumnDef
{
public:
    TimeColumnDef(const wxString& name, unsigned dataOffset)
        : ResultsetColumnDef(name), dataOffset(dataOffset)
    {
    }
    wxString getText(DataGridRowBuffer& row) override;
    void parseText(DataGridRowBuffer& row, const wxString& text, const NodeData* node) override;
    unsigned getDataSize() const override { return 4; }
    void readFromStatement(DataGridRowBuffer& row, int column, IBPP::Statement& statement,
                           const CharsetConverter& converter) override;
    void bindToStatement(DataGridRowBuffer& row, int parameter, IBPP::Statement& statement) override;
    unsigned getDataOffset() const { return dataOffset; }

private:
    unsigned dataOffset;
};

// The day number, then the time at dataOffset + 4.
class TimestampColumnDef : public ResultsetColumnDef
{
public:
    TimestampColumnDef(const wxString& name, unsigned dataOffset)
        : ResultsetColumnDef(name), dataOffset(dataOffset)
    {
    }
    wxString getText(DataGridRowBuffer& row) override;
    void parseText(DataGridRowBuffer& row, const wxString& text, const NodeData* node) override;
    unsigned getDataSize() const override { return 8; }
    void readFromStatement(DataGridRowBuffer& row, int column, IBPP::Statement& statement,
                           const CharsetConverter& converter) override;
    void bindToStatement(DataGridRowBuffer& row, int parameter, IBPP::Statement& statement) override;
    unsigned getDataOffset() const { return dataOffset; }

private:
    unsigned dataOffset;
};

class FloatColumnDef : public ResultsetColumnDef
{
public:
    FloatColumnDef(const wxString& name, unsigned dataOffset)
        : ResultsetColumnDef(name), dataOffset(dataOffset)
    {
    }
    wxString getText(DataGridRowBuffer& row) override;
    void parseText(DataGridRowBuffer& row, const wxString& text, const NodeData* node) override;
    unsigned getDataSize() const override { return 4; }
    bool isNumeric() const override { return true; }
    void readFromStatement(DataGridRowBuffer& row, int column, IBPP::Statement& statement,
                           const CharsetConverter& converter) override;
    void bindToStatement(DataGridRowBuffer& row, int parameter, IBPP::Statement& statement) override;
    unsigned getDataOffset() const { return dataOffset; }

private:
    unsigned dataOffset;
};

// NUMERIC and DECIMAL with decimal places, held exactly as the scaled
// integer (12.50 at scale 2 is 1250) and shown with exactly scale places.
class ScaledColumnDef : public ResultsetColumnDef
{
public:
    ScaledColumnDef(const wxString& name, unsigned dataOffset, int scale)
        : ResultsetColumnDef(name), dataOffset(dataOffset), scale(scale)
    {
    }
    wxString getText(DataGridRowBuffer& row) override;
    void parseText(DataGridRowBuffer& row, const wxString& text, const NodeData* node) override;
    unsigned getDataSize() const override { return 8; }
    bool isNumeric() const override { return true; }
    void readFromStatement(DataGridRowBuffer& row, int column, IBPP::Statement& statement,
                           const CharsetConverter& converter) override;
    void bindToStatement(DataGridRowBuffer& row, int parameter, IBPP::Statement& statement) override;
    unsigned getDataOffset() const { return dataOffset; }
    int getScale() const { return scale; }

private:
    unsigned dataOffset;
    int scale;
};

// DOUBLE PRECISION (and a scaled number the server keeps as a double),
// shown with scale decimals.
class DoubleColumnDef : public ResultsetColumnDef
{
public:
    DoubleColumnDef(const wxString& name, unsigned dataOffset, int scale)
        : ResultsetColumnDef(name), dataOffset(dataOffset), scale(scale)
    {
    }
    wxString getText(DataGridRowBuffer& row) override;
    void parseText(DataGridRowBuffer& row, const wxString& text, const NodeData* node) override;
    unsigned getDataSize() const override { return 8; }
    bool isNumeric() const override { return true; }
    void readFromStatement(DataGridRowBuffer& row, int column, IBPP::Statement& statement,
                           const CharsetConverter& converter) override;
    void bindToStatement(DataGridRowBuffer& row, int parameter, IBPP::Statement& statement) override;
    unsigned getDataOffset() const { return dataOffset; }
    int getScale() const { return scale; }

private:
    unsigned dataOffset;
    int scale;
};

// Firebird 3 BOOLEAN, shown as "true" or "false".
class BooleanColumnDef : public ResultsetColumnDef
{
public:
    BooleanColumnDef(const wxString& name, unsigned dataOffset)
        : ResultsetColumnDef(name), dataOffset(dataOffset)
    {
    }
    wxString getText(DataGridRowBuffer& row) override;
    void parseText(DataGridRowBuffer& row, const wxString& text, const NodeData* node) override;
    unsigned getDataSize() const override { return 4; }
    void readFromStatement(DataGridRowBuffer& row, int column, IBPP::Statement& statement,
                           const CharsetConverter& converter) override;
    void bindToStatement(DataGridRowBuffer& row, int parameter, IBPP::Statement& statement) override;
    unsigned getDataOffset() const { return dataOffset; }

private:
    unsigned dataOffset;
};

// A blob handle per row, its content read only when first shown; the text
// is then kept in a string slot. Input rows hold their text there directly.
class BlobColumnDef : public ResultsetColumnDef
{
public:
    BlobColumnDef(const wxString& name, unsigned stringIndex, unsigned blobIndex, bool isText)
        : ResultsetColumnDef(name), stringIndex(stringIndex), blobIndex(blobIndex), isText(isText)
    {
    }
    wxString getText(DataGridRowBuffer& row) override;
    void parseText(DataGridRowBuffer& row, const wxString& text, const NodeData* node) override;
    unsigned getDataSize() const override { return 0; }
    void readFromStatement(DataGridRowBuffer& row, int column, IBPP::Statement& statement,
                           const CharsetConverter& converter) override;
    void bindToStatement(DataGridRowBuffer& row, int parameter, IBPP::Statement& statement) override;
    unsigned getStringIndex() const { return stringIndex; }
    unsigned getBlobIndex() const { return blobIndex; }
    bool isTextBlob() const { return isText; }
    // How the column's text is read and written (the connection's converter
    // until set).
    void setCodec(const ColumnTextCodec& textCodec) { codec = textCodec; hasCodec = true; }

private:
    unsigned stringIndex;
    unsigned blobIndex;
    bool isText;
    ColumnTextCodec codec;
    bool hasCodec = false;
    // The converter of the connection the blobs were fetched on.
    const CharsetConverter* converter = nullptr;
};

// CHAR and VARCHAR; OCTETS columns are shown as hexadecimal bytes and bind
// the bytes they were read as.
class StringColumnDef : public ResultsetColumnDef
{
public:
    // maxChars: the declared length in characters, 0 when not known; a
    // fetched value is cut to it where the server padded it further.
    StringColumnDef(const wxString& name, unsigned stringIndex, unsigned maxChars = 0)
        : ResultsetColumnDef(name), stringIndex(stringIndex), maxChars(maxChars)
    {
    }
    wxString getText(DataGridRowBuffer& row) override;
    void parseText(DataGridRowBuffer& row, const wxString& text, const NodeData* node) override;
    unsigned getDataSize() const override { return 0; }
    void readFromStatement(DataGridRowBuffer& row, int column, IBPP::Statement& statement,
                           const CharsetConverter& converter) override;
    void bindToStatement(DataGridRowBuffer& row, int parameter, IBPP::Statement& statement) override;
    unsigned getStringIndex() const { return stringIndex; }
    unsigned getMaxChars() const { return maxChars; }
    // How the column's text is read and written (the connection's converter
    // until set).
    void setCodec(const ColumnTextCodec& textCodec) { codec = textCodec; hasCodec = true; }

private:
    unsigned stringIndex;
    unsigned maxChars;
    ColumnTextCodec codec;
    bool hasCodec = false;
};

// The text of a CHAR(maxChars) value read on a connection whose character
// set takes several bytes per character: the server pads it with blanks to
// maxChars times that many bytes. Only those blanks go; maxChars 0 keeps
// the text.
wxString cutCharPadding(const wxString& text, unsigned maxChars);

// Decimal text of a 64-bit value (the smallest value included).
wxString int64Text(int64_t value);
// Hex dump of binary blob bytes: groups of 8 bytes as upper-case digits,
// each followed by a blank, 4 groups to a line.
wxString blobDumpText(const std::string& bytes);
