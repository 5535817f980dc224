// Walks a whole project through the object model and writes down every
// answer (values and error numbers alike) as text, so that two walks can be
// compared: on other threads, after many rounds, against the first walk.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "hardening_support.h"
#include "larkspan/collections.h"
#include "larkspan/error.h"
#include "larkspan/members.h"
#include "larkspan/project.h"

namespace larkspan::testing {

class AnswerLog {
  public:
    template <class Call>
    void Add(const char* what, Call&& call) {
        text_ += what;
        text_ += '=';
        try {
            Put(call());
        } catch (const Error& error) {
            text_ += "E" + std::to_string(error.number());
        }
        text_ += '\n';
    }
    void Note(const std::string& line) { text_ += line + '\n'; }
    const std::string& text() const { return text_; }

  private:
    void Put(const std::string& value) { text_ += '"' + value + '"'; }
    void Put(std::int64_t value) { text_ += std::to_string(value); }
    void Put(const StringArray& list) {
        for (const auto& item : list.Elements()) text_ += "[" + item + "]";
    }
    std::string text_;
};

inline void LogMember(AnswerLog& log, const ProjectForm& m) {
    log.Note("form " + m.GetFormName() + ": " + Describe(m.ScanAll()));
    log.Add("lines", [&] { return std::int64_t{m.GetTotalLinesInForm()}; });
    log.Add("comments", [&] { return std::int64_t{m.GetCommentedLines()}; });
    log.Add("blanks", [&] { return std::int64_t{m.GetBlankLines()}; });
    log.Add("variables", [&] { return std::int64_t{m.GetTotalVariableDeclarations()}; });
    log.Add("name", [&] { return m.GetVBFformName(); });
    log.Add("controls", [&] { return std::int64_t{m.GetTotalControls()}; });
    log.Add("menus", [&] { return std::int64_t{m.GetTotalMenusUsed()}; });
    log.Add("public", [&] { return std::int64_t{m.GetTotalFunctions()}; });
    log.Add("private", [&] { return std::int64_t{m.GetPrivateFunctions()}; });
    log.Add("objects", [&] { return m.GetObjectsOfForm(); });
    log.Add("enums", [&] { return std::int64_t{m.GetTotalEnumDeclarations()}; });
    log.Add("types", [&] { return std::int64_t{m.GetTotalTypesDeclarations()}; });
    log.Add("dsubs", [&] { return std::int64_t{m.GetTotalSubDeclared()}; });
    log.Add("dfunctions", [&] { return std::int64_t{m.GetTotalFunctionsDeclared()}; });
}

// Classes and user controls have the same methods but for their names.
template <class Member>
void LogClassLike(AnswerLog& log, const Member& m, const std::string& kind) {
    log.Note(kind + ": " + Describe(m.ScanAll()));
    log.Add("comments", [&] { return std::int64_t{m.GetCommentedLines()}; });
    log.Add("blanks", [&] { return std::int64_t{m.GetBlankLines()}; });
    log.Add("variables", [&] { return std::int64_t{m.GetTotalVariableDeclarations()}; });
    log.Add("public", [&] { return std::int64_t{m.GetTotalFunctions()}; });
    log.Add("private", [&] { return std::int64_t{m.GetPrivateFunctions()}; });
    log.Add("gets", [&] { return std::int64_t{m.TotalGetProperties()}; });
    log.Add("lets", [&] { return std::int64_t{m.TotalLetProperties()}; });
    log.Add("enums", [&] { return std::int64_t{m.GetTotalEnumDeclarations()}; });
    log.Add("types", [&] { return std::int64_t{m.GetTotalTypesDeclarations()}; });
    log.Add("events", [&] { return std::int64_t{m.GetTotalEventsDefined()}; });
    log.Add("dsubs", [&] { return std::int64_t{m.GetTotalSubDeclared()}; });
    log.Add("dfunctions", [&] { return std::int64_t{m.GetTotalFunctionsDeclared()}; });
}

inline void LogMember(AnswerLog& log, const ProjectClass& m) {
    LogClassLike(log, m, "class " + m.GetClassName());
    log.Add("lines", [&] { return std::int64_t{m.GetTotalLinesInClass()}; });
    log.Add("name", [&] { return m.GetVBClassName(); });
}

inline void LogMember(AnswerLog& log, const ProjectControl& m) {
    LogClassLike(log, m, "control " + m.GetControlName());
    log.Add("lines", [&] { return std::int64_t{m.GetTotalLinesInControl()}; });
    log.Add("name", [&] { return m.GetVBControlName(); });
}

inline void LogMember(AnswerLog& log, const ProjectModule& m) {
    log.Note("module " + m.GetModuleName() + ": " + Describe(m.ScanAll()));
    log.Add("lines", [&] { return std::int64_t{m.GetTotalLinesInModule()}; });
    log.Add("comments", [&] { return std::int64_t{m.GetCommentedLines()}; });
    log.Add("blanks", [&] { return std::int64_t{m.GetBlankLines()}; });
    log.Add("variables", [&] { return std::int64_t{m.GetTotalVariableDeclarations()}; });
    log.Add("name", [&] { return m.GetVBModuleName(); });
    log.Add("public", [&] { return std::int64_t{m.GetTotalFunctions()}; });
    log.Add("private", [&] { return std::int64_t{m.GetPrivateFunctions()}; });
    log.Add("enums", [&] { return std::int64_t{m.GetTotalEnumDeclarations()}; });
    log.Add("dsubs", [&] { return std::int64_t{m.GetTotalSubDeclared()}; });
    log.Add("dfunctions", [&] { return std::int64_t{m.GetTotalFunctionsDeclared()}; });
}

template <class Collection, class Count>
void LogCollection(AnswerLog& log, const char* what,
                   const std::function<std::shared_ptr<Collection>()>& get, Count count) {
    std::shared_ptr<Collection> collection;
    try {
        collection = get();
    } catch (const Error& error) {
        log.Note(std::string(what) + " E" + std::to_string(error.number()));
        return;
    }
    const int n = ((*collection).*count)();
    log.Note(std::string(what) + " " + std::to_string(n));
    for (int i = 1; i <= n; ++i) LogMember(log, *collection->Item(i));
}

// Every answer of the project at path, through a new ProjectBasics. The
// thread's CurrentProjectPath is the path afterwards when the assignment
// worked.
inline std::string WalkProject(const std::string& path, bool with_members = true) {
    AnswerLog log;
    ProjectBasics project;
    log.Add("assign", [&] {
        project.SetProjectPath(path);
        return std::int64_t{0};
    });
    log.Add("type", [&] { return project.ProjectType(); });
    log.Add("title", [&] { return project.GetProjectTitle(); });
    log.Add("name", [&] { return project.GetProjectName(); });
    log.Add("startup", [&] { return project.GetStartUp(); });
    log.Add("help", [&] { return project.GetHelpFile(); });
    log.Add("description", [&] { return project.GetProjectDescription(); });
    log.Add("company", [&] { return project.GetVersionCompanyName(); });
    log.Add("file description", [&] { return project.GetVersionFileDescription(); });
    log.Add("copyright", [&] { return project.GetVersionLegalCopyright(); });
    log.Add("trademarks", [&] { return project.GetVersionLegalTrademarks(); });
    log.Add("product", [&] { return project.GetVersionProductName(); });
    log.Add("icon", [&] { return project.GetIconForm(); });
    log.Add("exe", [&] { return project.GetExeName32(); });
    log.Add("compatible", [&] { return project.GetCompatibleEXE32(); });
    log.Add("major", [&] { return std::int64_t{project.GetMajorVersion()}; });
    log.Add("minor", [&] { return std::int64_t{project.GetMinorVersion()}; });
    log.Add("revision", [&] { return std::int64_t{project.GetRevisionVersion()}; });
    log.Add("auto increment", [&] { return std::int64_t{project.GetAutoIncrementVersion()}; });
    log.Add("optimization", [&] { return std::int64_t{project.GetOptimizationType()}; });
    log.Add("compilation", [&] { return std::int64_t{project.GetCompilationType()}; });
    log.Add("threads", [&] { return std::int64_t{project.GetMaxNumberOfThreads()}; });
    log.Add("per object", [&] { return std::int64_t{project.GetThreadPerObject()}; });
    log.Add("threading", [&] { return std::int64_t{project.GetThreadingModel()}; });
    log.Add("objects", [&] { return project.GetProjectObjects(); });
    log.Add("references", [&] { return project.GetProjectReferences(); });
    if (!with_members) return log.text();
    LogCollection<FormCollection>(
        log, "forms", [&] { return project.ProjectForms(); }, &FormCollection::CountForms);
    LogCollection<ClassCollection>(
        log, "classes", [&] { return project.ProjectClasses(); }, &ClassCollection::CountClasses);
    LogCollection<ModuleCollection>(
        log, "modules", [&] { return project.ProjectModules(); }, &ModuleCollection::CountModules);
    LogCollection<ControlCollection>(
        log, "controls", [&] { return project.ProjectControls(); },
        &ControlCollection::CountControls);
    return log.text();
}

}  // namespace larkspan::testing
