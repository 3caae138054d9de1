// The library's exports: what the built libzrlib.so really exports (read
// with nm), its version script, and binding by ordinal.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "zrlib/exports_table.hpp"
#include "zrlib/zrlib.h"

namespace {

struct DynamicSymbol {
    char type;
    std::string name;
};

// The dynamic symbols of the built library as `nm -D <filter>` lists them: the
// type letter and the name without its version (a defined symbol's line starts
// with its address, an undefined one's with the type).
std::vector<DynamicSymbol> dynamic_symbols(const char* filter) {
    std::vector<DynamicSymbol> symbols;
    const std::string command = std::string("nm -D ") + filter + " '" + ZRLIB_FILE + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return symbols;
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::istringstream in(line);
        std::vector<std::string> fields;
        for (std::string field; in >> field;) fields.push_back(field);
        if (fields.size() < 2) continue;
        const std::string& type = fields[fields.size() - 2];
        std::string name = fields.back();
        if (type.size() != 1) continue;
        if (auto at = name.find('@'); at != std::string::npos) name.resize(at);
        symbols.push_back({type[0], name});
    }
    pclose(pipe);
    return symbols;
}

// The defined dynamic symbols of the built library.
std::vector<DynamicSymbol> defined_dynamic_symbols() {
    return dynamic_symbols("--defined-only");
}

bool is_function(char type) {
    return type == 'T' || type == 'W' || type == 'i';
}

std::set<std::string> table_names() {
    std::set<std::string> names;
    for (const auto& e : zrlib::kExportTable) names.insert(e.name);
    return names;
}

std::set<std::string> defined_functions() {
    std::set<std::string> names;
    for (const auto& s : defined_dynamic_symbols())
        if (is_function(s.type)) names.insert(s.name);
    return names;
}

TEST(ExportTable, HoldsTheRoutinesUnderTheirOrdinals) {
    EXPECT_EQ(zrlib::kExportCount, 182u);
    EXPECT_EQ(table_names().size(), 182u);
    const std::pair<int32_t, const char*> fixed[] = {
        {1, "zr_ini_sys"},    {3, "zr_opn_arm"},  {49, "zr_get_agl"},  {71, "zr_err_mes"},
        {103, "zr_mov_XYZ0"}, {105, "WinRTinit"}, {106, "WinRTabort"}, {155, "zr_set_cmt"},
        {157, "zr_sav_ptj"},  {177, "memClose"},  {178, "memInit"},    {183, "zr_req_sub"},
    };
    for (const auto& [ordinal, name] : fixed) {
        SCOPED_TRACE(ordinal);
        ASSERT_NE(zrlib_name_by_ordinal(ordinal), nullptr);
        EXPECT_STREQ(zrlib_name_by_ordinal(ordinal), name);
    }
}

TEST(OrdinalLookup, UnusedAndOutOfRangeOrdinalsGiveNull) {
    for (int32_t ordinal : {156, 0, 184, -1, INT32_MIN, INT32_MAX}) {
        SCOPED_TRACE(ordinal);
        EXPECT_EQ(zrlib_name_by_ordinal(ordinal), nullptr);
        EXPECT_EQ(zrlib_proc_by_ordinal(ordinal), nullptr);
    }
    int32_t named = 0;
    for (int32_t ordinal = 1; ordinal <= 183; ++ordinal)
        if (zrlib_name_by_ordinal(ordinal) != nullptr) ++named;
    EXPECT_EQ(named, 182);
}

// A routine is found by its ordinal exactly when the library defines it, and
// the address found is the routine itself.
TEST(OrdinalLookup, AddressesAreTheLibrarysOwnRoutines) {
    const std::set<std::string> defined = defined_functions();
    ASSERT_FALSE(defined.empty()) << "nm -D listed nothing for " << ZRLIB_FILE;
    for (const auto& e : zrlib::kExportTable) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(zrlib_proc_by_ordinal(e.ordinal) != nullptr, defined.count(e.name) == 1);
    }

    using ErrMes = int32_t (*)(int32_t, char*);
    auto err_mes = reinterpret_cast<ErrMes>(zrlib_proc_by_ordinal(71));
    ASSERT_NE(err_mes, nullptr);
    char text[ZR_ERR_MES_BUFFER_SIZE];
    EXPECT_EQ(err_mes(-1002, text), 0);
    EXPECT_STREQ(text, "-1002 Unavailable command under the current mode");

    using BoardRoutine = int32_t (*)(int32_t);
    EXPECT_EQ(reinterpret_cast<BoardRoutine>(zrlib_proc_by_ordinal(105)), &WinRTinit);
    EXPECT_EQ(reinterpret_cast<BoardRoutine>(zrlib_proc_by_ordinal(106)), &WinRTabort);
}

// The check that stays valid while routines are still being added: nothing
// outside the table (and the two lookups) is exported, whatever is built.
TEST(ExportedSymbols, OnlyTableRoutinesAndLookupsAreExported) {
    std::set<std::string> allowed = table_names();
    for (const char* name : zrlib::kOrdinalLookupNames) allowed.insert(name);
    const auto symbols = defined_dynamic_symbols();
    ASSERT_FALSE(symbols.empty()) << "nm -D listed nothing for " << ZRLIB_FILE;
    for (const auto& s : symbols) {
        EXPECT_TRUE(is_function(s.type)) << "exported non-function " << s.type << " " << s.name;
        EXPECT_EQ(allowed.count(s.name), 1u) << "exported outside the table: " << s.name;
    }
    const std::set<std::string> defined = defined_functions();
    for (const char* name : zrlib::kOrdinalLookupNames) EXPECT_EQ(defined.count(name), 1u) << name;
    for (const char* name : {"zr_err_mes", "WinRTinit", "WinRTabort"})
        EXPECT_EQ(defined.count(name), 1u) << name;
}

// The shipped library asks nothing of the program that loads it: no symbol of
// its own families is left for a program to define (a test hook of the
// library's test build, such as zrlib_transfer_step, is not in it).
TEST(ExportedSymbols, TheLibraryNeedsNoSymbolOfItsOwnFromItsCallers) {
    const std::vector<DynamicSymbol> undefined = dynamic_symbols("--undefined-only");
    ASSERT_FALSE(undefined.empty()) << "nm -D listed nothing undefined for " << ZRLIB_FILE;
    for (const DynamicSymbol& s : undefined) {
        for (const char* family : {"zrlib_", "zr_", "WinRT"})
            EXPECT_NE(s.name.rfind(family, 0), 0u) << "left for the caller to define: " << s.name;
    }
}

// The version script names the table's routines in ordinal order, then the
// two lookups, and keeps everything else local.
TEST(ExportedSymbols, VersionScriptMatchesTheTable) {
    std::ifstream map(ZRLIB_MAP_FILE);
    ASSERT_TRUE(map.good()) << ZRLIB_MAP_FILE;
    std::vector<std::string> global;
    std::string word, section;
    bool local_all = false;
    while (map >> word) {
        if (word == "global:" || word == "local:") {
            section = word;
        } else if (!word.empty() && word.back() == ';' && word != "};") {
            word.pop_back();
            if (section == "global:") global.push_back(word);
            if (section == "local:" && word == "*") local_all = true;
        }
    }
    std::vector<std::string> expected;
    for (const auto& e : zrlib::kExportTable) expected.push_back(e.name);
    for (const char* name : zrlib::kOrdinalLookupNames) expected.push_back(name);
    EXPECT_EQ(global, expected);
    EXPECT_TRUE(local_all);
}

// Every routine of the table is built and exported under its name.
TEST(ExportedSymbols, EveryRoutineOfTheTableIsDefined) {
    const std::set<std::string> defined = defined_functions();
    std::string missing;
    for (const auto& e : zrlib::kExportTable)
        if (defined.count(e.name) == 0) missing += "\n  " + std::to_string(e.ordinal) + " " + e.name;
    EXPECT_TRUE(missing.empty()) << "routines not defined:" << missing;
    std::size_t table_defined = 0;
    for (const auto& e : zrlib::kExportTable) table_defined += defined.count(e.name);
    EXPECT_EQ(table_defined, 182u);
}

}  // namespace
