// The four member collections.
//
// A collection fills itself once, at its creation, from the project file
// named by the thread's CurrentProjectPath(): one member per member line of
// its kind ("Form", "Class", "Module", "UserControl"), in file order, under
// the keys "E1", "E2", ... Item takes a position from 1 (error 9 outside 1
// to the count) or a key, looked up without regard to case (error 5 when no
// member carries it). The same member object is returned on every call.
//
//   larkspan::FormCollection forms;   // throws larkspan::Error on failure
//   for (int i = 1; i <= forms.CountForms(); ++i) use(forms.Item(i));
//   auto first = forms.Item("e1");
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "larkspan/keyed_collection.h"
#include "larkspan/members.h"
#include "larkspan/project_file_text.h"

namespace larkspan {

class FormCollection {
  public:
    FormCollection();                                         // loads the members
    explicit FormCollection(const ProjectFileText& project);  // from the text, reading nothing
    std::int16_t CountForms() const;
    std::shared_ptr<ProjectForm> Item(std::int32_t position) const;
    std::shared_ptr<ProjectForm> Item(std::string_view key) const;

  private:
    KeyedCollection<std::shared_ptr<ProjectForm>> items_;
};

class ClassCollection {
  public:
    ClassCollection();
    explicit ClassCollection(const ProjectFileText& project);  // from the text, reading nothing
    std::int16_t CountClasses() const;
    std::shared_ptr<ProjectClass> Item(std::int32_t position) const;
    std::shared_ptr<ProjectClass> Item(std::string_view key) const;

  private:
    KeyedCollection<std::shared_ptr<ProjectClass>> items_;
};

class ModuleCollection {
  public:
    ModuleCollection();
    explicit ModuleCollection(const ProjectFileText& project);  // from the text, reading nothing
    std::int16_t CountModules() const;
    std::shared_ptr<ProjectModule> Item(std::int32_t position) const;
    std::shared_ptr<ProjectModule> Item(std::string_view key) const;

  private:
    KeyedCollection<std::shared_ptr<ProjectModule>> items_;
};

class ControlCollection {
  public:
    ControlCollection();
    explicit ControlCollection(const ProjectFileText& project);  // from the text, reading nothing
    std::int16_t CountControls() const;
    std::shared_ptr<ProjectControl> Item(std::int32_t position) const;
    std::shared_ptr<ProjectControl> Item(std::string_view key) const;

  private:
    KeyedCollection<std::shared_ptr<ProjectControl>> items_;
};

}  // namespace larkspan
