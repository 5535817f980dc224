/*
 * Holds a project's path and text and answers questions about its settings and lists.
 * SetProjectPath must come first: it reads the file into memory and names it as the thread's
 * current project. The setting getters then search the stored text, while the project type and the
 * two lists read a file again on each call.
 */
#include "larkspan/collections.h"
#include "larkspan/error.h"
#include "larkspan/project.h"
#include "platform/dialog_host.h"
#include "platform/text_decoding.h"
#include "platform/text_reader.h"
#include "platform/thread_state.h"
#include "project/lists.h"
#include "project/setting_table.h"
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

// The whole file is read into a local first, so a failed read leaves the earlier text, its
// decoding flag and the thread's path as they were. stored_path_ is set before the read and keeps
// the new path even then.
void ProjectBasics::SetProjectPath(std::string_view path) {
    stored_path_ = std::string(path);
    platform::TextReader reader(stored_path_);
    std::string text = reader.ReadAll();
    reader.Close();
    project_text_ = std::move(text);
    project_text_is_utf8_ = reader.Decoded();
    // ListProjectObjects and ListProjectReferences find their file through this thread-wide path,
    // not through the object.
    platform::ThreadCurrentProjectPath() = stored_path_;
}

const std::string& ProjectBasics::ProjectText() const {
    return project_text_;
}

// Tests the path, not the text, so an empty project file still counts as set.
void ProjectBasics::CheckPathSet() const {
    if (stored_path_.empty()) throw ProjectPathNotSet();
}

// Reads the first line from disk instead of project_text_, so it sees a change made to the file
// since SetProjectPath.
std::string ProjectBasics::ProjectType() const {
    CheckPathSet();
    platform::TextReader reader(stored_path_);
    return project::ProjectTypeOfFirstLine(reader.ReadLine());
}

// Each reader is a forwarder to its row of the settings table, which gives
// the key of its line in the project text.
#define LARKSPAN_TEXT_SETTING(method)                                            \
    std::string ProjectBasics::method() const {                                  \
        constexpr std::string_view key =                                         \
            project::SettingOf(#method, project::SettingType::kText).file_key;   \
        CheckPathSet();                                                          \
        auto value = project::ReadTextSetting(project_text_, key);               \
        return value ? platform::DecodeText(*value, project_text_is_utf8_) : ""; \
    }
// The numeric twin of the macro above. #method turns the getter's name into the text that finds
// its table row, at compile time because key is constexpr; a getter's name must therefore match
// its row.
#define LARKSPAN_NUMERIC_SETTING(method)                                         \
    std::int16_t ProjectBasics::method() const {                                 \
        constexpr std::string_view key =                                         \
            project::SettingOf(#method, project::SettingType::kNumber).file_key; \
        CheckPathSet();                                                          \
        return project::ReadNumericSetting(project_text_, key);                  \
    }

// Each line defines one getter. A text setting missing from the project gives an empty string.
LARKSPAN_TEXT_SETTING(GetProjectTitle)
LARKSPAN_TEXT_SETTING(GetProjectName)
LARKSPAN_TEXT_SETTING(GetStartUp)
LARKSPAN_TEXT_SETTING(GetHelpFile)
LARKSPAN_TEXT_SETTING(GetProjectDescription)
LARKSPAN_TEXT_SETTING(GetVersionCompanyName)
LARKSPAN_TEXT_SETTING(GetVersionFileDescription)
LARKSPAN_TEXT_SETTING(GetVersionLegalCopyright)
LARKSPAN_TEXT_SETTING(GetVersionLegalTrademarks)
LARKSPAN_TEXT_SETTING(GetVersionProductName)
LARKSPAN_TEXT_SETTING(GetIconForm)
LARKSPAN_TEXT_SETTING(GetExeName32)
LARKSPAN_TEXT_SETTING(GetCompatibleEXE32)

LARKSPAN_NUMERIC_SETTING(GetMajorVersion)
LARKSPAN_NUMERIC_SETTING(GetMinorVersion)
LARKSPAN_NUMERIC_SETTING(GetRevisionVersion)
LARKSPAN_NUMERIC_SETTING(GetAutoIncrementVersion)
LARKSPAN_NUMERIC_SETTING(GetOptimizationType)
LARKSPAN_NUMERIC_SETTING(GetCompilationType)
LARKSPAN_NUMERIC_SETTING(GetMaxNumberOfThreads)
LARKSPAN_NUMERIC_SETTING(GetThreadPerObject)
LARKSPAN_NUMERIC_SETTING(GetThreadingModel)

#undef LARKSPAN_TEXT_SETTING
#undef LARKSPAN_NUMERIC_SETTING

StringArray ProjectBasics::GetProjectObjects() const {
    // The file is the one last set on the calling thread, so with two projects on one thread the
    // later SetProjectPath decides.
    return project::ListProjectObjects();
}

StringArray ProjectBasics::GetProjectReferences() const {
    return project::ListProjectReferences();
}

}  // namespace larkspan
