VERSION 5.00
Object = "{831FDD16-0C5C-11D2-A9FC-0000F8754DA1}#2.0#0"; "MSCOMCTL.OCX"
Object = "{F9043C88-F6F2-101A-A3C9-08002B2F49FB}#1.2#0"; "COMDLG32.OCX"
Begin VB.Form frmItems 
   Caption         =   "Stock Items"
   ClientHeight    =   5175
   ClientLeft      =   60
   ClientTop       =   345
   ClientWidth     =   7695
   LinkTopic       =   "Form1"
   MDIChild        =   -1  'True
   ScaleHeight     =   5175
   ScaleWidth      =   7695
   Begin MSComDlg.CommonDialog dlgExport 
      Left            =   7080
      Top             =   4560
      _ExtentX        =   847
      _ExtentY        =   847
      _Version        =   393216
      DefaultExt      =   "csv"
      Filter          =   "Comma separated (*.csv)|*.csv"
   End
   Begin VB.Frame fraDetails 
      Caption         =   "Details"
      Height          =   1815
      Left            =   120
      TabIndex        =   1
      Top             =   3240
      Width           =   5415
      Begin VB.TextBox txtSku 
         Height          =   285
         Left            =   1200
         TabIndex        =   3
         Top             =   360
         Width           =   1575
      End
      Begin VB.TextBox txtName 
         Height          =   285
         Left            =   1200
         TabIndex        =   5
         Top             =   720
         Width           =   3975
      End
      Begin Inventory.ctlQuantity ctlQty 
         Height          =   375
         Left            =   1200
         TabIndex        =   7
         Top             =   1080
         Width           =   1575
         _ExtentX        =   2778
         _ExtentY        =   661
      End
      Begin VB.Label lblSku 
         Caption         =   "SKU:"
         Height          =   255
         Left            =   120
         TabIndex        =   2
         Top             =   360
         Width           =   975
      End
      Begin VB.Label lblName 
         Caption         =   "Name:"
         Height          =   255
         Left            =   120
         TabIndex        =   4
         Top             =   720
         Width           =   975
      End
      Begin VB.Label lblQty 
         Caption         =   "Quantity:"
         Height          =   255
         Left            =   120
         TabIndex        =   6
         Top             =   1080
         Width           =   975
      End
   End
   Begin VB.CommandButton cmdApply 
      Caption         =   "&Apply"
      Height          =   375
      Left            =   5760
      TabIndex        =   8
      Top             =   3360
      Width           =   1695
   End
   Begin VB.CommandButton cmdExport 
      Caption         =   "&Export..."
      Height          =   375
      Left            =   5760
      TabIndex        =   9
      Top             =   3840
      Width           =   1695
   End
   Begin MSComctlLib.ListView lvwItems 
      Height          =   3015
      Left            =   120
      TabIndex        =   0
      Top             =   120
      Width           =   7455
      _ExtentX        =   13150
      _ExtentY        =   5318
      View            =   3
      LabelEdit       =   1
      FullRowSelect   =   -1  'True
      _Version        =   393217
      BeginProperty ColumnHeaders {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         NumItems        =   3
         BeginProperty ColumnHeader(1) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
            Text            =   "SKU"
            Object.Width           =   2000
         EndProperty
         BeginProperty ColumnHeader(2) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
            SubItemIndex    =   1
            Text            =   "Name"
            Object.Width           =   4500
         EndProperty
         BeginProperty ColumnHeader(3) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
            SubItemIndex    =   2
            Text            =   "Quantity"
            Object.Width           =   1500
         EndProperty
      EndProperty
   End
End
Attribute VB_Name = "frmItems"
Attribute VB_GlobalNameSpace = False
Attribute VB_Creatable = False
Attribute VB_PredeclaredId = True
Attribute VB_Exposed = False
' frmItems: lists the stock and edits one item at a time.
Option Explicit

Private WithEvents m_Inventory As clsInventory
Attribute m_Inventory.VB_VarHelpID = -1
Private m_Current As clsItem

Private Sub Form_Load()
    Set m_Inventory = g_Inventory
    FillList
End Sub

Private Sub Form_Unload(Cancel As Integer)
    Set m_Inventory = Nothing
    Set m_Current = Nothing
End Sub

' Rebuilds the list from the inventory.
Private Sub FillList()
    Dim item As clsItem, row As ListItem

    lvwItems.ListItems.Clear
    For Each item In m_Inventory.Items
        Set row = lvwItems.ListItems.Add(, item.Sku, item.Sku)
        row.SubItems(1) = item.Name
        row.SubItems(2) = CStr(item.Quantity)
    Next
End Sub

Private Sub lvwItems_ItemClick(ByVal Item As MSComctlLib.ListItem)
    Set m_Current = m_Inventory.Find(Item.Key)
    If m_Current Is Nothing Then Exit Sub

    txtSku.Text = m_Current.Sku
    txtName.Text = m_Current.Name
    ctlQty.Value = m_Current.Quantity
End Sub

Private Sub cmdApply_Click()
    If m_Current Is Nothing Then Exit Sub
    m_Current.Name = Trim$(txtName.Text)
    m_Current.Quantity = ctlQty.Value
End Sub

Private Sub cmdExport_Click()
    On Error GoTo Cancelled
    dlgExport.CancelError = True
    dlgExport.ShowSave
    m_Inventory.ExportCsv dlgExport.FileName
    Exit Sub
Cancelled:
    ' the user pressed Cancel: nothing to do
End Sub

Private Sub m_Inventory_Changed(ByVal Sku As String)
    FillList
End Sub
