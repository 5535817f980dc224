' The idioms a script writes against the collections: the arguments of a
' property that takes none go to the default member of its object
' (p.ProjectForms(1) is p.ProjectForms.Item(1)), For Each over every kind
' of collection, and a bad index through both with its number, source and
' description.
Dim FixturesRoot, p, m, n, names
FixturesRoot = WScript.Arguments(0)

Scope = "a property's object takes the arguments"
Err.Clear : Set p = Nothing : Set p = CreateObject("Larkspan.ProjectBasics")
p.ProjectPath = FixturesRoot & "\normal\Normal.vbp"
StepDone "ProjectPath", Err.Number, Err.Description
Err.Clear : Set m = Nothing : Set m = p.ProjectForms(1)
Expect Err.Number = 0 And Not m Is Nothing, "p.ProjectForms(1): error " & Err.Number & " " & Err.Description
Expect m Is p.ProjectForms.Item(1), "p.ProjectForms(1) is not p.ProjectForms.Item(1)"
Err.Clear : n = Empty : n = p.ProjectForms("E2").GetFormName
Expect Err.Number = 0 And n = "Forms\frmAbout.frm", "p.ProjectForms(""E2"").GetFormName: " & Show(n) & ", error " & Err.Number
Err.Clear : n = Empty : n = p.ProjectClasses(1).TotalGetProperties
Expect Err.Number = 0 And CStr(n) = Counted(FixturesRoot & "\normal", "Classes\clsOrder.cls", "property_gets") _
    And TypeName(n) = "Integer", "p.ProjectClasses(1).TotalGetProperties: " & Show(n) & ", error " & Err.Number
Err.Clear : Set m = Nothing : Set m = p.ProjectModules("e1")
Expect Err.Number = 0 And m Is p.ProjectModules.Item(1), "p.ProjectModules(""e1"") is not Item(1): error " & Err.Number
Err.Clear : n = Empty : n = p.ProjectControls(1).GetControlName
Expect Err.Number = 0 And n = "Controls\ctlDial.ctl", "p.ProjectControls(1).GetControlName: " & Show(n) & ", error " & Err.Number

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

' Every collection kind of a project; counts: forms, classes, modules, controls.
Sub WalkProject(file, counts)
    Dim q
    Set q = CreateObject("Larkspan.ProjectBasics")
    q.ProjectPath = FixturesRoot & file
    WalkEach file & " forms", q.ProjectForms, counts(0)
    WalkEach file & " classes", q.ProjectClasses, counts(1)
    WalkEach file & " modules", q.ProjectModules, counts(2)
    WalkEach file & " controls", q.ProjectControls, counts(3)
End Sub

Scope = "For Each"
Err.Clear : WalkProject "\normal\Normal.vbp", Array(2, 1, 1, 1)
StepDone "For Each over Normal.vbp", Err.Number, Err.Description
Err.Clear : WalkProject "\nomembers\NoMembers.vbp", Array(0, 0, 0, 0)
StepDone "For Each over NoMembers.vbp", Err.Number, Err.Description
Err.Clear : WalkProject "\edge\Edge.vbp", Array(3, 2, 1, 1)
StepDone "For Each over Edge.vbp", Err.Number, Err.Description
' A member whose file is missing is walked like any other.
Err.Clear : WalkProject "\paths\Paths.vbp", Array(2, 1, 1, 1)
StepDone "For Each over Paths.vbp", Err.Number, Err.Description
Err.Clear : names = ""
For Each m In p.ProjectForms
    names = names & m.GetFormName & "|"
Next
Expect Err.Number = 0 And names = "Forms\frmMain.frm|Forms\frmAbout.frm|", "the forms walked: " & Show(names) & ", error " & Err.Number
' The walk keeps the collection alive: nothing else holds it here.
Err.Clear : p.ProjectPath = FixturesRoot & "\normal\Normal.vbp"
names = ""
For Each m In CreateObject("Larkspan.ClassCollection")
    names = names & m.GetVBClassName & "|"
Next
Expect Err.Number = 0 And names = "clsOrder|", "a collection only the walk holds: " & Show(names) & ", error " & Err.Number
