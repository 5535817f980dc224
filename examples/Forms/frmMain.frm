VERSION 5.00
Object = "{831FDD16-0C5C-11D2-A9FC-0000F8754DA1}#2.0#0"; "MSCOMCTL.OCX"
Begin VB.MDIForm frmMain 
   BackColor       =   &H8000000C&
   Caption         =   "Inventory"
   ClientHeight    =   6390
   ClientLeft      =   165
   ClientTop       =   735
   ClientWidth     =   9480
   Icon            =   "frmMain.frx":0000
   LinkTopic       =   "MDIForm1"
   StartUpPosition =   3  'Windows Default
   WindowState     =   2  'Maximized
   Begin MSComctlLib.Toolbar tbrMain 
      Align           =   1  'Align Top
      Height          =   420
      Left            =   0
      TabIndex        =   0
      Top             =   0
      Width           =   9480
      _ExtentX        =   16722
      _ExtentY        =   741
      ButtonWidth     =   609
      ButtonHeight    =   582
      Appearance      =   1
      _Version        =   393216
   End
   Begin MSComctlLib.StatusBar sbrMain 
      Align           =   2  'Align Bottom
      Height          =   315
      Left            =   0
      TabIndex        =   1
      Top             =   6075
      Width           =   9480
      _ExtentX        =   16722
      _ExtentY        =   556
      _Version        =   393216
      BeginProperty Panels {8E3867A5-8586-11D1-B16A-00C0F0283628} 
         NumPanels       =   2
         BeginProperty Panel1 {8E3867AB-8586-11D1-B16A-00C0F0283628} 
            AutoSize        =   1
            Object.Width           =   13600
         EndProperty
         BeginProperty Panel2 {8E3867AB-8586-11D1-B16A-00C0F0283628} 
            Style           =   6
            TextSave        =   "12/03/2003"
         EndProperty
      EndProperty
   End
   Begin VB.Menu mnuFile 
      Caption         =   "&File"
      Begin VB.Menu mnuFileOpen 
         Caption         =   "&Open Stock File..."
         Shortcut        =   ^O
      End
      Begin VB.Menu mnuFileSave 
         Caption         =   "&Save"
         Shortcut        =   ^S
      End
      Begin VB.Menu mnuFileSep1 
         Caption         =   "-"
      End
      Begin VB.Menu mnuFileExit 
         Caption         =   "E&xit"
      End
   End
   Begin VB.Menu mnuStock 
      Caption         =   "&Stock"
      Begin VB.Menu mnuStockItems 
         Caption         =   "&Items..."
      End
   End
   Begin VB.Menu mnuHelp 
      Caption         =   "&Help"
      Begin VB.Menu mnuHelpAbout 
         Caption         =   "&About Inventory..."
      End
   End
End
Attribute VB_Name = "frmMain"
Attribute VB_GlobalNameSpace = False
Attribute VB_Creatable = False
Attribute VB_PredeclaredId = True
Attribute VB_Exposed = False
'---------------------------------------------------------------------------
' frmMain: the MDI frame. Holds the menus, the tool bar and the status bar;
' every other window of the program opens inside it.
'---------------------------------------------------------------------------
Option Explicit

Private m_FileName As String

Private Sub MDIForm_Load()
    Me.Caption = App.Title & " " & App.Major & "." & App.Minor
    sbrMain.Panels(1).Text = "Ready"
End Sub

Private Sub MDIForm_QueryUnload(Cancel As Integer, UnloadMode As Integer)
    ' Ask before throwing away changes
    If g_Inventory.Dirty Then
        If MsgBox("Save the changes to the stock file?", vbYesNo + vbQuestion) = vbYes Then
            mnuFileSave_Click
        End If
    End If
End Sub

Private Sub mnuFileOpen_Click()
    Dim path As String
    path = PickStockFile(Me.hWnd)
    If Len(path) = 0 Then Exit Sub

    m_FileName = path
    g_Inventory.Load m_FileName
    sbrMain.Panels(1).Text = g_Inventory.Count & " items"
End Sub

Private Sub mnuFileSave_Click()
    If Len(m_FileName) > 0 Then g_Inventory.Save m_FileName
End Sub

Private Sub mnuFileExit_Click()
    Unload Me
End Sub

Private Sub mnuStockItems_Click()
    frmItems.Show
End Sub

Private Sub mnuHelpAbout_Click()
    frmAbout.Show vbModal, Me
End Sub
