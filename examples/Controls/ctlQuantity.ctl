VERSION 5.00
Begin VB.UserControl ctlQuantity 
   ClientHeight    =   375
   ClientLeft      =   0
   ClientTop       =   0
   ClientWidth     =   1575
   ScaleHeight     =   375
   ScaleWidth      =   1575
   Begin VB.CommandButton cmdDown 
      Caption         =   "-"
      Height          =   375
      Left            =   1200
      TabIndex        =   2
      Top             =   0
      Width           =   375
   End
   Begin VB.CommandButton cmdUp 
      Caption         =   "+"
      Height          =   375
      Left            =   840
      TabIndex        =   1
      Top             =   0
      Width           =   375
   End
   Begin VB.TextBox txtValue 
      Alignment       =   1  'Right Justify
      Height          =   375
      Left            =   0
      TabIndex        =   0
      Text            =   "0"
      Top             =   0
      Width           =   855
   End
End
Attribute VB_Name = "ctlQuantity"
Attribute VB_GlobalNameSpace = False
Attribute VB_Creatable = True
Attribute VB_PredeclaredId = False
Attribute VB_Exposed = False
' ctlQuantity: a number box with up and down buttons.
Option Explicit

Public Event Change()

Private m_Value As Long
Private m_Maximum As Long

Public Property Get Value() As Long
Attribute Value.VB_UserMemId = 0
    Value = m_Value
End Property

Public Property Let Value(ByVal NewValue As Long)
    If NewValue < 0 Then NewValue = 0
    If NewValue > m_Maximum Then NewValue = m_Maximum
    m_Value = NewValue
    txtValue.Text = CStr(m_Value)
    PropertyChanged "Value"
    RaiseEvent Change
End Property

Public Property Get Maximum() As Long
    Maximum = m_Maximum
End Property

Public Property Let Maximum(ByVal NewValue As Long)
    m_Maximum = NewValue
    PropertyChanged "Maximum"
End Property

Private Sub cmdUp_Click()
    Value = m_Value + 1
End Sub

Private Sub cmdDown_Click()
    Value = m_Value - 1
End Sub

Private Sub UserControl_InitProperties()
    m_Maximum = 9999
End Sub

Private Sub UserControl_ReadProperties(PropBag As PropertyBag)
    m_Maximum = PropBag.ReadProperty("Maximum", 9999)
    Value = PropBag.ReadProperty("Value", 0)
End Sub

Private Sub UserControl_WriteProperties(PropBag As PropertyBag)
    PropBag.WriteProperty "Maximum", m_Maximum, 9999
    PropBag.WriteProperty "Value", m_Value, 0
End Sub
