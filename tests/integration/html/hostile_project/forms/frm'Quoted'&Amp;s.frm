VERSION 5.00
Begin VB.Form </script><script>window.__pwned=1</script> 
   Caption         =   "</script><script>window.__pwned=1</script>"
   Begin VB.TextBox txtName 
      Text            =   "<img src=x onerror="window.__pwned=1">"
   End
   Begin VB.Menu mnuFile 
      Caption         =   "&File"
   End
End
Attribute VB_Name = "</script><script>window.__pwned=1</script>"
Attribute VB_GlobalNameSpace = False
Attribute VB_Creatable = False
Attribute VB_PredeclaredId = True
Attribute VB_Exposed = False
Option Explicit
' <img src=x onerror="window.__pwned=1">

Private Sub Form_Load()
    txtName.Text = "</script><script>window.__pwned=1</script>"
End Sub
