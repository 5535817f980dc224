#!/usr/bin/env python3
"""Writes generated VB6 code bases for the benchmarks.

Every file is CR LF text as the VB6 IDE writes it: project files with
references, component and member lines (members in Forms\\, Classes\\,
Modules\\ and Controls\\ subfolders, a few shared modules reached through
..\\Common\\), forms with nested controls, font blocks and menus, classes and
user controls with properties and events, modules with Declares, Enums and
Types. The output depends only on the options and --seed.

  gen_corpus.py --out DIR --projects 50 --lines 1000000
      DIR/ProjNNN/ProjNNN.vbp and its members; DIR/members.txt lists every
      member file (paths relative to DIR, one per member line of a project,
      so a shared module appears once per project that uses it);
      DIR/projects.txt lists the project files.
  gen_corpus.py --out DIR --projects 5 --members 40 --lines 100000
      a fixed number of members per project (the lines are spread over them).
  gen_corpus.py --out DIR --projects 20 --lines 500000 --largest 0.6
      the first project holds 60 % of the lines, the others share the rest.
  gen_corpus.py --out DIR --huge-file 1G [--huge-kind module]
      one project with a single member file of about that many bytes,
      written in constant memory.
  gen_corpus.py --single class --lines 2000 --out FILE
      one member file of the given kind and about that many lines.
"""

import argparse
import os
import random
import sys

CRLF = "\r\n"

WORDS = (
    "Order Customer Invoice Stock Item Price Account Ledger Report Print Export Import "
    "Supplier Address Payment Tax Discount Batch Queue Cache Setting User Login Audit "
    "Record Field Grid Detail Header Total Balance Period Journal Entry Product Region "
    "Warehouse Shipment Carrier Contact Note Task Schedule Status Option Filter Search"
).split()
VERBS = (
    "Load Save Refresh Validate Calculate Update Delete Find Open Close Build Parse "
    "Format Apply Reset Show Hide Check Read Write Post Merge Sort Clear Fill Lock"
).split()
TYPES = ("Long", "Integer", "String", "Boolean", "Double", "Currency", "Date", "Variant", "Single", "Byte")
CONTROLS = (
    ("VB.TextBox", "txt"),
    ("VB.Label", "lbl"),
    ("VB.CommandButton", "cmd"),
    ("VB.CheckBox", "chk"),
    ("VB.ComboBox", "cbo"),
    ("VB.ListBox", "lst"),
    ("VB.Timer", "tmr"),
    ("VB.Image", "img"),
    ("MSComctlLib.ListView", "lvw"),
    ("MSComctlLib.TreeView", "tvw"),
    ("MSComctlLib.StatusBar", "sbr"),
    ("MSComDlg.CommonDialog", "dlg"),
)
CONTAINERS = (("VB.Frame", "fra"), ("VB.PictureBox", "pic"))
COMPONENTS = (
    ("{831FDD16-0C5C-11D2-A9FC-0000F8754DA1}", "2.0", "MSCOMCTL.OCX", "MSComctlLib"),
    ("{F9043C88-F6F2-101A-A3C9-08002B2F49FB}", "1.2", "COMDLG32.OCX", "MSComDlg"),
    ("{86CF1D34-0C5F-11D2-A9FC-0000F8754DA1}", "2.0", "MSCOMCT2.OCX", "MSComCtl2"),
    ("{3B7C8863-D78F-101B-B9B5-04021C009402}", "1.2", "RICHTX32.OCX", "RichTextLib"),
)
REFERENCES = (
    "*\\G{00020430-0000-0000-C000-000000000046}#2.0#0#..\\..\\..\\..\\Windows\\SysWOW64\\stdole2.tlb#OLE Automation",
    "*\\G{420B2830-E718-11CF-893D-00A0C9054228}#1.0#0#..\\..\\..\\..\\Windows\\SysWOW64\\scrrun.dll#Microsoft Scripting Runtime",
    "*\\G{2A75196C-D9EB-4129-B803-931327F72D5C}#2.8#0#..\\..\\..\\..\\Program Files (x86)\\Common Files\\System\\ado\\msado28.tlb#Microsoft ActiveX Data Objects 2.8 Library",
    "*\\G{00000600-0000-0010-8000-00AA006D2EA4}#6.0#0#..\\..\\..\\..\\Program Files (x86)\\Common Files\\System\\ado\\msadox.dll#Microsoft ADO Ext. 6.0 for DDL and Security",
)
DECLARES = (
    'Private Declare Function GetTickCount Lib "kernel32" () As Long',
    'Public Declare Sub Sleep Lib "kernel32" (ByVal dwMilliseconds As Long)',
    'Private Declare Function GetDriveType Lib "kernel32" Alias "GetDriveTypeA" (ByVal nDrive As String) As Long',
    'Private Declare Function SendMessage Lib "user32" Alias "SendMessageA" (ByVal hWnd As Long, ByVal wMsg As Long, _',
    'Public Declare Function GetPrivateProfileString Lib "kernel32" Alias "GetPrivateProfileStringA" (ByVal lpApplicationName As String, ByVal lpKeyName As Any, ByVal lpDefault As String, ByVal lpReturnedString As String, ByVal nSize As Long, ByVal lpFileName As String) As Long',
    'Private Declare Sub CopyMemory Lib "kernel32" Alias "RtlMoveMemory" (Destination As Any, Source As Any, ByVal Length As Long)',
    'Declare Function ShellExecute Lib "shell32.dll" Alias "ShellExecuteA" (ByVal hwnd As Long, ByVal lpOperation As String, ByVal lpFile As String, ByVal lpParameters As String, ByVal lpDirectory As String, ByVal nShowCmd As Long) As Long',
)


class Writer:
    """Collects CR LF lines and counts them."""

    def __init__(self):
        self.parts = []
        self.lines = 0

    def add(self, text=""):
        self.parts.append(text)
        self.parts.append(CRLF)
        self.lines += 1

    def text(self):
        return "".join(self.parts)


class Code:
    """Generates declarations and procedures with a seeded random source."""

    def __init__(self, rng, libraries=("VB",)):
        self.rng = rng
        self.serial = 0
        # the controls a form may hold: the built-in ones and those of its components
        self.palette = [c for c in CONTROLS if c[0].split(".")[0] in libraries]

    def name(self, prefix=""):
        self.serial += 1
        r = self.rng
        return "%s%s%s%d" % (prefix, r.choice(WORDS), r.choice(WORDS), self.serial)

    def typ(self):
        return self.rng.choice(TYPES)

    def comment_block(self, w, title):
        w.add("'" + "-" * 60)
        w.add("' " + title)
        w.add("' Purpose: %s the %s records, see the %s notes." % (
            self.rng.choice(VERBS).lower(), self.rng.choice(WORDS).lower(), self.rng.choice(WORDS).lower()))
        w.add("'" + "-" * 60)

    def enum(self, w, visibility):
        name = self.name("e")
        w.add(("%s Enum %s" % (visibility, name)).strip())
        for i in range(self.rng.randint(2, 7)):
            w.add("    %s%s = %d" % (name[:4], self.rng.choice(WORDS), i))
        w.add("End Enum")
        w.add()

    def udt(self, w, visibility):
        w.add(("%s Type %s" % (visibility, self.name("t"))).strip())
        for _ in range(self.rng.randint(2, 6)):
            t = self.typ()
            if t == "String" and self.rng.random() < 0.4:
                t = "String * %d" % self.rng.choice((8, 16, 32, 255))
            w.add("    %s As %s" % (self.rng.choice(WORDS), t))
        w.add("End Type")
        w.add()

    def declaration(self, w, visibility):
        r = self.rng.random()
        if r < 0.15:
            w.add('%s Const %s As String = "%s, %s"' % (
                visibility, self.name("C_").upper(), self.rng.choice(WORDS), self.rng.choice(WORDS)))
        elif r < 0.25:
            w.add("%s Const %s = %d, %s = %d" % (
                visibility, self.name("K_").upper(), self.rng.randint(0, 99), self.name("K_").upper(),
                self.rng.randint(100, 999)))
        elif r < 0.35:
            w.add("%s %s(1 To %d, 1 To %d) As %s" % (
                visibility, self.name("ma"), self.rng.randint(2, 9), self.rng.randint(2, 9), self.typ()))
        elif r < 0.45:
            w.add("%s %s As %s, %s As %s" % (visibility, self.name("m_"), self.typ(), self.name("m_"), self.typ()))
        elif r < 0.5:
            w.add("%s WithEvents %s As %s" % (visibility, self.name("mo"), self.rng.choice(("ADODB.Recordset", "Timer", "clsOrder"))))
        else:
            w.add("%s %s As %s   ' %s, %s" % (
                visibility, self.name("m_"), self.typ(), self.rng.choice(WORDS).lower(), self.rng.choice(WORDS).lower()))

    def statement(self, w, indent, local_vars):
        r = self.rng.random()
        pad = " " * indent
        v = self.rng.choice(local_vars) if local_vars else "x"
        if r < 0.12:
            w.add("%s%s = \"%s \"\"%s\"\", it's %s\"" % (pad, v, self.rng.choice(WORDS), self.rng.choice(WORDS),
                                                  self.rng.choice(WORDS).lower()))
        elif r < 0.22:
            w.add("%s' %s %s before the %s" % (pad, self.rng.choice(VERBS), self.rng.choice(WORDS).lower(),
                                              self.rng.choice(WORDS).lower()))
        elif r < 0.3:
            w.add()
        elif r < 0.4:
            w.add("%sIf %s > %d Then" % (pad, v, self.rng.randint(0, 500)))
            w.add("%s    %s = %s - %d   ' clamp" % (pad, v, v, self.rng.randint(1, 9)))
            w.add("%sElse" % pad)
            w.add("%s    Call %s%s(%s, %d)" % (pad, self.rng.choice(VERBS), self.rng.choice(WORDS), v,
                                             self.rng.randint(0, 9)))
            w.add("%sEnd If" % pad)
        elif r < 0.48:
            w.add("%sFor i = 1 To %d" % (pad, self.rng.randint(2, 100)))
            w.add("%s    %s = %s + Len(\"%s(\") * i" % (pad, v, v, self.rng.choice(WORDS)))
            w.add("%sNext i" % pad)
        elif r < 0.54:
            w.add("%sSelect Case %s" % (pad, v))
            for k in range(self.rng.randint(1, 4)):
                w.add("%s    Case %d" % (pad, k))
                w.add("%s        %s = %d" % (pad, v, k * 10))
            w.add("%s    Case Else" % pad)
            w.add("%s        Err.Raise vbObjectError + %d, \"%s\", \"Bad value\"" % (pad, self.rng.randint(1, 999),
                                                                              self.rng.choice(WORDS)))
            w.add("%sEnd Select" % pad)
        elif r < 0.6:
            w.add('%sMsgBox "%s failed: " & Err.Description, _' % (pad, self.rng.choice(VERBS)))
            w.add("%s       vbExclamation, App.Title" % pad)
        elif r < 0.66:
            w.add("%sDim %s As %s" % (pad, self.name("l"), self.typ()))
        elif r < 0.7:
            w.add("%sReDim Preserve a%s(%d)" % (pad, self.rng.choice(WORDS), self.rng.randint(1, 64)))
        else:
            w.add("%s%s = %s(%s, %d) & \"%s\"" % (pad, v, self.rng.choice(("Mid$", "Left$", "Right$", "Format$")),
                                                v, self.rng.randint(1, 9), self.rng.choice(WORDS)))

    def procedure(self, w, visibility, body_lines, is_function=None):
        r = self.rng
        if is_function is None:
            is_function = r.random() < 0.45
        kind = "Function" if is_function else "Sub"
        name = "%s%s%d" % (r.choice(VERBS), r.choice(WORDS), self.serial)
        self.serial += 1
        params = ", ".join(
            "%s %s As %s" % (r.choice(("ByVal", "ByRef", "Optional ByVal")), r.choice(WORDS)[0].lower() + r.choice(WORDS), self.typ())
            for _ in range(r.randint(0, 3)))
        ret = " As %s" % self.typ() if is_function else ""
        head = ("%s %s %s(%s)%s" % (visibility, kind, name, params, ret)).strip()
        if r.random() < 0.2:
            w.add("' %s: %s the %s" % (name, r.choice(VERBS).lower(), r.choice(WORDS).lower()))
        w.add(head)
        local_vars = []
        for _ in range(r.randint(0, 3)):
            v = self.name("s")
            local_vars.append(v)
            w.add("    Dim %s As %s" % (v, self.typ()))
        w.add("    On Error GoTo ErrHandler")
        start = w.lines
        while w.lines - start < body_lines:
            self.statement(w, 4, local_vars)
        if is_function:
            w.add("    %s = %s" % (name, local_vars[0] if local_vars else "0"))
        w.add("    Exit %s" % kind)
        w.add("ErrHandler:")
        w.add('    LogError "%s", Err.Number, Err.Description' % name)
        w.add("End %s" % kind)
        w.add()

    def property_set(self, w):
        r = self.rng
        field = self.name("m_")
        prop = field[2:]
        t = r.choice(("String", "Long", "Boolean", "Object", "Variant"))
        vis = "Public" if r.random() < 0.85 else "Friend"
        if t == "Object":
            w.add("%s Property Get %s() As Object" % (vis, prop))
            w.add("    Set %s = %s" % (prop, field))
            w.add("End Property")
            w.add()
            w.add("%s Property Set %s(ByVal vNewValue As Object)" % (vis, prop))
            w.add("    Set %s = vNewValue" % field)
            w.add("End Property")
        else:
            w.add("%s Property Get %s() As %s" % (vis, prop, t))
            w.add("    %s = %s" % (prop, field))
            w.add("End Property")
            w.add()
            if r.random() < 0.8:
                w.add("%s Property Let %s(ByVal vNewValue As %s)" % (vis, prop, t))
                w.add("    %s = vNewValue" % field)
                if r.random() < 0.5:
                    w.add('    RaiseEvent Changed("%s")' % prop)
                w.add("End Property")
        w.add()


def attribute_lines(w, name, creatable, predeclared, exposed):
    w.add('Attribute VB_Name = "%s"' % name)
    w.add("Attribute VB_GlobalNameSpace = False")
    w.add("Attribute VB_Creatable = %s" % creatable)
    w.add("Attribute VB_PredeclaredId = %s" % predeclared)
    w.add("Attribute VB_Exposed = %s" % exposed)


def font_block(w, rng, pad):
    w.add(pad + "BeginProperty Font ")
    w.add(pad + '   Name            =   "MS Sans Serif"')
    w.add(pad + "   Size            =   8.25")
    w.add(pad + "   Charset         =   0")
    w.add(pad + "   Weight          =   %d" % rng.choice((400, 700)))
    w.add(pad + "   Underline       =   0   'False")
    w.add(pad + "   Italic          =   0   'False")
    w.add(pad + "   Strikethrough   =   0   'False")
    w.add(pad + "EndProperty")


def control_block(w, rng, code, depth, budget):
    """One control (or a container holding others); returns controls written."""
    pad = "   " * depth
    if depth < 3 and rng.random() < 0.18 and budget > 3:
        cls, prefix = rng.choice(CONTAINERS)
    else:
        cls, prefix = rng.choice(code.palette)
    w.add("%sBegin %s %s%s%d " % (pad, cls, prefix, rng.choice(WORDS), code.serial))
    code.serial += 1
    inner = pad + "   "
    if cls not in ("VB.Timer", "MSComDlg.CommonDialog", "VB.Image"):
        w.add('%sCaption         =   "&%s"' % (inner, rng.choice(WORDS)))
    for prop in ("Height", "Left", "TabIndex", "Top", "Width"):
        w.add("%s%-16s=   %d" % (inner, prop, rng.randint(0, 9000)))
    if rng.random() < 0.35:
        font_block(w, rng, inner)
    count = 1
    if cls in ("VB.Frame", "VB.PictureBox"):
        for _ in range(rng.randint(1, 4)):
            count += control_block(w, rng, code, depth + 1, budget - count)
    w.add(pad + "End")
    return count


def menu_block(w, rng, code, depth, top):
    pad = "   " * depth
    w.add("%sBegin VB.Menu mnu%s%d " % (pad, rng.choice(WORDS), code.serial))
    code.serial += 1
    w.add('%s   Caption         =   "&%s"' % (pad, rng.choice(WORDS)))
    if not top and rng.random() < 0.3:
        w.add("%s   Shortcut        =   ^%s" % (pad, rng.choice("ONSPFXCV")))
    if top:
        for _ in range(rng.randint(2, 6)):
            menu_block(w, rng, code, depth + 1, False)
    w.add(pad + "End")


def code_body(w, rng, code, kind, target_lines):
    """The code section of a member, until it holds about target_lines lines."""
    w.add("Option Explicit")
    w.add()
    code.comment_block(w, "%s %s" % (kind, code.name()))
    if kind in ("class", "control"):
        for _ in range(rng.randint(1, 3)):
            w.add("Public Event %s(ByVal %s As String)" % (rng.choice(("Changed", "Progress", "Failed", "Done")) + str(code.serial), rng.choice(WORDS)))
            code.serial += 1
        w.add()
    if kind == "module" or rng.random() < 0.4:
        for d in rng.sample(DECLARES, rng.randint(1, 4)):
            w.add(d)
            if d.endswith("_"):
                w.add("    lParam As Any) As Long")
        w.add()
    for _ in range(rng.randint(0, 2)):
        code.enum(w, rng.choice(("Public", "Private", "")) if kind != "form" else "Private")
    if kind != "form" or rng.random() < 0.3:
        for _ in range(rng.randint(0, 2)):
            code.udt(w, "Private" if kind != "module" else rng.choice(("Public", "Private", "")))
    for _ in range(rng.randint(2, 10)):
        vis = rng.choice(("Private", "Private", "Dim", "Public", "Global" if kind == "module" else "Private"))
        code.declaration(w, vis)
    w.add()
    if kind in ("class", "control"):
        for _ in range(rng.randint(1, 5)):
            code.property_set(w)
    event_subs = ("Form_Load", "Form_Unload(Cancel As Integer)", "cmdOK_Click", "Timer1_Timer") if kind == "form" else ()
    for e in event_subs[: rng.randint(0, len(event_subs))]:
        w.add("Private Sub %s%s" % (e, "" if "(" in e else "()"))
        w.add("    %s%s" % (rng.choice(VERBS), rng.choice(WORDS)))
        w.add("End Sub")
        w.add()
    while w.lines < target_lines:
        vis = rng.choice(("Public", "Private", "Private", "", "Friend" if kind == "class" else "Public"))
        body = max(3, min(int(rng.expovariate(1 / 22.0)), target_lines - w.lines))
        code.procedure(w, vis, body)


def member_text(rng, kind, name, target_lines):
    """The whole source file of one member, as text."""
    used = rng.sample(COMPONENTS, rng.randint(0, 3)) if kind == "form" else []
    code = Code(rng, ("VB",) + tuple(lib for _, _, _, lib in used))
    w = Writer()
    if kind == "form":
        w.add("VERSION 5.00")
        for guid, ver, ocx, _ in used:
            w.add('Object = "%s#%s#0"; "%s"' % (guid, ver, ocx))
        mdi = rng.random() < 0.05
        w.add("Begin VB.%s %s " % ("MDIForm" if mdi else "Form", name))
        w.add('   Caption         =   "%s"' % name[3:])
        for prop in ("ClientHeight", "ClientLeft", "ClientTop", "ClientWidth"):
            w.add("   %-16s=   %d" % (prop, rng.randint(60, 9000)))
        w.add('   LinkTopic       =   "Form1"')
        w.add("   ScaleHeight     =   %d" % rng.randint(1000, 9000))
        w.add("   ScaleWidth      =   %d" % rng.randint(1000, 9000))
        w.add("   StartUpPosition =   3  'Windows Default")
        if rng.random() < 0.5:
            font_block(w, rng, "   ")
        n = 0
        goal = rng.randint(2, max(2, min(40, target_lines // 14)))
        while n < goal:
            n += control_block(w, rng, code, 1, goal - n)
        for _ in range(rng.randint(0, max(0, min(4, target_lines // 150)))):
            menu_block(w, rng, code, 1, True)
        w.add("End")
        attribute_lines(w, name, "False", "True", "False")
    elif kind == "class":
        w.add("VERSION 1.0 CLASS")
        w.add("BEGIN")
        w.add("  MultiUse = -1  'True")
        w.add("  Persistable = 0  'NotPersistable")
        w.add("  DataBindingBehavior = 0  'vbNone")
        w.add("  DataSourceBehavior  = 0  'vbNone")
        w.add("  MTSTransactionMode  = 0  'NotAnMTSObject")
        w.add("END")
        attribute_lines(w, name, "True", "False", "False")
    elif kind == "control":
        w.add("VERSION 5.00")
        w.add("Begin VB.UserControl %s " % name)
        for prop in ("ClientHeight", "ClientLeft", "ClientTop", "ClientWidth", "ScaleHeight", "ScaleWidth"):
            w.add("   %-16s=   %d" % (prop, rng.randint(0, 6000)))
        n = 0
        goal = rng.randint(1, max(1, min(8, target_lines // 25)))
        while n < goal:
            n += control_block(w, rng, code, 1, goal - n)
        w.add("End")
        attribute_lines(w, name, "True", "False", "True")
    else:
        w.add('Attribute VB_Name = "%s"' % name)
    code_body(w, rng, code, kind, target_lines)
    return w.text(), w.lines


KINDS = {
    # kind: (folder, extension, file prefix, share of the members)
    "form": ("Forms", ".frm", "frm", 0.30),
    "class": ("Classes", ".cls", "cls", 0.30),
    "module": ("Modules", ".bas", "mdl", 0.30),
    "control": ("Controls", ".ctl", "ctl", 0.10),
}


def write_bytes(path, text):
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    with open(path, "wb") as f:
        f.write(text.encode("cp1252"))


def project_text(rng, title, members, used_components):
    w = Writer()
    w.add("Type=Exe")
    for ref in REFERENCES[: rng.randint(1, len(REFERENCES))]:
        w.add("Reference=" + ref)
    for guid, ver, ocx, _ in used_components:
        w.add("Object=%s#%s#0; %s" % (guid, ver, ocx))
    for kind, vbp_path, declared in members:
        if kind == "form":
            w.add("Form=" + vbp_path)
        elif kind == "class":
            w.add("Class=%s; %s" % (declared, vbp_path))
        elif kind == "module":
            w.add("Module=%s; %s" % (declared, vbp_path))
        else:
            w.add("UserControl=" + vbp_path)
    forms = [d for k, _, d in members if k == "form"]
    w.add('Startup="%s"' % (forms[0] if forms else "Sub Main"))
    w.add('HelpFile=""')
    w.add('Title="%s"' % title)
    w.add('ExeName32="%s.exe"' % title)
    w.add('Command32=""')
    w.add('Name="%s"' % title)
    w.add('HelpContextID="0"')
    w.add('CompatibleMode="0"')
    w.add("MajorVer=%d" % rng.randint(1, 5))
    w.add("MinorVer=%d" % rng.randint(0, 20))
    w.add("RevisionVer=%d" % rng.randint(0, 300))
    w.add("AutoIncrementVer=0")
    w.add("ServerSupportFiles=0")
    w.add('VersionCompanyName="Northwind Traders"')
    w.add('VersionFileDescription="%s back office"' % title)
    w.add('VersionProductName="%s"' % title)
    w.add("CompilationType=0")
    w.add("OptimizationType=0")
    w.add("FavorPentiumPro(tm)=0")
    w.add("CodeViewDebugInfo=0")
    w.add("NoAliasing=0")
    w.add("BoundsCheck=0")
    w.add("OverflowCheck=0")
    w.add("FlPointCheck=0")
    w.add("FDIVCheck=0")
    w.add("UnroundedFP=0")
    w.add("StartMode=0")
    w.add("Unattended=0")
    w.add("Retained=0")
    w.add("ThreadPerObject=0")
    w.add("MaxNumberOfThreads=1")
    w.add()
    w.add("[MS Transaction Server]")
    w.add("AutoRefresh=1")
    return w.text()


def member_sizes(rng, count, total):
    """count member sizes (lines) that add up to about total, uneven like real code."""
    weights = [rng.lognormvariate(0, 0.8) for _ in range(count)]
    scale = total / sum(weights)
    return [max(12, int(x * scale)) for x in weights]


def project_lines(total_lines, projects, largest):
    """The lines of each project: even, or the first holding the share largest of them."""
    if largest is None or projects == 1:
        return [max(1, total_lines // projects)] * projects
    rest = max(1, int(total_lines * (1 - largest)) // (projects - 1))
    return [max(1, int(total_lines * largest))] + [rest] * (projects - 1)


def write_corpus(out, projects, total_lines, members_per_project, seed, case_mix, largest=None):
    rng = random.Random(seed)
    per_project = max(1, total_lines // projects)
    lines_of = project_lines(total_lines, projects, largest)
    member_list = []
    project_list = []
    written = 0
    shared = []  # (declared name, path below out) of modules shared through ..\Common\
    for i in range(3):
        declared = "mdlShared%s%d" % (rng.choice(WORDS), i)
        rel = "Common/Modules/%s.bas" % declared
        text, n = member_text(random.Random(rng.random()), "module", declared, max(40, per_project // 40))
        write_bytes(os.path.join(out, rel), text)
        shared.append((declared, rel, n))
    for p in range(1, projects + 1):
        title = "Proj%03d" % p
        pdir = os.path.join(out, title)
        per_project = lines_of[p - 1]
        count = members_per_project or max(2, per_project // 250)
        kinds = rng.choices(list(KINDS), weights=[KINDS[k][3] for k in KINDS], k=count)
        kinds.sort(key=list(KINDS).index)  # project files list forms, then classes ...
        use_shared = [s for s in shared if rng.random() < 0.3] if not members_per_project else []
        budget = per_project - sum(s[2] for s in use_shared)
        sizes = member_sizes(rng, count, max(budget, count * 12))
        members = []
        used_components = rng.sample(COMPONENTS, rng.randint(0, len(COMPONENTS)))
        seen = set()
        for kind, size in zip(kinds, sizes):
            folder, ext, prefix, _ = KINDS[kind]
            while True:
                declared = "%s%s%s" % (prefix, rng.choice(WORDS), rng.choice(WORDS))
                if declared.lower() not in seen:
                    break
                declared += str(len(seen))
                if declared.lower() not in seen:
                    break
            seen.add(declared.lower())
            text, n = member_text(random.Random(rng.random()), kind, declared, size)
            rel = "%s/%s/%s%s" % (title, folder, declared, ext)
            write_bytes(os.path.join(out, rel), text)
            written += n
            vbp_folder = folder.lower() if rng.random() < case_mix else folder
            members.append((kind, "%s\\%s%s" % (vbp_folder, declared, ext), declared))
            member_list.append(rel)
        for declared, rel, n in use_shared:
            members.append(("module", "..\\" + rel.replace("/", "\\"), declared))
            member_list.append(rel)
            written += n
        members.sort(key=lambda m: list(KINDS).index(m[0]))
        vbp = os.path.join(pdir, title + ".vbp")
        write_bytes(vbp, project_text(rng, title, members, used_components))
        project_list.append("%s/%s.vbp" % (title, title))
    with open(os.path.join(out, "members.txt"), "w") as f:
        f.write("\n".join(member_list) + "\n")
    with open(os.path.join(out, "projects.txt"), "w") as f:
        f.write("\n".join(project_list) + "\n")
    return written, len(member_list)


def parse_size(text):
    units = {"K": 1 << 10, "M": 1 << 20, "G": 1 << 30}
    text = text.strip().upper().rstrip("B")
    if text and text[-1] in units:
        return int(float(text[:-1]) * units[text[-1]])
    return int(text)


def write_huge(out, size, kind, seed):
    """One project whose single member file holds about size bytes.

    The file is written chunk by chunk. Procedures are long (a few hundred
    lines) so every 16-bit counter stays in range even at 1 GB: the scan
    then has a value to give for every metric and must read to the end.
    """
    rng = random.Random(seed)
    folder, ext, prefix, _ = KINDS[kind]
    declared = prefix + "Huge"
    rel = "Huge/%s/%s%s" % (folder, declared, ext)
    path = os.path.join(out, rel)
    header, _ = member_text(random.Random(seed), kind, declared, 200)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    code = Code(rng)
    chunks = []
    for _ in range(8):
        w = Writer()
        for _ in range(10):
            code.procedure(w, rng.choice(("Public", "Private")), 2500)
        chunks.append(w.text().encode("cp1252"))
    written = 0
    lines = 0
    with open(path, "wb") as f:
        data = header.encode("cp1252")
        f.write(data)
        written += len(data)
        lines += data.count(b"\n")
        i = 0
        while written < size:
            chunk = chunks[i % len(chunks)]
            f.write(chunk)
            written += len(chunk)
            lines += chunk.count(b"\n")
            i += 1
    members = [(kind, "%s\\%s%s" % (folder, declared, ext), declared)]
    write_bytes(os.path.join(out, "Huge", "Huge.vbp"), project_text(rng, "Huge", members, []))
    with open(os.path.join(out, "members.txt"), "w") as f:
        f.write(rel + "\n")
    with open(os.path.join(out, "projects.txt"), "w") as f:
        f.write("Huge/Huge.vbp\n")
    return written, lines


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--out", required=True, help="output directory (or file with --single)")
    ap.add_argument("--projects", type=int, default=10)
    ap.add_argument("--lines", type=int, default=100000, help="about this many member lines in all")
    ap.add_argument("--members", type=int, default=0, help="members per project (default: from the lines)")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--case-mix", type=float, default=0.1,
                    help="share of member lines whose folder is written in another letter case")
    ap.add_argument("--largest", type=float, metavar="SHARE",
                    help="the first project holds this share of the lines (e.g. 0.6), the others share the rest")
    ap.add_argument("--huge-file", metavar="SIZE", help="one member file of SIZE bytes (e.g. 1G)")
    ap.add_argument("--huge-kind", choices=sorted(KINDS), default="module")
    ap.add_argument("--single", choices=sorted(KINDS), help="write one member file of this kind to --out")
    args = ap.parse_args(argv)

    if args.single:
        text, n = member_text(random.Random(args.seed), args.single, KINDS[args.single][2] + "Bench", args.lines)
        write_bytes(args.out, text)
        print("%s: %d lines, %d bytes" % (args.out, n, len(text)))
    elif args.huge_file:
        size, lines = write_huge(args.out, parse_size(args.huge_file), args.huge_kind, args.seed)
        print("%s: 1 member, %d lines, %d bytes" % (args.out, lines, size))
    else:
        if args.projects < 1 or args.lines < 1:
            ap.error("--projects and --lines must be positive")
        if args.largest is not None and not 0 < args.largest < 1:
            ap.error("--largest must be between 0 and 1")
        lines, members = write_corpus(args.out, args.projects, args.lines, args.members, args.seed,
                                      args.case_mix, args.largest)
        print("%s: %d projects, %d member files, %d lines" % (args.out, args.projects, members, lines))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
