' The errors a script sees: number, source and description of -223, 53,
' 62, 9, 5 and 13, and that ProjectPath leaves the caller's text alone.
Dim FixturesRoot, p, c, m, v, path, names
FixturesRoot = WScript.Arguments(0)

Scope = "-223 before a path"
Err.Clear : Set p = Nothing : Set p = CreateObject("Larkspan.ProjectBasics")
Err.Clear : v = Empty : v = p.GetProjectTitle
ExpectError "GetProjectTitle", Err.Number, Err.Source, Err.Description, -223, "ProjectBasics DLL", "Project Path Not Set"
Err.Clear : v = Empty : v = p.GetMajorVersion
ExpectError "GetMajorVersion", Err.Number, Err.Source, Err.Description, -223, "ProjectBasics DLL", "Project Path Not Set"
Err.Clear : v = Empty : v = p.ProjectPath
Expect Err.Number = 0 And v = "", "ProjectPath of a new object: " & Show(v) & ", error " & Err.Number

Scope = "53"
Err.Clear : p.ProjectPath = FixturesRoot & "\normal\NoSuchProject.vbp"
ExpectError "a missing project file", Err.Number, Err.Source, Err.Description, 53, "Larkspan", "File not found"
Err.Clear : p.ProjectPath = FixturesRoot & "\paths\Paths.vbp"
StepDone "ProjectPath of Paths.vbp", Err.Number, Err.Description
Err.Clear : Set c = Nothing : Set c = p.ProjectForms
Set m = Nothing : Set m = c.Item("E2")
Err.Clear : v = Empty : v = m.GetFormName
names = CountedNames(FixturesRoot & "\paths", "form")
Expect v = names(1), "the missing member is " & Show(v)
Err.Clear : v = Empty : v = m.GetTotalLinesInForm
ExpectError "a missing member file", Err.Number, Err.Source, Err.Description, 53, "Larkspan", "File not found"

Scope = "62"
Err.Clear : p.ProjectPath = FixturesRoot & "\edge\Edge.vbp"
StepDone "ProjectPath of Edge.vbp", Err.Number, Err.Description
' The collections are the old project's until Refresh.
Err.Clear : p.Refresh
StepDone "Refresh", Err.Number, Err.Description
Err.Clear : Set c = Nothing : Set c = p.ProjectForms
Set m = Nothing : Set m = c.Item(1)
Err.Clear : v = Empty : v = m.GetTotalLinesInForm
ExpectError "a header that never ends", Err.Number, Err.Source, Err.Description, 62, "Larkspan", "Input past end of file"

Scope = "9, 5 and 13 of Item"
Err.Clear : Set m = Nothing : Set m = c.Item(99)
ExpectError "Item(99)", Err.Number, Err.Source, Err.Description, 9, "Larkspan", "Subscript out of range"
Err.Clear : Set m = Nothing : Set m = c.Item(0)
ExpectError "Item(0)", Err.Number, Err.Source, Err.Description, 9, "Larkspan", "Subscript out of range"
Err.Clear : Set m = Nothing : Set m = c.Item(-1)
ExpectError "Item(-1)", Err.Number, Err.Source, Err.Description, 9, "Larkspan", "Subscript out of range"
Err.Clear : Set m = Nothing : Set m = c.Item("E99")
ExpectError "Item(""E99"")", Err.Number, Err.Source, Err.Description, 5, "Larkspan", "Invalid procedure call or argument"
Err.Clear : Set m = Nothing : Set m = c.Item("1")
ExpectError "Item(""1"")", Err.Number, Err.Source, Err.Description, 5, "Larkspan", "Invalid procedure call or argument"
Err.Clear : Set m = Nothing : Set m = c.Item(Null)
ExpectError "Item(Null)", Err.Number, Err.Source, Err.Description, 13, "Larkspan", "Type mismatch"
Err.Clear : Set m = Nothing : Set m = c.Item(Empty)
ExpectError "Item(Empty)", Err.Number, Err.Source, Err.Description, 13, "Larkspan", "Type mismatch"
' Positions from other numbers: rounded half to even.
Err.Clear : Set m = Nothing : Set m = c.Item(1.5)
Expect Err.Number = 0 And m Is c.Item(2), "Item(1.5) is not Item(2): " & Err.Number
Err.Clear : Set m = Nothing : Set m = c.Item(2.5)
Expect Err.Number = 0 And m Is c.Item(2), "Item(2.5) is not Item(2): " & Err.Number
Err.Clear : Set m = Nothing : Set m = c.Item(CByte(3))
Expect Err.Number = 0 And m Is c.Item(3), "Item(CByte(3)) is not Item(3): " & Err.Number

Scope = "ProjectPath by reference"
path = FixturesRoot & "\normal\Normal.vbp"
Err.Clear : p.ProjectPath = path
Expect Err.Number = 0 And path = FixturesRoot & "\normal\Normal.vbp", "the caller's text became " & Show(path)
Err.Clear : v = Empty : v = p.ProjectPath
Expect v = path, "ProjectPath reads back " & Show(v)
