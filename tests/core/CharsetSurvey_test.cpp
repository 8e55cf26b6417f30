// Every connection character set against a real database: each character
// the program's converter claims the set can hold is written through a
// connection of that set into a column of that set and read back through a
// UTF8 connection. It must come back as written; what the converter refuses
// never reaches the server. The converter's own inverse proves nothing here:
// its tables and the server's are what may differ.
#include "core/Charset.h"
#include "support/TempDatabase.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

// Bytes per row: within the column's length in every set, NONE's bytes too.
constexpr size_t batchBytes = 2000;

std::vector<std::string> characterSets(const TempDatabase& t)
{
    std::vector<std::string> names;
    IBPP::Transaction tr = IBPP::TransactionFactory(t.db(), IBPP::amRead);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(t.db(), tr);
    st->Execute("select trim(rdb$character_set_name) from rdb$character_sets order by 1");
    while (st->Fetch()) {
        std::string name;
        st->Get(1, name);
        names.push_back(name);
    }
    tr->Commit();
    return names;
}

// The whole Basic Multilingual Plane but the surrogates and NUL, and a few
// characters beyond it.
std::vector<wxUniChar> candidates()
{
    std::vector<wxUniChar> out;
    for (unsigned c = 1; c < 0x10000; ++c)
        if (c < 0xD800 || c > 0xDFFF)
            out.push_back(wxUniChar(c));
    for (unsigned c : { 0x10000u, 0x1F600u, 0x20000u, 0x2A6D6u, 0x10FFFDu })
        out.push_back(wxUniChar(c));
    return out;
}

std::string hex(unsigned code)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", code);
    return buffer;
}

// Where two texts part, for the failure message.
std::string firstDifference(const wxString& written, const wxString& read)
{
    size_t i = 0;
    while (i < written.length() && i < read.length() && written[i] == read[i])
        ++i;
    return "written " + (i < written.length() ? hex(unsigned(written[i].GetValue())) : "(end)") +
           ", read back " + (i < read.length() ? hex(unsigned(read[i].GetValue())) : "(end)") +
           " at character " + std::to_string(i);
}

} // namespace

TEST(CharsetSurvey, EverySetStoresTextAsWrittenOrRefusesIt)
{
    TempDatabase t;
    const std::vector<std::string> sets = characterSets(t);
    ASSERT_GT(sets.size(), 40u) << "the server lists its character sets";

    // The sets the program cannot serve exactly, each with its reason.
    const struct { const char* name; const char* why; } refused[] = {
        {"GB18030", "four-byte sequences: no table of its own, and the toolkit's may differ"},
        {"OCTETS", "the server refuses it as a connection character set"},
    };
    // The sets the wizard offers must all be served.
    const char* const offered[] = {"NONE", "ISO8859_1", "ISO8859_2", "ISO8859_3", "ISO8859_4",
                                   "ISO8859_5", "ISO8859_6", "ISO8859_7", "ISO8859_8", "ISO8859_9",
                                   "ISO8859_13", "UNICODE_FSS", "UTF8", "WIN1250", "WIN1251",
                                   "WIN1252", "WIN1253", "WIN1254", "WIN1255", "WIN1256", "WIN1257"};
    for (const char* name : offered)
        EXPECT_TRUE(charsetIsServed(name)) << name << " is offered by the wizard";

    const std::vector<wxUniChar> all = candidates();
    std::set<std::string> seenRefused;
    for (const std::string& set : sets) {
        SCOPED_TRACE("connection and column character set " + set);
        CharsetConverter conv;
        conv.setCharset(set);
        bool expectRefused = false;
        for (const auto& r : refused)
            expectRefused = expectRefused || set == r.name;
        EXPECT_EQ(charsetIsServed(set), conv.isExact());
        if (!conv.isExact()) {
            EXPECT_TRUE(expectRefused) << "not served, though the program should serve it";
            seenRefused.insert(set);
            std::string bytes;
            EXPECT_FALSE(wxToStdChecked(wxString("a"), bytes, conv)) << "a refused set converts nothing";
            continue;
        }
        EXPECT_FALSE(expectRefused) << "served, though it has no exact converter";

        // What the converter claims the set holds, in rows of batchBytes.
        std::vector<wxString> batches(1);
        size_t claimed = 0;
        size_t rowBytes = 0;
        for (const wxUniChar& c : all) {
            std::string bytes;
            if (!wxToStdChecked(wxString(c), bytes, conv))
                continue;
            ++claimed;
            if (rowBytes + bytes.size() > batchBytes) {
                batches.emplace_back();
                rowBytes = 0;
            }
            batches.back() += c;
            rowBytes += bytes.size();
        }
        EXPECT_GE(claimed, 95u) << "the set holds at least printable ASCII";

        t.exec("recreate table S (I integer, V varchar(" + std::to_string(batchBytes) +
               ") character set " + set + ")");
        {
            IBPP::Database w = t.connect(set);
            IBPP::Transaction tr = IBPP::TransactionFactory(w);
            tr->Start();
            IBPP::Statement st = IBPP::StatementFactory(w, tr);
            st->Prepare("insert into S values (?, ?)");
            for (size_t i = 0; i < batches.size(); ++i) {
                std::string bytes;
                EXPECT_TRUE(wxToStdChecked(batches[i], bytes, conv)) << "row " << i;
                st->Set(1, int32_t(i));
                st->Set(2, bytes);
                try {
                    st->Execute();
                } catch (const IBPP::Exception& e) {
                    ADD_FAILURE() << "the server refused characters the program claims: " << e.what();
                }
            }
            tr->Commit();
        }
        // Through UTF8 the server says what it stored; through the set
        // itself the program must read it back the same way.
        for (const std::string& reader : {std::string("UTF8"), set}) try {
            SCOPED_TRACE("read through " + reader);
            CharsetConverter readConv;
            readConv.setCharset(reader);
            IBPP::Database r = t.connect(reader);
            IBPP::Transaction tr = IBPP::TransactionFactory(r, IBPP::amRead);
            tr->Start();
            IBPP::Statement st = IBPP::StatementFactory(r, tr);
            st->Execute("select I, V from S order by I");
            size_t rows = 0;
            while (st->Fetch()) {
                int32_t i = 0;
                std::string bytes;
                st->Get(1, i);
                st->Get(2, bytes);
                if (size_t(i) >= batches.size()) {
                    ADD_FAILURE() << "row " << i << " was never written";
                    continue;
                }
                const wxString read = stdToWx(bytes, readConv);
                EXPECT_TRUE(read == batches[i]) << "row " << i << ": " << firstDifference(batches[i], read);
                ++rows;
            }
            tr->Commit();
            EXPECT_EQ(rows, batches.size());
        } catch (const IBPP::Exception& e) {
            ADD_FAILURE() << "the server cannot read back what was written through " << set
                          << " (read through " << reader << "): " << e.what();
        }
    }
    for (const auto& r : refused)
        EXPECT_TRUE(seenRefused.count(r.name)) << r.name << " should be refused (" << r.why << ")";
}

// Every set as a column's set, written through a UTF8 and through a NONE
// connection as the program writes it (ColumnTextCodec over the statement's
// description and the column's set) and read back through UTF8: each
// character is stored as written, or the program refuses it. A UTF8
// connection leaves the conversion into the column's set to the server, a
// NONE connection stores the bytes as they come.
TEST(CharsetSurvey, EveryColumnSetStoresTextAsWrittenOrTheProgramRefusesIt)
{
    TempDatabase t;
    const std::vector<std::string> sets = characterSets(t);
    ASSERT_GT(sets.size(), 40u) << "the server lists its character sets";
    const std::vector<wxUniChar> all = candidates();

    for (const std::string& set : sets) {
        // OCTETS holds bytes, not characters: nothing to read back as text.
        if (set == "OCTETS")
            continue;
        const int columnSet = charsetIdOfName(set);
        ASSERT_GE(columnSet, 0) << set << " is a set the program knows";
        t.exec("recreate table S (I integer, V varchar(" + std::to_string(batchBytes) +
               ") character set " + set + ")");
        for (const char* connectionSet : {"UTF8", "NONE"}) {
            SCOPED_TRACE("column set " + set + ", connection set " + connectionSet);
            t.exec("delete from S");
            CharsetConverter connection;
            connection.setCharset(connectionSet);
            IBPP::Database w = t.connect(connectionSet);
            IBPP::Transaction tr = IBPP::TransactionFactory(w);
            tr->Start();
            IBPP::Statement st = IBPP::StatementFactory(w, tr);
            st->Prepare("insert into S values (?, ?)");
            const ColumnTextCodec codec(st->ParameterCharset(2), columnSet, connection);

            std::vector<wxString> batches(1);
            std::vector<std::string> encoded(1);
            size_t claimed = 0;
            for (const wxUniChar& c : all) {
                std::string bytes;
                if (!codec.encode(wxString(c), bytes))
                    continue;
                ++claimed;
                if (encoded.back().size() + bytes.size() > batchBytes) {
                    batches.emplace_back();
                    encoded.emplace_back();
                }
                batches.back() += c;
                encoded.back() += bytes;
            }
            EXPECT_GE(claimed, set == "GB18030" ? 127u : 95u) << "the set holds at least printable ASCII";
            for (size_t i = 0; i < batches.size(); ++i) {
                std::string bytes;
                EXPECT_TRUE(codec.encode(batches[i], bytes)) << "row " << i << " as a whole";
                st->Set(1, int32_t(i));
                st->Set(2, bytes);
                try {
                    st->Execute();
                } catch (const IBPP::Exception& e) {
                    ADD_FAILURE() << "the server refused characters the program writes: " << e.what();
                }
            }
            tr->Commit();

            IBPP::Transaction rt = IBPP::TransactionFactory(t.db(), IBPP::amRead);
            rt->Start();
            IBPP::Statement rs = IBPP::StatementFactory(t.db(), rt);
            rs->Execute("select I, V from S order by I");
            size_t rows = 0;
            size_t changed = 0;
            while (rs->Fetch()) {
                int32_t i = 0;
                std::string bytes;
                rs->Get(1, i);
                rs->Get(2, bytes);
                if (size_t(i) >= batches.size()) {
                    ADD_FAILURE() << "row " << i << " was never written";
                    continue;
                }
                const wxString read = stdToWx(bytes);
                if (read != batches[i]) {
                    ++changed;
                    ADD_FAILURE() << "row " << i << ": " << firstDifference(batches[i], read);
                }
                ++rows;
            }
            rt->Commit();
            EXPECT_EQ(rows, batches.size());
            EXPECT_EQ(changed, 0u) << "rows stored otherwise than written";
        }
    }
}

// The names the program knows are the server's: every set and alias it
// lists, with the same id, and none besides.
TEST(CharsetSurvey, TheProgramKnowsFirebirdsNamesAndAliases)
{
    TempDatabase t;
    std::set<std::pair<int, std::string>> server, own;
    IBPP::Transaction tr = IBPP::TransactionFactory(t.db(), IBPP::amRead);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(t.db(), tr);
    st->Execute("select rdb$type, trim(rdb$type_name) from rdb$types "
                "where rdb$field_name = 'RDB$CHARACTER_SET_NAME'");
    while (st->Fetch()) {
        int16_t id = 0;
        std::string name;
        st->Get(1, id);
        st->Get(2, name);
        server.insert({id, name});
    }
    st->Execute("select rdb$character_set_id, trim(rdb$character_set_name) from rdb$character_sets");
    while (st->Fetch()) {
        int16_t id = 0;
        std::string name;
        st->Get(1, id);
        st->Get(2, name);
        own.insert({id, name});
        server.insert({id, name});
    }
    tr->Commit();
    ASSERT_GT(own.size(), 40u);
    for (const auto& entry : server) {
        EXPECT_EQ(charsetIdOfName(entry.second), entry.first) << entry.second;
        EXPECT_EQ(charsetIdOfName(" " + wxString(entry.second).Lower() + " "), entry.first)
            << entry.second << " in lower case with blanks";
    }
    for (const auto& entry : own)
        EXPECT_EQ(charsetNameOfId(entry.first), wxString(entry.second)) << entry.first;
    for (size_t i = 0; i < firebirdCharsetNameCount; ++i)
        EXPECT_TRUE(server.count({firebirdCharsetNames[i].id, firebirdCharsetNames[i].name}))
            << firebirdCharsetNames[i].name << " is no name the server has";
}
