' Every class is created by its ProgID. Before a project path is set on
' this thread the collections cannot fill themselves; after it they hold
' the project's members. The objects' type information names their
' interfaces.
Dim FixturesRoot, Normal, forms, names, name, o, p, f, n, about
FixturesRoot = WScript.Arguments(0)
Normal = FixturesRoot & "\normal"
forms = CountedNames(Normal, "form")
names = Array("ProjectBasics", "ProjectForm", "FormCollection", "ClassCollection", "ProjectClass", _
              "ModuleCollection", "ProjectModule", "ControlCollection", "ProjectControl")

Scope = "before any project path"
For Each name In Array("FormCollection", "ClassCollection", "ModuleCollection", "ControlCollection")
    Err.Clear : Set o = Nothing : Set o = CreateObject("Larkspan." & name)
    ' The factory's failure reaches the script as "can't create object".
    Expect Err.Number = 429 And o Is Nothing, "CreateObject(""Larkspan." & name & """) gave " & Err.Number
Next
Err.Clear : Set f = Nothing : Set f = CreateObject("Larkspan.ProjectForm")
Expect Err.Number = 0 And TypeName(f) = "_ProjectForm", "a form created directly: " & Err.Number & " " & TypeName(f)
Err.Clear : n = Empty : n = f.GetFormName
Expect Err.Number = 0 And n = "", "a new form's name is " & Show(n)
Err.Clear : n = Empty : n = f.GetTotalLinesInForm
ExpectError "a new form's lines", Err.Number, Err.Source, Err.Description, 75, "Larkspan", "Path/File access error"

Scope = "after a project path"
Err.Clear : Set p = Nothing : Set p = CreateObject("Larkspan.ProjectBasics")
p.ProjectPath = FixturesRoot & "\normal\Normal.vbp"
StepDone "ProjectPath", Err.Number, Err.Description
For Each name In names
    Err.Clear : Set o = Nothing : Set o = CreateObject("Larkspan." & name)
    Expect Err.Number = 0 And Not o Is Nothing, "CreateObject(""Larkspan." & name & """): error " & Err.Number
    ' The type information is the registered library's interface.
    Expect TypeName(o) = "_" & name, "TypeName of a new " & name & " is " & TypeName(o)
Next
Err.Clear : Set o = Nothing : Set o = CreateObject("Larkspan.FormCollection")
n = Empty : n = o.CountForms
Expect n = UBound(forms) + 1, "a FormCollection created directly holds " & Show(n) & " forms"
Err.Clear : Set o = Nothing : Set o = CreateObject("Larkspan.ControlCollection")
n = Empty : n = o.CountControls
Expect n = UBound(CountedNames(Normal, "user_control")) + 1, "a ControlCollection created directly holds " & Show(n) & " controls"
' A form created directly and named reads its file against the project.
about = forms(1)
Err.Clear : f.GetFormName = about
n = Empty : n = f.GetTotalLinesInForm
Expect Err.Number = 0 And CStr(n) = Counted(Normal, about, "total_lines") _
    And TypeName(n) = "Long", "a named form's lines: " & Show(n)
n = Empty : n = f.GetVBFformName
Expect n = Counted(Normal, about, "declared_name"), "a named form's declared name: " & Show(n)
' A class name that is not registered.
Err.Clear : Set o = Nothing : Set o = CreateObject("Larkspan.NoSuchClass")
Expect Err.Number = 429, "an unknown ProgID gave " & Err.Number
