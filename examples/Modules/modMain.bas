Attribute VB_Name = "modMain"
'---------------------------------------------------------------------------
' modMain: start-up and the objects shared by every window.
'---------------------------------------------------------------------------
Option Explicit

Public Const APP_KEY = "Software\Larkspan Sample Works\Inventory"
Public g_Inventory As clsInventory
Global g_StartedAt As Date

Private Declare Function InitCommonControls Lib "comctl32" () As Long

Sub Main()
    InitCommonControls
    g_StartedAt = Now
    Set g_Inventory = New clsInventory
    frmMain.Show
End Sub

' Asks for a stock file; returns "" when the user cancels.
Public Function PickStockFile(ByVal OwnerWindow As Long) As String
    Dim dialog As Object
    On Error GoTo Cancelled
    Set dialog = CreateObject("MSComDlg.CommonDialog")
    dialog.Filter = "Stock files (*.stk)|*.stk|All files (*.*)|*.*"
    dialog.CancelError = True
    dialog.ShowOpen
    PickStockFile = dialog.FileName
    Exit Function
Cancelled:
    PickStockFile = ""
End Function
