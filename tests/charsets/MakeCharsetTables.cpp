// Writes core/CharsetTables.cpp: for every single- and double-byte character
// set of Firebird, what the server reads each byte sequence as. Each
// sequence is written through a connection of the set into a column of the
// set and read back through a UTF8 connection, so the tables are the
// server's own, not a converter's guess. Run by
// scripts/make_charset_tables.sh; not part of the test suite (the survey
// test, tests/core/CharsetSurvey_test.cpp, checks the tables against the
// server on every run).
#include "support/TempDatabase.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr uint16_t none = 0xFFFF;

// The code points of a UTF-8 text; empty when it is no UTF-8.
std::vector<uint32_t> codePoints(const std::string& text)
{
    std::vector<uint32_t> out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = text[i];
        int extra = c < 0x80 ? 0 : c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
        if (extra < 0 || i + extra >= text.size() + (extra ? 0 : 1))
            return {};
        uint32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k <= extra; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

struct Survey
{
    std::string name;
    uint16_t singles[256];
    // Byte sequence (big-endian packed, 2 or 3 bytes) -> code point.
    std::map<uint32_t, uint16_t> multi;
};

// What the server reads each candidate as: writes them through a connection
// of the set, reads them back through UTF8. Candidates the server refuses
// (on writing or reading), reads as several characters or as U+FFFD are left
// out; so are, by the callers, those it reads as U+0000 (undefined bytes).
std::map<uint32_t, uint32_t> readAs(TempDatabase& t, const std::string& set,
                                    const std::vector<std::string>& candidates)
{
    t.exec("recreate table S (I integer, V varchar(3) character set " + set + ")");
    IBPP::Database w = t.connect(set);
    IBPP::Transaction tr = IBPP::TransactionFactory(w);
    tr->Start();
    IBPP::Statement ins = IBPP::StatementFactory(w, tr);
    ins->Prepare("insert into S values (?, ?)");
    for (size_t i = 0; i < candidates.size(); ++i) {
        try {
            ins->Set(1, int32_t(i));
            ins->Set(2, candidates[i]);
            ins->Execute();
        } catch (const IBPP::Exception&) {
            // refused by the server: no character of the set
        }
    }
    tr->Commit();
    w->Disconnect();

    std::map<uint32_t, uint32_t> out;
    IBPP::Database db = t.db();
    IBPP::Transaction rt = IBPP::TransactionFactory(db, IBPP::amRead);
    rt->Start();
    IBPP::Statement ids = IBPP::StatementFactory(db, rt);
    ids->Execute("select I from S order by I");
    std::vector<int32_t> stored;
    while (ids->Fetch()) {
        int32_t id = 0;
        ids->Get(1, id);
        stored.push_back(id);
    }
    IBPP::Statement one = IBPP::StatementFactory(db, rt);
    one->Prepare("select V from S where I = ?");
    for (int32_t id : stored) {
        std::string text;
        try {
            one->Set(1, id);
            one->Execute();
            if (!one->Fetch() || one->Get(1, text))
                continue;
            one->Close();
        } catch (const IBPP::Exception&) {
            continue; // the server cannot read it back
        }
        const std::vector<uint32_t> cps = codePoints(text);
        if (cps.size() == 1 && cps[0] != 0xFFFD)
            out[uint32_t(id)] = cps[0];
    }
    rt->Commit();
    return out;
}

Survey survey(TempDatabase& t, const std::string& set, int bytesPerCharacter)
{
    Survey s;
    s.name = set;
    std::vector<std::string> candidates;
    for (int b = 0; b < 256; ++b)
        candidates.push_back(std::string(1, char(b)));
    std::map<uint32_t, uint32_t> read = readAs(t, set, candidates);
    for (int b = 0; b < 256; ++b) {
        auto it = read.find(uint32_t(b));
        if (it != read.end() && it->second >= 0xFFFF)
            throw std::runtime_error(set + ": a code point beyond the BMP");
        // Firebird reads the bytes a set leaves undefined as U+0000.
        const bool undefined = it == read.end() || (b != 0 && it->second == 0);
        s.singles[b] = undefined ? none : uint16_t(it->second);
    }
    if (bytesPerCharacter < 2)
        return s;

    // Two bytes: a lead byte that is no character of its own, any trail;
    // three bytes: EUC's 0x8F shift with two bytes of 0xA1..0xFE.
    candidates.clear();
    std::vector<uint32_t> packed;
    for (int lead = 0x80; lead < 0x100; ++lead) {
        if (s.singles[lead] != none)
            continue;
        for (int trail = 0; trail < 0x100; ++trail) {
            candidates.push_back(std::string{char(lead), char(trail)});
            packed.push_back(uint32_t(lead << 8 | trail));
        }
    }
    if (s.singles[0x8F] == none)
        for (int a = 0xA1; a < 0xFF; ++a)
            for (int b = 0xA1; b < 0xFF; ++b) {
                candidates.push_back(std::string{char(0x8F), char(a), char(b)});
                packed.push_back(uint32_t(0x8F0000 | a << 8 | b));
            }
    read = readAs(t, set, candidates);
    for (const auto& [id, cp] : read) {
        if (cp >= 0xFFFF)
            throw std::runtime_error(set + ": a code point beyond the BMP");
        if (cp == 0)
            continue; // undefined, as above
        const uint32_t seq = packed[id];
        // A three-byte sequence whose first two bytes already are a
        // character would be read as that one.
        if (seq > 0xFFFF && s.multi.count(seq >> 8)) {
            std::cerr << set << ": " << std::hex << seq << " shadowed\n";
            continue;
        }
        s.multi[seq] = uint16_t(cp);
    }
    return s;
}

std::string identifier(const std::string& set)
{
    std::string out;
    for (char c : set)
        out += (c == '-' ? '_' : c);
    return out;
}

void writeNumbers(std::ostream& out, const std::vector<uint32_t>& numbers)
{
    for (size_t i = 0; i < numbers.size(); ++i) {
        out << numbers[i] << ',';
        out << ((i % 16 == 15 || i + 1 == numbers.size()) ? "\n" : "");
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: make_charset_tables <output .cpp>\n";
        return 2;
    }
    try {
        TempDatabase t;
        std::vector<std::pair<std::string, int>> sets;
        {
            IBPP::Transaction tr = IBPP::TransactionFactory(t.db(), IBPP::amRead);
            tr->Start();
            IBPP::Statement st = IBPP::StatementFactory(t.db(), tr);
            st->Execute("select trim(rdb$character_set_name), rdb$bytes_per_character "
                        "from rdb$character_sets order by 1");
            while (st->Fetch()) {
                std::string name;
                int16_t bytes = 0;
                st->Get(1, name);
                st->Get(2, bytes);
                sets.emplace_back(name, bytes);
            }
            tr->Commit();
        }

        std::vector<Survey> surveys;
        for (const auto& [name, bytes] : sets) {
            // NONE and OCTETS carry bytes as they are, the Unicode sets are
            // served by UTF-8 itself; wider sets have no table here.
            if (name == "NONE" || name == "OCTETS" || name == "UTF8" || name == "UNICODE_FSS" ||
                bytes > 2) {
                std::cerr << "skipped " << name << " (" << bytes << " bytes)\n";
                continue;
            }
            surveys.push_back(survey(t, name, bytes));
            std::cerr << name << ": " << surveys.back().multi.size() << " multi-byte\n";
        }

        std::ofstream out(argv[1]);
        out << "// Generated by scripts/make_charset_tables.sh from a real Firebird database:\n"
               "// what the server reads each byte sequence of a character set as. Do not edit.\n"
               "#include \"core/CharsetTables.h\"\n\n"
               "namespace {\n\n";
        for (const Survey& s : surveys) {
            const std::string id = identifier(s.name);
            out << "const uint16_t " << id << "_singles[256] = {\n";
            writeNumbers(out, std::vector<uint32_t>(s.singles, s.singles + 256));
            out << "};\n";
            if (s.multi.empty())
                continue;
            // Rows: one per prefix, from its first to its last trail byte.
            std::vector<uint32_t> codes;
            std::vector<std::vector<uint32_t>> rows;
            for (auto it = s.multi.begin(); it != s.multi.end();) {
                const uint32_t prefix = it->first >> 8;
                const uint32_t first = it->first & 0xFF;
                uint32_t last = first;
                std::vector<uint32_t> row;
                auto end = it;
                while (end != s.multi.end() && (end->first >> 8) == prefix) {
                    last = end->first & 0xFF;
                    ++end;
                }
                for (uint32_t trail = first; trail <= last; ++trail) {
                    auto found = s.multi.find(prefix << 8 | trail);
                    codes.push_back(found == s.multi.end() ? none : found->second);
                }
                rows.push_back({prefix, first, last - first + 1, uint32_t(codes.size() - (last - first + 1))});
                it = end;
            }
            out << "const uint16_t " << id << "_codes[] = {\n";
            writeNumbers(out, codes);
            out << "};\nconst CharsetTableRow " << id << "_rows[] = {\n";
            for (const auto& r : rows)
                out << "{" << r[0] << "," << r[1] << "," << r[2] << "," << r[3] << "},\n";
            out << "};\n";
        }
        out << "\n} // namespace\n\nconst CharsetTable charsetTables[] = {\n";
        for (const Survey& s : surveys) {
            const std::string id = identifier(s.name);
            if (s.multi.empty())
                out << "    {\"" << s.name << "\", " << id << "_singles, nullptr, 0, nullptr},\n";
            else
                out << "    {\"" << s.name << "\", " << id << "_singles, " << id << "_rows, sizeof "
                    << id << "_rows / sizeof " << id << "_rows[0], " << id << "_codes},\n";
        }
        out << "};\n\nconst size_t charsetTableCount = sizeof charsetTables / sizeof charsetTables[0];\n";
        return out ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
}
