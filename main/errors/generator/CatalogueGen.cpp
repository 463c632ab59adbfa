// Build step of the error catalogue: reads catalogue.tsv and codes-without-row.tsv and writes
//   <out-dir>/errors/FqFehlercode.h  the enumeration FqFehlercode (every member with its number)
//   <out-dir>/CatalogueData.cpp      the catalogue rows and the member names as constant tables.
// Any malformed line stops the build with "file:line: message".
//
// usage: fq_catalogue_gen <catalogue.tsv> <codes-without-row.tsv> <out-dir>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Row {
    long number = 0;
    std::vector<std::string> names;
    long tabNr = 0;
    std::string feld;
    long helpContext = 0;
    bool immerAktiv = false;
    long gruppe = 0;
    std::string description;
    std::string kurz;
    std::string toolTip;
};

struct Member {
    std::string name;
    long number = 0;
};

[[noreturn]] void fail(const std::string& file, int line, const std::string& message)
{
    std::cerr << file << ':' << line << ": " << message << '\n';
    std::exit(1);
}

std::vector<std::string> splitTabs(const std::string& line)
{
    std::vector<std::string> fields;
    std::string::size_type start = 0;
    while (true) {
        const auto tab = line.find('\t', start);
        if (tab == std::string::npos) {
            fields.push_back(line.substr(start));
            return fields;
        }
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
}

long toNumber(const std::string& text, const std::string& file, int line, const char* column)
{
    if (text.empty() || text.find_first_not_of("-0123456789") != std::string::npos)
        fail(file, line, std::string("column ") + column + ": not a whole number: '" + text + "'");
    try {
        return std::stol(text);
    } catch (const std::exception&) {
        fail(file, line, std::string("column ") + column + ": number out of range: '" + text + "'");
    }
}

bool isIdentifier(const std::string& name)
{
    if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_'))
        return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// Reads the data lines of a tab-separated file: '#' lines and empty lines are skipped, the first
// remaining line is the header, which must begin with the expected column name.
template <typename Handler>
void readLines(const std::string& file, const std::string& firstColumn, Handler handle)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        fail(file, 0, "cannot be read");
    std::string line;
    int lineNo = 0;
    bool headerSeen = false;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            fail(file, lineNo, "line ends with CR; the file must use LF line ends");
        if (line.empty() || line[0] == '#')
            continue;
        if (!headerSeen) {
            if (line.rfind(firstColumn + "\t", 0) != 0)
                fail(file, lineNo, "header line expected, beginning with '" + firstColumn + "'");
            headerSeen = true;
            continue;
        }
        handle(splitTabs(line), lineNo);
    }
    if (!headerSeen)
        fail(file, lineNo, "no header line");
}

// A C++ string literal of UTF-8 text: quotes and backslashes escaped, '?' escaped so that no
// trigraph-like sequence appears, bytes outside printable ASCII written as octal escapes.
std::string literal(const std::string& text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\' || c == '?') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
    return out;
}

void writeIfChanged(const std::filesystem::path& path, const std::string& content)
{
    {
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::ostringstream old;
            old << in.rdbuf();
            if (old.str() == content)
                return;
        }
    }
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out)
        fail(path.string(), 0, "cannot be written");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: fq_catalogue_gen <catalogue.tsv> <codes-without-row.tsv> <out-dir>\n";
        return 2;
    }
    const std::string catalogueFile = argv[1];
    const std::string withoutRowFile = argv[2];
    const std::filesystem::path outDir = argv[3];

    constexpr std::size_t kMaxRows = 211; // slots of the catalogue table
    std::vector<Row> rows;
    std::set<long> numbers;
    std::set<std::string> names;

    readLines(catalogueFile, "Nummer", [&](const std::vector<std::string>& f, int line) {
        // Editors may drop the tabs of empty trailing columns; everything up to Description is needed.
        if (f.size() < 8 || f.size() > 10)
            fail(catalogueFile, line, "expected 10 tab-separated columns, found " + std::to_string(f.size()));
        Row row;
        row.number = toNumber(f[0], catalogueFile, line, "Nummer");
        if (row.number < INT32_MIN || row.number > INT32_MAX)
            fail(catalogueFile, line, "Nummer outside 32 bits");
        std::stringstream namesText(f[1]);
        for (std::string name; std::getline(namesText, name, ',');) {
            if (!isIdentifier(name) || name.rfind("fqErr", 0) != 0)
                fail(catalogueFile, line,
                     "member name must be an identifier beginning with fqErr: '" + name + "'");
            row.names.push_back(name);
        }
        if (row.names.empty())
            fail(catalogueFile, line, "no member name");
        row.tabNr = toNumber(f[2], catalogueFile, line, "TabNr");
        if (row.tabNr < 0 || row.tabNr > 15)
            fail(catalogueFile, line, "TabNr outside 0 to 15");
        row.feld = f[3];
        row.helpContext = toNumber(f[4], catalogueFile, line, "HelpContext");
        if (f[5] != "ja" && f[5] != "nein")
            fail(catalogueFile, line, "ImmerAktiv must be 'ja' or 'nein'");
        row.immerAktiv = f[5] == "ja";
        row.gruppe = toNumber(f[6], catalogueFile, line, "Gruppe");
        if (row.gruppe < 0 || row.gruppe > 8)
            fail(catalogueFile, line, "Gruppe outside 0 to 8");
        row.description = f[7];
        row.kurz = f.size() > 8 ? f[8] : std::string();
        row.toolTip = f.size() > 9 ? f[9] : std::string();
        if (!numbers.insert(row.number).second)
            fail(catalogueFile, line, "number " + std::to_string(row.number) + " appears twice");
        for (const auto& name : row.names)
            if (!names.insert(name).second)
                fail(catalogueFile, line, "member name " + name + " appears twice");
        rows.push_back(std::move(row));
    });

    std::vector<Member> withoutRow;
    readLines(withoutRowFile, "Nummer", [&](const std::vector<std::string>& f, int line) {
        if (f.size() != 2)
            fail(withoutRowFile, line, "expected 2 tab-separated columns");
        Member m{f[1], toNumber(f[0], withoutRowFile, line, "Nummer")};
        if (!isIdentifier(m.name) || m.name.rfind("fqErr", 0) != 0)
            fail(withoutRowFile, line, "member name must be an identifier beginning with fqErr");
        if (numbers.count(m.number))
            fail(withoutRowFile, line, "number " + std::to_string(m.number) + " has a catalogue row");
        if (!names.insert(m.name).second)
            fail(withoutRowFile, line, "member name " + m.name + " appears twice");
        withoutRow.push_back(m);
    });

    // Slot 0 is the row 9999, the answer for every number without a row.
    const auto unknown =
        std::find_if(rows.begin(), rows.end(), [](const Row& r) { return r.number == 9999; });
    if (unknown == rows.end())
        fail(catalogueFile, 0, "the row 9999 is missing");
    std::rotate(rows.begin(), unknown, unknown + 1);
    if (rows.size() > kMaxRows)
        fail(catalogueFile, 0, "more than " + std::to_string(kMaxRows) + " rows");

    // Members in ascending order of their numbers (a row's names in the order given).
    std::vector<Member> members;
    for (const auto& row : rows)
        for (const auto& name : row.names)
            members.push_back({name, row.number});
    members.insert(members.end(), withoutRow.begin(), withoutRow.end());
    std::stable_sort(members.begin(), members.end(),
                     [](const Member& a, const Member& b) { return a.number < b.number; });

    std::ostringstream header;
    header << "#pragma once\n"
              "// Generated from catalogue.tsv and codes-without-row.tsv by fq_catalogue_gen. Do not edit.\n"
              "// The catalogue numbers by name; a number without a catalogue row looks up as 9999.\n\n"
              "#include <cstdint>\n\n"
              "enum FqFehlercode : int32_t {\n";
    for (const auto& m : members)
        header << "    " << m.name << " = " << m.number << ",\n";
    header << "};\n\n"
              "// Number of members of FqFehlercode (two names may share a number).\n"
              "inline constexpr int kFqFehlercodeMemberCount = "
           << members.size() << ";\n";

    std::ostringstream data;
    data << "// Generated from catalogue.tsv and codes-without-row.tsv by fq_catalogue_gen. Do not edit.\n"
            "#include \"CatalogueData.h\"\n\n"
            "namespace errcat {\n\n"
            "const RowData kRows[] = {\n";
    for (const auto& r : rows) {
        data << "    {" << r.number << ", " << r.tabNr << ", " << literal(r.feld) << ", " << r.helpContext
             << ", " << (r.immerAktiv ? "true" : "false") << ", " << r.gruppe << ",\n     "
             << literal(r.description) << ",\n     " << literal(r.kurz) << ",\n     " << literal(r.toolTip)
             << "},\n";
    }
    data << "};\n"
            "const int kRowCount = "
         << rows.size()
         << ";\n\n"
            "const CodeName kCodeNames[] = {\n";
    for (const auto& m : members)
        data << "    {" << literal(m.name) << ", " << m.number << "},\n";
    data << "};\n"
            "const int kCodeNameCount = "
         << members.size() << ";\n\n} // namespace errcat\n";

    writeIfChanged(outDir / "errors" / "FqFehlercode.h", header.str());
    writeIfChanged(outDir / "CatalogueData.cpp", data.str());
    return 0;
}
