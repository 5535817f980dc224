/*
 * Builds the four member collections of a project, each differing only in its line rule and the
 * setter that receives the name. A default constructor reads the thread's current project file,
 * while the other takes text already read; both end in MembersOfLines, so they number and name
 * members alike. The lists are filled during construction, and the counts and lookups then go
 * straight to items_.
 */
#include "larkspan/collections.h"

#include "members/member_lines.h"

namespace larkspan {

// Opens and reads the project file anew, so building all four collections this way reads it four
// times.
FormCollection::FormCollection()
    : items_(members::LoadMembers(members::kFormLines, &ProjectForm::SetFormName)) {}

// Uses project only while constructing; the members' names are decoded into strings of their own.
FormCollection::FormCollection(const ProjectFileText& project)
    : items_(members::MembersOfText(project, members::kFormLines, &ProjectForm::SetFormName)) {}

std::int16_t FormCollection::CountForms() const {
    // The cast loses nothing: loading fails at the 32768th member line, so at most 32767 are held.
    return static_cast<std::int16_t>(items_.Count());
}

std::shared_ptr<ProjectForm> FormCollection::Item(std::int32_t position) const {
    return items_.Item(position);
}

// Keys are those MemberKey made, "E1" for the first form, not form names.
std::shared_ptr<ProjectForm> FormCollection::Item(std::string_view key) const {
    return items_.Item(key);
}

// kClassLines keeps the part after the ";", so the name set is the file's path, not the class's
// identifier.
ClassCollection::ClassCollection()
    : items_(members::LoadMembers(members::kClassLines, &ProjectClass::SetClassName)) {}

ClassCollection::ClassCollection(const ProjectFileText& project)
    : items_(members::MembersOfText(project, members::kClassLines, &ProjectClass::SetClassName)) {}

// Counts class lines only; each collection numbers its own kind from "E1".
std::int16_t ClassCollection::CountClasses() const {
    return static_cast<std::int16_t>(items_.Count());
}

std::shared_ptr<ProjectClass> ClassCollection::Item(std::int32_t position) const {
    return items_.Item(position);
}

std::shared_ptr<ProjectClass> ClassCollection::Item(std::string_view key) const {
    return items_.Item(key);
}

ModuleCollection::ModuleCollection()
    : items_(members::LoadMembers(members::kModuleLines, &ProjectModule::SetModuleName)) {}

// Lines of other kinds in the same text are skipped without using up a number.
ModuleCollection::ModuleCollection(const ProjectFileText& project)
    : items_(
          members::MembersOfText(project, members::kModuleLines, &ProjectModule::SetModuleName)) {}

std::int16_t ModuleCollection::CountModules() const {
    return static_cast<std::int16_t>(items_.Count());
}

std::shared_ptr<ProjectModule> ModuleCollection::Item(std::int32_t position) const {
    return items_.Item(position);
}

std::shared_ptr<ProjectModule> ModuleCollection::Item(std::string_view key) const {
    return items_.Item(key);
}

ControlCollection::ControlCollection()
    : items_(members::LoadMembers(members::kControlLines, &ProjectControl::SetControlName)) {}

// As for forms, the whole text after the "=" becomes the name.
ControlCollection::ControlCollection(const ProjectFileText& project)
    : items_(members::MembersOfText(project, members::kControlLines,
                                    &ProjectControl::SetControlName)) {}

std::int16_t ControlCollection::CountControls() const {
    return static_cast<std::int16_t>(items_.Count());
}

std::shared_ptr<ProjectControl> ControlCollection::Item(std::int32_t position) const {
    return items_.Item(position);
}

std::shared_ptr<ProjectControl> ControlCollection::Item(std::string_view key) const {
    return items_.Item(key);
}

}  // namespace larkspan
