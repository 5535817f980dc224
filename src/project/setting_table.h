// The settings table: every setting of a project, once.
//
// A row holds the setting's key (the JSON name, also the CSV row's name of a
// failed setting), its label in the reports, the key of its line in the
// project file, whether it is a text or a number, and the ProjectBasics
// method that reads it. The readers take their project-file key from their
// row, the report's settings section iterates the rows; the project type,
// read from the file's first line, stands first.
//
//   for (const SettingRow& row : kSettings) std::cout << row.label << '\n';
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "larkspan/project.h"

namespace larkspan::project {

enum class SettingType { kText, kNumber };

using TextSettingReader = std::string (ProjectBasics::*)() const;
using NumberSettingReader = std::int16_t (ProjectBasics::*)() const;

struct SettingRow {
    std::string_view key;       // JSON name
    std::string_view label;     // report label
    std::string_view file_key;  // "Title=": the line that holds it ("" for the type)
    SettingType type;
    TextSettingReader text = nullptr;      // the reader of a text
    NumberSettingReader number = nullptr;  // the reader of a number
    std::string_view reader_name;          // the reader's method name, for SettingOf
};

constexpr SettingRow Text(std::string_view key, std::string_view label, std::string_view file_key,
                          TextSettingReader reader, std::string_view reader_name) {
    return {key, label, file_key, SettingType::kText, reader, nullptr, reader_name};
}
constexpr SettingRow Number(std::string_view key, std::string_view label, std::string_view file_key,
                            NumberSettingReader reader, std::string_view reader_name) {
    return {key, label, file_key, SettingType::kNumber, nullptr, reader, reader_name};
}

// A row's reader and its name come from the one method token. The name is
// what SettingOf matches: comparing member-function pointers is not a
// constant expression in some compilers' null-checking sanitizer builds.
#define LARKSPAN_READER(method) &ProjectBasics::method, #method

// In report order.
inline constexpr std::array<SettingRow, 23> kSettings = {{
    Text("type", "Type", "", LARKSPAN_READER(ProjectType)),
    Text("title", "Title", "Title=", LARKSPAN_READER(GetProjectTitle)),
    Text("name", "Name", "Name=", LARKSPAN_READER(GetProjectName)),
    Text("startup", "Startup", "Startup=", LARKSPAN_READER(GetStartUp)),
    Text("help_file", "Help file", "HelpFile=", LARKSPAN_READER(GetHelpFile)),
    Text("description", "Description", "Description=", LARKSPAN_READER(GetProjectDescription)),
    Text("version_company_name", "Company name",
         "VersionCompanyName=", LARKSPAN_READER(GetVersionCompanyName)),
    Text("version_file_description", "File description",
         "VersionFileDescription=", LARKSPAN_READER(GetVersionFileDescription)),
    Text("version_legal_copyright", "Legal copyright",
         "VersionLegalCopyright=", LARKSPAN_READER(GetVersionLegalCopyright)),
    Text("version_legal_trademarks", "Legal trademarks",
         "VersionLegalTrademarks=", LARKSPAN_READER(GetVersionLegalTrademarks)),
    Text("version_product_name", "Product name",
         "VersionProductName=", LARKSPAN_READER(GetVersionProductName)),
    Text("icon_form", "Icon form", "IconForm=", LARKSPAN_READER(GetIconForm)),
    Text("exe_name32", "Exe name", "ExeName32=", LARKSPAN_READER(GetExeName32)),
    Text("compatible_exe32", "Compatible exe",
         "CompatibleEXE32=", LARKSPAN_READER(GetCompatibleEXE32)),
    Number("major_version", "Major version", "MajorVer=", LARKSPAN_READER(GetMajorVersion)),
    Number("minor_version", "Minor version", "MinorVer=", LARKSPAN_READER(GetMinorVersion)),
    Number("revision_version", "Revision version",
           "RevisionVer=", LARKSPAN_READER(GetRevisionVersion)),
    Number("auto_increment_version", "Auto increment version",
           "AutoIncrementVer=", LARKSPAN_READER(GetAutoIncrementVersion)),
    Number("optimization_type", "Optimization type",
           "OptimizationType=", LARKSPAN_READER(GetOptimizationType)),
    Number("compilation_type", "Compilation type",
           "CompilationType=", LARKSPAN_READER(GetCompilationType)),
    Number("max_number_of_threads", "Max number of threads",
           "MaxNumberOfThreads=", LARKSPAN_READER(GetMaxNumberOfThreads)),
    Number("thread_per_object", "Thread per object",
           "ThreadPerObject=", LARKSPAN_READER(GetThreadPerObject)),
    Number("threading_model", "Threading model",
           "ThreadingModel=", LARKSPAN_READER(GetThreadingModel)),
}};

#undef LARKSPAN_READER

// The row of a reader of the given type; a reader the table does not hold
// does not compile.
consteval const SettingRow& SettingOf(std::string_view reader_name, SettingType type) {
    for (const SettingRow& row : kSettings)
        if (row.reader_name == reader_name && row.type == type) return row;
    throw "no setting row names this reader";
}

}  // namespace larkspan::project
