// The collection properties and Refresh of ProjectBasics.
//
// A get creates and stores a collection only when the property holds none;
// a failed creation leaves the property empty, so the next get tries again.
#include "larkspan/collections.h"
#include "larkspan/project.h"

namespace larkspan {

namespace {

template <class Collection>
std::shared_ptr<Collection> GetOrCreate(std::shared_ptr<Collection>& property) {
    if (!property) property = std::make_shared<Collection>();
    return property;
}

}  // namespace

std::shared_ptr<FormCollection> ProjectBasics::ProjectForms() {
    return GetOrCreate(forms_);
}
void ProjectBasics::SetProjectForms(std::shared_ptr<FormCollection> forms) {
    forms_ = std::move(forms);
}

std::shared_ptr<ClassCollection> ProjectBasics::ProjectClasses() {
    return GetOrCreate(classes_);
}
void ProjectBasics::SetProjectClasses(std::shared_ptr<ClassCollection> classes) {
    classes_ = std::move(classes);
}

std::shared_ptr<ModuleCollection> ProjectBasics::ProjectModules() {
    return GetOrCreate(modules_);
}
void ProjectBasics::SetProjectModules(std::shared_ptr<ModuleCollection> modules) {
    modules_ = std::move(modules);
}

std::shared_ptr<ControlCollection> ProjectBasics::ProjectControls() {
    return GetOrCreate(controls_);
}
void ProjectBasics::SetProjectControls(std::shared_ptr<ControlCollection> controls) {
    controls_ = std::move(controls);
}

void ProjectBasics::Refresh() {
    forms_.reset();
    classes_.reset();
    modules_.reset();
    controls_.reset();
    // Each creation reads the project file anew; the first failure ends the
    // refresh with the properties after it still empty.
    forms_ = std::make_shared<FormCollection>();
    classes_ = std::make_shared<ClassCollection>();
    modules_ = std::make_shared<ModuleCollection>();
    controls_ = std::make_shared<ControlCollection>();
}

}  // namespace larkspan
