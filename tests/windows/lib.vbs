' Checks shared by the Windows tests (VBScript under cscript). Every test
' file is run as this file, then the test's own lines, then "Finish".
'
' The script's own lines run under On Error Resume Next: a call that fails
' sets Err and the next statement runs. The procedures here have no error
' handler of their own, so an unexpected error ends the procedure and the
' caller's next statement sees it (StepDone). Every check is counted twice:
' Planned when it starts, Passed when it ran to its end and held, so a
' check cut short by an unexpected error leaves Passed short of Planned,
' which fails the run.
Option Explicit
On Error Resume Next

Dim Planned, Passed, Failed, Generated, Promised, Scope
Planned = 0 : Passed = 0 : Failed = 0 : Generated = 0 : Promised = 0 : Scope = ""

Sub Fail(what)
    Failed = Failed + 1
    WScript.Echo "FAIL [" & Scope & "] " & what
End Sub

Function Show(value)
    If IsObject(value) Then
        Show = "<object " & TypeName(value) & ">"
    ElseIf IsArray(value) Then
        Show = "<array " & TypeName(value) & ">"
    ElseIf IsEmpty(value) Then
        Show = "<Empty>"
    ElseIf IsNull(value) Then
        Show = "<Null>"
    Else
        Show = """" & CStr(value) & """ (" & TypeName(value) & ")"
    End If
End Function

' The interface widths and members, written from the interface tables:
' each kind lists its members with the TypeName a script sees.
Dim Widths, Kinds
Set Widths = CreateObject("Scripting.Dictionary")
Widths.CompareMode = vbTextCompare
Set Kinds = CreateObject("Scripting.Dictionary")

Sub Define(kind, list)
    Dim entry, parts, names
    names = Array()
    For Each entry In Split(list, " ")
        If entry <> "" Then
            parts = Split(entry, ":")
            Widths.Add kind & "." & parts(0), parts(1)
            ReDim Preserve names(UBound(names) + 1)
            names(UBound(names)) = parts(0)
        End If
    Next
    Kinds.Add kind, names
End Sub

Define "project", "ProjectPath:String ProjectType:String GetProjectTitle:String " & _
    "GetProjectName:String GetStartUp:String GetHelpFile:String GetProjectDescription:String " & _
    "GetVersionCompanyName:String GetVersionFileDescription:String " & _
    "GetVersionLegalCopyright:String GetVersionLegalTrademarks:String " & _
    "GetVersionProductName:String GetIconForm:String GetExeName32:String " & _
    "GetCompatibleEXE32:String GetMajorVersion:Integer GetMinorVersion:Integer " & _
    "GetRevisionVersion:Integer GetAutoIncrementVersion:Integer GetOptimizationType:Integer " & _
    "GetCompilationType:Integer GetMaxNumberOfThreads:Integer GetThreadPerObject:Integer " & _
    "GetThreadingModel:Integer GetProjectObjects:String() GetProjectReferences:String()"
Define "form", "GetFormName:String GetTotalLinesInForm:Long GetCommentedLines:Long " & _
    "GetBlankLines:Long GetTotalVariableDeclarations:Long GetVBFformName:String " & _
    "GetTotalControls:Integer GetTotalMenusUsed:Integer GetTotalFunctions:Integer " & _
    "GetPrivateFunctions:Integer GetObjectsOfForm:String() GetTotalEnumDeclarations:Long " & _
    "GetTotalTypesDeclarations:Long GetTotalSubDeclared:Long GetTotalFunctionsDeclared:Long"
Define "class", "GetClassName:String GetTotalLinesInClass:Long GetCommentedLines:Long " & _
    "GetBlankLines:Long GetTotalVariableDeclarations:Long GetVBClassName:String " & _
    "GetTotalFunctions:Integer GetPrivateFunctions:Integer TotalGetProperties:Integer " & _
    "TotalLetProperties:Integer GetTotalEnumDeclarations:Integer " & _
    "GetTotalTypesDeclarations:Integer GetTotalEventsDefined:Integer " & _
    "GetTotalSubDeclared:Integer GetTotalFunctionsDeclared:Integer"
Define "module", "GetModuleName:String GetTotalLinesInModule:Long GetCommentedLines:Long " & _
    "GetBlankLines:Long GetTotalVariableDeclarations:Long GetVBModuleName:String " & _
    "GetTotalFunctions:Integer GetPrivateFunctions:Integer GetTotalEnumDeclarations:Integer " & _
    "GetTotalSubDeclared:Integer GetTotalFunctionsDeclared:Integer"
Define "control", "GetControlName:String GetTotalLinesInControl:Long GetCommentedLines:Long " & _
    "GetBlankLines:Long GetTotalVariableDeclarations:Long GetVBControlName:String " & _
    "GetTotalFunctions:Integer GetPrivateFunctions:Integer TotalGetProperties:Integer " & _
    "TotalLetProperties:Integer GetTotalEnumDeclarations:Integer " & _
    "GetTotalTypesDeclarations:Integer GetTotalEventsDefined:Integer " & _
    "GetTotalSubDeclared:Integer GetTotalFunctionsDeclared:Integer"

' An expected failure: the error's number and description.
Class ExpectedFailure
    Public Number
    Public Description
End Class

Function Failure(number, description)
    Dim f
    Set f = New ExpectedFailure
    f.Number = number
    f.Description = description
    Set Failure = f
End Function

' The members checked for the object in hand (BeginObject .. EndObject).
Dim CurrentKind, Covered
Set Covered = CreateObject("Scripting.Dictionary")
Covered.CompareMode = vbTextCompare

Sub BeginObject(kind, label)
    CurrentKind = kind
    Scope = label
    Covered.RemoveAll
End Sub

' Every member of the kind was checked once.
Sub EndObject()
    Dim name
    Planned = Planned + 1
    Generated = Generated + 1
    For Each name In Kinds(CurrentKind)
        If Not Covered.Exists(name) Then Fail "no check of " & name : Exit Sub
    Next
    If Covered.Count <> UBound(Kinds(CurrentKind)) + 1 Then Fail "checks of members the kind does not have" : Exit Sub
    Passed = Passed + 1
End Sub

' A value of the width: its TypeName ("Integer", "Long", "String"); for
' "String()", a string array: VarType vbArray + vbString (the script
' engine may name every array "Variant()").
Function HasWidth(value, width)
    If width = "String()" Then
        HasWidth = (VarType(value) = vbArray + vbString)
    Else
        HasWidth = (TypeName(value) = width)
    End If
End Function

' One member's result: value with the call's error (number, source,
' description) against expected: a value, an array of texts or a Failure.
' The value's TypeName must be the member's width.
Sub Check(name, value, number, source, description, expected)
    Planned = Planned + 1
    Generated = Generated + 1
    If Covered.Exists(name) Then Fail name & " checked twice" : Exit Sub
    Covered.Add name, True
    If Not Widths.Exists(CurrentKind & "." & name) Then Fail name & " is not a member of " & CurrentKind : Exit Sub
    If IsObject(expected) Then
        If number <> expected.Number Or description <> expected.Description Or source <> "Larkspan" Then
            Fail name & ": error " & number & " """ & description & """ from """ & source & _
                """, expected " & expected.Number & " """ & expected.Description & """ from ""Larkspan"""
            Exit Sub
        End If
        If Not IsEmpty(value) Then Fail name & ": a failing call gave " & Show(value) : Exit Sub
    Else
        If number <> 0 Then Fail name & ": error " & number & " " & description & " (" & source & ")" : Exit Sub
        If Not HasWidth(value, Widths(CurrentKind & "." & name)) Then
            Fail name & ": TypeName " & TypeName(value) & " (VarType " & VarType(value) & _
                "), expected " & Widths(CurrentKind & "." & name)
            Exit Sub
        End If
        ' A string array's elements are compared by string_arrays.exe: the
        ' script engine reads the elements of Variant arrays only.
        If IsArray(expected) Then
        ElseIf value <> expected Then
            Fail name & ": " & Show(value) & ", expected " & Show(expected)
            Exit Sub
        End If
    End If
    Passed = Passed + 1
End Sub

' A condition written by a test.
Sub Expect(condition, what)
    Planned = Planned + 1
    If condition Then Passed = Passed + 1 Else Fail what
End Sub

' The error of the call just made: number, source and description.
Sub ExpectError(what, number, source, description, wantNumber, wantSource, wantDescription)
    Planned = Planned + 1
    If number = wantNumber And source = wantSource And description = wantDescription Then
        Passed = Passed + 1
    Else
        Fail what & ": error " & number & " """ & description & """ from """ & source & """, expected " & _
            wantNumber & " """ & wantDescription & """ from """ & wantSource & """"
    End If
End Sub

' A procedure of the test ran to its end: no error is left from it.
Sub StepDone(what, number, description)
    Planned = Planned + 1
    If number = 0 Then Passed = Passed + 1 Else Fail what & " stopped by error " & number & " " & description
End Sub

' The members of a collection by position and by key: the For loop over
' the count, Item(i), the default member c(i) and Item(key) in any letter
' case give the same object.
Sub WalkCollection(kind, c, keys)
    Dim n, i, walked
    Scope = kind & " collection"
    Select Case kind
        Case "forms" : n = c.CountForms
        Case "classes" : n = c.CountClasses
        Case "modules" : n = c.CountModules
        Case "controls" : n = c.CountControls
    End Select
    Expect TypeName(n) = "Integer", "the count is " & Show(n)
    Expect n = UBound(keys) + 1, "the count is " & Show(n) & ", expected " & (UBound(keys) + 1)
    walked = 0
    Select Case kind
        Case "forms"
            With c
                For i = 1 To .CountForms : CheckPosition c, i, keys : walked = walked + 1 : Next
            End With
        Case "classes"
            With c
                For i = 1 To .CountClasses : CheckPosition c, i, keys : walked = walked + 1 : Next
            End With
        Case "modules"
            With c
                For i = 1 To .CountModules : CheckPosition c, i, keys : walked = walked + 1 : Next
            End With
        Case "controls"
            With c
                For i = 1 To .CountControls : CheckPosition c, i, keys : walked = walked + 1 : Next
            End With
    End Select
    Expect walked = UBound(keys) + 1, "the For loop walked " & walked & " members"
End Sub

Sub CheckPosition(c, i, keys)
    Dim byIndex, byKey, byDefault, byOtherCase
    Set byIndex = c.Item(i)
    Set byKey = c.Item(keys(i - 1))
    Set byDefault = c(i)
    Set byOtherCase = c.Item(LCase(keys(i - 1)))
    Expect Not byIndex Is Nothing, "Item(" & i & ") is Nothing"
    Expect byIndex Is byKey, "Item(" & i & ") is not Item(""" & keys(i - 1) & """)"
    Expect byDefault Is byIndex, "c(" & i & ") is not Item(" & i & ")"
    Expect byOtherCase Is byIndex, "Item(""" & LCase(keys(i - 1)) & """) is not Item(" & i & ")"
End Sub

' The hand-counted answers of a fixture's expected.txt (the file every
' suite reads; tests/fixtures/README.md tells its shape). A block's name
' is the text after its kind ("[form Forms\frmMain.frm]": Forms\frmMain.frm)
' or the kind alone ("[project]": project).
Function BlockName(line)
    Dim title
    title = Mid(line, 2, Len(line) - 2)
    If InStr(title, " ") > 0 Then BlockName = Mid(title, InStr(title, " ") + 1) Else BlockName = title
End Function

' The value of key in the block named block (a member's name property, or
' "project"), as text. Empty, with a failed check, when the file has none.
Function Counted(folder, block, key)
    Dim file, line, inBlock, found
    Counted = Empty : inBlock = False : found = False
    Set file = CreateObject("Scripting.FileSystemObject").OpenTextFile(folder & "\expected.txt", 1)
    Do While Not file.AtEndOfStream And Not found
        line = file.ReadLine
        If Left(line, 1) = "[" Then
            inBlock = (BlockName(line) = block)
        ElseIf inBlock And Left(line, Len(key) + 1) = key & "=" Then
            Counted = Mid(line, Len(key) + 2) : found = True
        End If
    Loop
    file.Close
    Planned = Planned + 1
    If found Then Passed = Passed + 1 Else Fail folder & "\expected.txt has no " & key & " of " & block
End Function

' The name properties of the members of a kind (form, class, module,
' user_control), in the order of the project's collection.
Function CountedNames(folder, kind)
    Dim file, line, names
    Planned = Planned + 1
    names = Array()
    Set file = CreateObject("Scripting.FileSystemObject").OpenTextFile(folder & "\expected.txt", 1)
    Do While Not file.AtEndOfStream
        line = file.ReadLine
        If Left(line, Len(kind) + 2) = "[" & kind & " " Then
            ReDim Preserve names(UBound(names) + 1)
            names(UBound(names)) = BlockName(line)
        End If
    Loop
    file.Close
    CountedNames = names
    Passed = Passed + 1
End Function

' Promised: the number of Check and EndObject lines a generated file holds.
Sub Finish()
    If Promised > 0 Then
        Scope = "generated checks"
        Expect Generated = Promised, Generated & " generated checks ran, " & Promised & " were written"
    End If
    If Failed = 0 And Passed = Planned And Planned > 0 Then
        WScript.Echo "PASS " & Passed & " checks"
        WScript.Quit 0
    End If
    WScript.Echo "FAILED " & Failed & " of " & Planned & " checks (" & Passed & " passed, " & _
        (Planned - Passed - Failed) & " cut short by an unexpected error)"
    WScript.Quit 1
End Sub
