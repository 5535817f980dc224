' The idioms a script writes against the collections: the arguments of a
' property that takes none go to the default member of its object
' (p.ProjectForms(1) is p.ProjectForms.Item(1)), For Each over every kind
' of collection, and a bad index through both with its number, source and
' description.
Dim FixturesRoot, Normal, forms, classes, controls, p, m, n, names, name
FixturesRoot = WScript.Arguments(0)
Normal = FixturesRoot & "\normal"
forms = CountedNames(Normal, "form")
classes = CountedNames(Normal, "class")
controls = CountedNames(Normal, "user_control")

Scope = "a property's object takes the arguments"
Err.Clear : Set p = Nothing : Set p = CreateObject("Larkspan.ProjectBasics")
p.ProjectPath = FixturesRoot & "\normal\Normal.vbp"
StepDone "ProjectPath", Err.Number, Err.Description
Err.Clear : Set m = Nothing : Set m = p.ProjectForms(1)
Expect Err.Number = 0 And Not m Is Nothing, "p.ProjectForms(1): error " & Err.Number & " " & Err.Description
Expect m Is p.ProjectForms.Item(1), "p.ProjectForms(1) is not p.ProjectForms.Item(1)"
Err.Clear : n = Empty : n = p.ProjectForms("E2").GetFormName
Expect Err.Number = 0 And n = forms(1), "p.ProjectForms(""E2"").GetFormName: " & Show(n) & ", error " & Err.Number
Err.Clear : n = Empty : n = p.ProjectClasses(1).TotalGetProperties
Expect Err.Number = 0 And CStr(n) = Counted(Normal, classes(0), "property_gets") _
    And TypeName(n) = "Integer", "p.ProjectClasses(1).TotalGetProperties: " & Show(n) & ", error " & Err.Number
Err.Clear : Set m = Nothing : Set m = p.ProjectModules("e1")
Expect Err.Number = 0 And m Is p.ProjectModules.Item(1), "p.ProjectModules(""e1"") is not Item(1): error " & Err.Number
Err.Clear : n = Empty : n = p.ProjectControls(1).GetControlName
Expect Err.Number = 0 And n = controls(0), "p.ProjectControls(1).GetControlName: " & Show(n) & ", error " & Err.Number

Scope = "a bad index through the property"
Err.Clear : Set m = Nothing : Set m = p.ProjectForms(99)
ExpectError "p.ProjectForms(99)", Err.Number, Err.Source, Err.Description, 9, "Larkspan", "Subscript out of range"
Err.Clear : Set m = Nothing : Set m = p.ProjectClasses(0)
ExpectError "p.ProjectClasses(0)", Err.Number, Err.Source, Err.Description, 9, "Larkspan", "Subscript out of range"
Err.Clear : Set m = Nothing : Set m = p.ProjectModules("E9")
ExpectError "p.ProjectModules(""E9"")", Err.Number, Err.Source, Err.Description, 5, "Larkspan", "Invalid procedure call or argument"
Err.Clear : Set m = Nothing : Set m = p.ProjectControls(Null)
ExpectError "p.ProjectControls(Null)", Err.Number, Err.Source, Err.Description, 13, "Larkspan", "Type mismatch"
' A text has no default member: "Object not a collection".
Err.Clear : n = Empty : n = p.GetProjectTitle(1)
Expect Err.Number = 451 And IsEmpty(n), "p.GetProjectTitle(1) gave " & Show(n) & ", error " & Err.Number & " " & Err.Description

' For Each gives every member in position order, the same object Item gives.
Sub WalkEach(label, c, expected)
    Dim member, i
    i = 0
    For Each member In c
        i = i + 1
        Expect member Is c.Item(i), label & ": member " & i & " of the walk is not Item(" & i & ")"
    Next
    Expect i = expected, label & ": For Each walked " & i & " members, expected " & expected
End Sub

' Every collection kind of a project, with the counts of its expected.txt.
Sub WalkProject(file)
    Dim q, folder
    Set q = CreateObject("Larkspan.ProjectBasics")
    q.ProjectPath = FixturesRoot & file
    folder = FixturesRoot & Left(file, InStrRev(file, "\") - 1)
    WalkEach file & " forms", q.ProjectForms, UBound(CountedNames(folder, "form")) + 1
    WalkEach file & " classes", q.ProjectClasses, UBound(CountedNames(folder, "class")) + 1
    WalkEach file & " modules", q.ProjectModules, UBound(CountedNames(folder, "module")) + 1
    WalkEach file & " controls", q.ProjectControls, UBound(CountedNames(folder, "user_control")) + 1
End Sub

Scope = "For Each"
Err.Clear : WalkProject "\normal\Normal.vbp"
StepDone "For Each over Normal.vbp", Err.Number, Err.Description
Err.Clear : WalkProject "\nomembers\NoMembers.vbp"
StepDone "For Each over NoMembers.vbp", Err.Number, Err.Description
Err.Clear : WalkProject "\edge\Edge.vbp"
StepDone "For Each over Edge.vbp", Err.Number, Err.Description
' A member whose file is missing is walked like any other.
Err.Clear : WalkProject "\paths\Paths.vbp"
StepDone "For Each over Paths.vbp", Err.Number, Err.Description
n = ""
For Each name In forms
    n = n & name & "|"
Next
Err.Clear : names = ""
For Each m In p.ProjectForms
    names = names & m.GetFormName & "|"
Next
Expect Err.Number = 0 And names = n, "the forms walked: " & Show(names) & ", expected " & Show(n) & ", error " & Err.Number
' The walk keeps the collection alive: nothing else holds it here.
n = ""
For Each name In classes
    n = n & Counted(Normal, name, "declared_name") & "|"
Next
Err.Clear : p.ProjectPath = FixturesRoot & "\normal\Normal.vbp"
names = ""
For Each m In CreateObject("Larkspan.ClassCollection")
    names = names & m.GetVBClassName & "|"
Next
Expect Err.Number = 0 And names = n, "a collection only the walk holds: " & Show(names) & ", expected " & Show(n) & ", error " & Err.Number
