#include "larkspan/collections.h"
#include "larkspan/error.h"
#include "larkspan/project.h"
#include "platform/dialog_host.h"
#include "platform/text_decoding.h"
#include "platform/text_reader.h"
#include "platform/thread_state.h"
#include "project/lists.h"
#include "project/settings.h"

namespace larkspan {

ProjectBasics::ProjectBasics() = default;
ProjectBasics::~ProjectBasics() = default;

void ProjectBasics::About() {
    platform::ShowAboutDialog();
}

std::string ProjectBasics::ProjectPath() const {
    return stored_path_;
}

void ProjectBasics::SetProjectPath(std::string_view path) {
    stored_path_ = std::string(path);
    platform::TextReader reader(stored_path_);
    std::string text = reader.ReadAll();
    reader.Close();
    project_text_ = std::move(text);
    project_text_is_utf8_ = reader.Decoded();
    platform::ThreadCurrentProjectPath() = stored_path_;
}

const std::string& ProjectBasics::ProjectText() const {
    return project_text_;
}

void ProjectBasics::CheckPathSet() const {
    if (stored_path_.empty()) throw ProjectPathNotSet();
}

std::string ProjectBasics::ProjectType() const {
    CheckPathSet();
    platform::TextReader reader(stored_path_);
    return project::ProjectTypeOfFirstLine(reader.ReadLine());
}

#define LARKSPAN_TEXT_SETTING(method, key)                                       \
    std::string ProjectBasics::method() const {                                  \
        CheckPathSet();                                                          \
        auto value = project::ReadTextSetting(project_text_, key);               \
        return value ? platform::DecodeText(*value, project_text_is_utf8_) : ""; \
    }
#define LARKSPAN_NUMERIC_SETTING(method, key)                   \
    std::int16_t ProjectBasics::method() const {                \
        CheckPathSet();                                         \
        return project::ReadNumericSetting(project_text_, key); \
    }

LARKSPAN_TEXT_SETTING(GetProjectTitle, "Title=")
LARKSPAN_TEXT_SETTING(GetProjectName, "Name=")
LARKSPAN_TEXT_SETTING(GetStartUp, "Startup=")
LARKSPAN_TEXT_SETTING(GetHelpFile, "HelpFile=")
LARKSPAN_TEXT_SETTING(GetProjectDescription, "Description=")
LARKSPAN_TEXT_SETTING(GetVersionCompanyName, "VersionCompanyName=")
LARKSPAN_TEXT_SETTING(GetVersionFileDescription, "VersionFileDescription=")
LARKSPAN_TEXT_SETTING(GetVersionLegalCopyright, "VersionLegalCopyright=")
LARKSPAN_TEXT_SETTING(GetVersionLegalTrademarks, "VersionLegalTrademarks=")
LARKSPAN_TEXT_SETTING(GetVersionProductName, "VersionProductName=")
LARKSPAN_TEXT_SETTING(GetIconForm, "IconForm=")
LARKSPAN_TEXT_SETTING(GetExeName32, "ExeName32=")
LARKSPAN_TEXT_SETTING(GetCompatibleEXE32, "CompatibleEXE32=")

LARKSPAN_NUMERIC_SETTING(GetMajorVersion, "MajorVer=")
LARKSPAN_NUMERIC_SETTING(GetMinorVersion, "MinorVer=")
LARKSPAN_NUMERIC_SETTING(GetRevisionVersion, "RevisionVer=")
LARKSPAN_NUMERIC_SETTING(GetAutoIncrementVersion, "AutoIncrementVer=")
LARKSPAN_NUMERIC_SETTING(GetOptimizationType, "OptimizationType=")
LARKSPAN_NUMERIC_SETTING(GetCompilationType, "CompilationType=")
LARKSPAN_NUMERIC_SETTING(GetMaxNumberOfThreads, "MaxNumberOfThreads=")
LARKSPAN_NUMERIC_SETTING(GetThreadPerObject, "ThreadPerObject=")
LARKSPAN_NUMERIC_SETTING(GetThreadingModel, "ThreadingModel=")

#undef LARKSPAN_TEXT_SETTING
#undef LARKSPAN_NUMERIC_SETTING

StringArray ProjectBasics::GetProjectObjects() const {
    return project::ListProjectObjects();
}

StringArray ProjectBasics::GetProjectReferences() const {
    return project::ListProjectReferences();
}

std::string ProjectDirectory(std::string_view path) {
    std::size_t last = path.find_last_of("\\/");
    return last == std::string_view::npos ? std::string() : std::string(path.substr(0, last + 1));
}

const std::string& CurrentProjectPath() {
    return platform::ThreadCurrentProjectPath();
}

}  // namespace larkspan
