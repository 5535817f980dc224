VERSION 5.00
Begin VB.Form frmKäse–€ 
   Caption         =   "Käse"
End
Attribute VB_Name = "frmKäse–€"
Option Explicit
Public Sub ShowÄrger()
End Sub
