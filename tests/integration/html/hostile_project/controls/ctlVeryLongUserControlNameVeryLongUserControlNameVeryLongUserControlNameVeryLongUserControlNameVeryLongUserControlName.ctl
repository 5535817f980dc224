VERSION 5.00
Begin VB.UserControl ctlVeryLongUserControlNameVeryLongUserControlNameVeryLongUserControlNameVeryLongUserControlNameVeryLongUserControlName 
   Begin VB.Label lblText 
      Caption         =   "Übersicht"
   End
End
Attribute VB_Name = "ctlDeclaredNameThatGoesOnAndOnDeclaredNameThatGoesOnAndOnDeclaredNameThatGoesOnAndOnDeclaredNameThatGoesOnAndOnDeclaredNameThatGoesOnAndOnDeclaredNameThatGoesOnAndOnDeclaredNameThatGoesOnAndOnDeclaredNameThatGoesOnAndOnDeclaredNameThatGoesOnAndOnDeclaredNameThatGoesOnAndOnDeclaredNameThatGoesOnAndOnDeclaredNameThatGoesOnAndOnDeclaredNameThatGoesOnAndOnDeclaredNameThatGoesOnAndOnDeclaredNameThatGoesOnAndOn"
Option Explicit
Public Event Changed()
' A comment
Private Sub UserControl_Resize()
End Sub
