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
};

constexpr SettingRow Text(std::string_view key, std::string_view label, std::string_view file_key,
                          TextSettingReader reader) {
    return {key, label, file_key, SettingType::kText, reader, nullptr};
}
constexpr SettingRow Number(std::string_view key, std::string_view label, std::string_view file_key,
                            NumberSettingReader reader) {
    return {key, label, file_key, SettingType::kNumber, nullptr, reader};
}

// In report order.
inline constexpr std::array<SettingRow, 23> kSettings = {{
    Text("type", "Type", "", &ProjectBasics::ProjectType),
    Text("title", "Title", "Title=", &ProjectBasics::GetProjectTitle),
    Text("name", "Name", "Name=", &ProjectBasics::GetProjectName),
    Text("startup", "Startup", "Startup=", &ProjectBasics::GetStartUp),
    Text("help_file", "Help file", "HelpFile=", &ProjectBasics::GetHelpFile),
    Text("description", "Description", "Description=", &ProjectBasics::GetProjectDescription),
    Text("version_company_name", "Company name",
         "VersionCompanyName=", &ProjectBasics::GetVersionCompanyName),
    Text("version_file_description", "File description",
         "VersionFileDescription=", &ProjectBasics::GetVersionFileDescription),
    Text("version_legal_copyright", "Legal copyright",
         "VersionLegalCopyright=", &ProjectBasics::GetVersionLegalCopyright),
    Text("version_legal_trademarks", "Legal trademarks",
         "VersionLegalTrademarks=", &ProjectBasics::GetVersionLegalTrademarks),
    Text("version_product_name", "Product name",
         "VersionProductName=", &ProjectBasics::GetVersionProductName),
    Text("icon_form", "Icon form", "IconForm=", &ProjectBasics::GetIconForm),
    Text("exe_name32", "Exe name", "ExeName32=", &ProjectBasics::GetExeName32),
    Text("compatible_exe32", "Compatible exe",
         "CompatibleEXE32=", &ProjectBasics::GetCompatibleEXE32),
    Number("major_version", "Major version", "MajorVer=", &ProjectBasics::GetMajorVersion),
    Number("minor_version", "Minor version", "MinorVer=", &ProjectBasics::GetMinorVersion),
    Number("revision_version", "Revision version",
           "RevisionVer=", &ProjectBasics::GetRevisionVersion),
    Number("auto_increment_version", "Auto increment version",
           "AutoIncrementVer=", &ProjectBasics::GetAutoIncrementVersion),
    Number("optimization_type", "Optimization type",
           "OptimizationType=", &ProjectBasics::GetOptimizationType),
    Number("compilation_type", "Compilation type",
           "CompilationType=", &ProjectBasics::GetCompilationType),
    Number("max_number_of_threads", "Max number of threads",
           "MaxNumberOfThreads=", &ProjectBasics::GetMaxNumberOfThreads),
    Number("thread_per_object", "Thread per object",
           "ThreadPerObject=", &ProjectBasics::GetThreadPerObject),
    Number("threading_model", "Threading model",
           "ThreadingModel=", &ProjectBasics::GetThreadingModel),
}};

static_assert([] {
    for (const SettingRow& row : kSettings)
        if ((row.type == SettingType::kText) != (row.text != nullptr && row.number == nullptr))
            return false;
    return true;
}());

// The row of a reader; a reader the table does not hold does not compile.
consteval const SettingRow& SettingOf(TextSettingReader reader) {
    for (const SettingRow& row : kSettings)
        if (row.text == reader) return row;
    throw "no setting row names this reader";
}
consteval const SettingRow& SettingOf(NumberSettingReader reader) {
    for (const SettingRow& row : kSettings)
        if (row.number == reader) return row;
    throw "no setting row names this reader";
}

}  // namespace larkspan::project
