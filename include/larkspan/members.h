// The four member classes: a form, a class module, a standard module, a
// user control.
//
// A member stores one thing, its name property: the path of its source file
// as the project file writes it. Every metric reads the file anew at the
// call, at MemberFilePath() = ProjectDirectory(CurrentProjectPath()) + name.
// Integer results are std::int16_t, Long results std::int32_t.
//
//   larkspan::ProjectClass cls;
//   cls.SetClassName("classes\\clsOrder.cls");
//   std::cout << cls.GetVBClassName() << ' ' << cls.TotalGetProperties() << '\n';
#pragma once

#include <cstdint>
#include <string>

#include "larkspan/metrics.h"
#include "larkspan/string_array.h"

namespace larkspan {

// A form holds no cached counts, so a file saved between two metric calls can give figures from
// two different contents. The object returned by FormCollection::Item is shared: a name set
// through one pointer is seen by every holder, while its key ("E1") stays the same.
class ProjectForm {
  public:
    std::string GetFormName() const { return name_; }
    // Takes the path of the source file, not the declared name of the form. The new name decides
    // which file the next metric call reads.
    void SetFormName(std::string name) { name_ = std::move(name); }

    std::int32_t GetTotalLinesInForm() const;
    std::int32_t GetCommentedLines() const;
    std::int32_t GetBlankLines() const;
    std::int32_t GetTotalVariableDeclarations() const;
    std::string GetVBFformName() const;
    std::int16_t GetTotalControls() const;
    std::int16_t GetTotalMenusUsed() const;
    std::int16_t GetTotalFunctions() const;
    std::int16_t GetPrivateFunctions() const;
    // The result has one element more than it has items: two components give UpperBound() 2 and
    // three Elements(), the last one empty. Loop over Items() to skip that slot.
    StringArray GetObjectsOfForm() const;
    std::int32_t GetTotalEnumDeclarations() const;
    std::int32_t GetTotalTypesDeclarations() const;
    std::int32_t GetTotalSubDeclared() const;
    std::int32_t GetTotalFunctionsDeclared() const;

    // The folder comes from the calling thread's current project, so the same object can name
    // another file after a new assignment or on another thread. With "legacy/Inventory.vbp" and
    // the name "frmMain.frm" the result is "legacy/frmMain.frm".
    std::string MemberFilePath() const;
    // Every metric from one read of the file.
    MemberMetrics ScanAll() const;

  private:
    std::string name_;
};

// Enum, type and declaration counts are 16-bit here but 32-bit in ProjectForm, so code shared
// between the two must not assume one width.
class ProjectClass {
  public:
    std::string GetClassName() const { return name_; }
    void SetClassName(std::string name) { name_ = std::move(name); }

    std::int32_t GetTotalLinesInClass() const;
    std::int32_t GetCommentedLines() const;
    std::int32_t GetBlankLines() const;
    std::int32_t GetTotalVariableDeclarations() const;
    std::string GetVBClassName() const;
    std::int16_t GetTotalFunctions() const;
    std::int16_t GetPrivateFunctions() const;
    std::int16_t TotalGetProperties() const;
    std::int16_t TotalLetProperties() const;
    std::int16_t GetTotalEnumDeclarations() const;
    std::int16_t GetTotalTypesDeclarations() const;
    std::int16_t GetTotalEventsDefined() const;
    std::int16_t GetTotalSubDeclared() const;
    std::int16_t GetTotalFunctionsDeclared() const;

    std::string MemberFilePath() const;
    // Test which alternative each Outcome holds before reading it, since std::get on a stored
    // Error throws. The form-only fields (controls, menus, components) are empty optionals for a
    // class.
    MemberMetrics ScanAll() const;

  private:
    std::string name_;
};

// Has no getters for types, events or properties; the matching optionals of MemberMetrics stay
// empty for a module.
class ProjectModule {
  public:
    std::string GetModuleName() const { return name_; }
    void SetModuleName(std::string name) { name_ = std::move(name); }

    std::int32_t GetTotalLinesInModule() const;
    std::int32_t GetCommentedLines() const;
    std::int32_t GetBlankLines() const;
    std::int32_t GetTotalVariableDeclarations() const;
    std::string GetVBModuleName() const;
    std::int16_t GetTotalFunctions() const;
    std::int16_t GetPrivateFunctions() const;
    std::int16_t GetTotalEnumDeclarations() const;
    std::int16_t GetTotalSubDeclared() const;
    std::int16_t GetTotalFunctionsDeclared() const;

    std::string MemberFilePath() const;
    MemberMetrics ScanAll() const;

  private:
    std::string name_;
};

// Offers the same set of metrics as ProjectClass.
class ProjectControl {
  public:
    std::string GetControlName() const { return name_; }
    void SetControlName(std::string name) { name_ = std::move(name); }

    std::int32_t GetTotalLinesInControl() const;
    std::int32_t GetCommentedLines() const;
    std::int32_t GetBlankLines() const;
    std::int32_t GetTotalVariableDeclarations() const;
    std::string GetVBControlName() const;
    std::int16_t GetTotalFunctions() const;
    std::int16_t GetPrivateFunctions() const;
    std::int16_t TotalGetProperties() const;
    std::int16_t TotalLetProperties() const;
    std::int16_t GetTotalEnumDeclarations() const;
    std::int16_t GetTotalTypesDeclarations() const;
    std::int16_t GetTotalEventsDefined() const;
    std::int16_t GetTotalSubDeclared() const;
    std::int16_t GetTotalFunctionsDeclared() const;

    std::string MemberFilePath() const;
    // Unlike a class, a user control also gets control_types, the inventory of its designer
    // description.
    MemberMetrics ScanAll() const;

  private:
    std::string name_;
};

}  // namespace larkspan
