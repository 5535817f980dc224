// ProjectBasics: one object stands for one VB6 project file.
//
// Assign ProjectPath, then read the settings (searched in the project text
// read at the assignment), the lists (read anew from the file) and the four
// member collections.
//
//   larkspan::ProjectBasics project;
//   project.SetProjectPath("legacy/Inventory.vbp");
//   std::cout << project.GetProjectTitle() << ' ' << project.GetMajorVersion() << '\n';
//   auto forms = project.ProjectForms();
//   for (int i = 1; i <= forms->CountForms(); ++i)
//       std::cout << forms->Item(i)->GetTotalLinesInForm() << '\n';
//
// The list readers, the collections and every member scan read the project
// last assigned on the calling thread (CurrentProjectPath), on whichever
// ProjectBasics object: objects of one thread share it, other threads have
// their own. Failures throw larkspan::Error.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "larkspan/project_file_text.h"
#include "larkspan/project_path.h"
#include "larkspan/string_array.h"

namespace larkspan {

class FormCollection;
class ClassCollection;
class ModuleCollection;
class ControlCollection;

class ProjectBasics {
  public:
    ProjectBasics();
    ~ProjectBasics();
    ProjectBasics(const ProjectBasics&) = delete;
    ProjectBasics& operator=(const ProjectBasics&) = delete;

    // Member collections: a get creates and stores a collection when the
    // property holds none; a put stores the given one (nullptr empties it).
    std::shared_ptr<FormCollection> ProjectForms();
    void SetProjectForms(std::shared_ptr<FormCollection> forms);
    std::shared_ptr<ClassCollection> ProjectClasses();
    void SetProjectClasses(std::shared_ptr<ClassCollection> classes);
    std::shared_ptr<ModuleCollection> ProjectModules();
    void SetProjectModules(std::shared_ptr<ModuleCollection> modules);
    std::shared_ptr<ControlCollection> ProjectControls();
    void SetProjectControls(std::shared_ptr<ControlCollection> controls);

    // Shows the About dialog modally (needs a front that provides it).
    void About();

    std::string ProjectPath() const;
    // Stores the path, reads the whole file, then makes it the thread's
    // CurrentProjectPath. On failure the stored path is kept, the project
    // text and CurrentProjectPath are not changed.
    void SetProjectPath(std::string_view path);

    // "Standard Exe", "ActiveX DLL", "ActiveX Control", "ActiveX Exe" or
    // "Unknown", from the first line of the file (read at each call).
    std::string ProjectType() const;

    // Text settings: "" when the key is absent.
    std::string GetProjectTitle() const;
    std::string GetProjectName() const;
    std::string GetStartUp() const;
    std::string GetHelpFile() const;
    std::string GetProjectDescription() const;
    std::string GetVersionCompanyName() const;
    std::string GetVersionFileDescription() const;
    std::string GetVersionLegalCopyright() const;
    std::string GetVersionLegalTrademarks() const;
    std::string GetVersionProductName() const;
    std::string GetIconForm() const;
    std::string GetExeName32() const;
    std::string GetCompatibleEXE32() const;

    // Numeric settings: -1 when the key is absent.
    std::int16_t GetMajorVersion() const;
    std::int16_t GetMinorVersion() const;
    std::int16_t GetRevisionVersion() const;
    std::int16_t GetAutoIncrementVersion() const;
    std::int16_t GetOptimizationType() const;
    std::int16_t GetCompilationType() const;
    std::int16_t GetMaxNumberOfThreads() const;
    std::int16_t GetThreadPerObject() const;
    std::int16_t GetThreadingModel() const;

    // Replaces the four collections with new ones, in the order forms,
    // classes, modules, controls; a failing creation leaves it and the later
    // properties empty.
    void Refresh();

    // Component files of the "Object" lines and type-library files of the
    // "Reference" lines of the thread's current project.
    StringArray GetProjectObjects() const;
    StringArray GetProjectReferences() const;

    // The whole file read by the last successful assignment (bytes as read).
    const std::string& ProjectText() const;
    // The same text with how it was decoded: what a report makes its lists
    // and collections from without reading the file again (the methods
    // above read it at every call).
    ProjectFileText ProjectFile() const { return {project_text_, project_text_is_utf8_}; }

  private:
    void CheckPathSet() const;

    std::shared_ptr<FormCollection> forms_;
    std::shared_ptr<ClassCollection> classes_;
    std::shared_ptr<ModuleCollection> modules_;
    std::shared_ptr<ControlCollection> controls_;
    std::string stored_path_;
    std::string project_text_;
    bool project_text_is_utf8_ = false;  // decoded by an explicit code page
};

}  // namespace larkspan
