Attribute VB_Name = "modUtil"
' modUtil: small helpers for text, logging and the system.
Option Explicit

Public Enum LogLevel
    llDebug = 0
    llInfo = 1
    llWarning = 2
    llError = 3
End Enum

Public Type SYSTEMTIME
    wYear As Integer
    wMonth As Integer
    wDayOfWeek As Integer
    wDay As Integer
    wHour As Integer
    wMinute As Integer
    wSecond As Integer
    wMilliseconds As Integer
End Type

Public Declare Sub GetLocalTime Lib "kernel32" (lpSystemTime As SYSTEMTIME)
Public Declare Sub OutputDebugString Lib "kernel32" Alias "OutputDebugStringA" (ByVal lpOutputString As String)
Public Declare Function GetComputerName Lib "kernel32" Alias "GetComputerNameA" (ByVal lpBuffer As String, nSize As Long) As Long

Private m_MinimumLevel As LogLevel

' Quotes a field for a CSV file when it holds a comma or a quote.
Public Function QuoteCsv(ByVal Text As String) As String
    If InStr(Text, ",") > 0 Or InStr(Text, """") > 0 Then
        QuoteCsv = """" & Replace(Text, """", """""") & """"
    Else
        QuoteCsv = Text
    End If
End Function

Public Sub WriteLog(ByVal Message As String, Optional ByVal Level As LogLevel = llInfo)
    Dim stamp As SYSTEMTIME
    If Level < m_MinimumLevel Then Exit Sub

    GetLocalTime stamp
    OutputDebugString Format$(stamp.wHour, "00") & ":" & Format$(stamp.wMinute, "00") & " " & Message & vbCrLf
End Sub

Public Function MachineName() As String
    Dim buffer As String, size As Long
    buffer = String$(255, vbNullChar)
    size = Len(buffer)
    If GetComputerName(buffer, size) <> 0 Then MachineName = Left$(buffer, size)
End Function
