; The Tesorin installer: the program folder into Program Files, Start menu entries, the office's
; database server written into the program folder's Tesorin.ini, and an uninstaller that
; removes only what it installed (every user's data stays).
;   makensis -DPROGRAM_DIR=<the program folder> -DFILES_NSH=<its file list> -DVERSION=x.y.z
;            -DOUTFILE=<setup.exe> tesorin.nsi
; Silent: Tesorin-setup.exe /S [/SERVER=host/port:path] [/D=C:\folder]
; A 64-bit installer for the 64-bit program (it also runs where only 64-bit Windows programs can).
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel admin
SetCompressor /SOLID zlib

!include "MUI2.nsh"
!include "nsDialogs.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "x64.nsh"

Name "Tesorin ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Tesorin"
InstallDirRegKey HKLM "Software\Tesorin" "InstallDir"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tesorin"

Var Server
Var ServerBox

!insertmacro MUI_PAGE_DIRECTORY
Page custom ServerPage ServerPageLeave
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Japanese"

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "Tesorin は 64 ビット版の Windows が必要です。"
    Abort
  ${EndIf}
  SetRegView 64
  Call ServerFromCommandLine
FunctionEnd

; /SERVER=host/port:path — not ${GetOptions}, which ends the value at the first "/" and a server
; path holds several: the value runs to the next " /" or the end, quotes taken off.
Function ServerFromCommandLine
  ${GetParameters} $0
  StrCpy $Server ""
  StrLen $2 $0
  StrCpy $1 0
  find:
    IntCmp $1 $2 none 0 none
    StrCpy $3 $0 8 $1
    StrCmp $3 "/SERVER=" found
    IntOp $1 $1 + 1
    Goto find
  found:
    IntOp $1 $1 + 8
    StrCpy $4 $0 "" $1
    StrLen $6 $4
    StrCpy $5 0
  cut:
    IntCmp $5 $6 cutDone 0 cutDone
    StrCpy $3 $4 2 $5
    StrCmp $3 " /" cutDone
    IntOp $5 $5 + 1
    Goto cut
  cutDone:
    StrCpy $Server $4 $5
  trim:
    StrCpy $3 $Server 1 -1
    StrCmp $3 '"' 0 +3
      StrCpy $Server $Server -1
      Goto trim
    StrCmp $3 " " 0 +3
      StrCpy $Server $Server -1
      Goto trim
    StrCpy $3 $Server 1
    StrCmp $3 '"' 0 none
      StrCpy $Server $Server "" 1
  none:
FunctionEnd

Function ServerPage
  !insertmacro MUI_HEADER_TEXT "データベースサーバー" "事務所のデータベースを指定します。"
  ${If} $Server == ""
    ReadINIStr $Server "$INSTDIR\Tesorin.ini" "Config" "DatabaseName"
  ${EndIf}
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateLabel} 0 0 100% 36u "事務所のデータベースサーバー上のデータベースを「サーバー名/ポート:パス」の形で入力してください（例: office-server/3050:D:\Tesorin\TESORIN.FDB）。$\r$\nこの PC だけで使うときは空のままにします。"
  Pop $0
  ${NSD_CreateText} 0 40u 100% 12u "$Server"
  Pop $ServerBox
  nsDialogs::Show
FunctionEnd

Function ServerPageLeave
  ${NSD_GetText} $ServerBox $Server
FunctionEnd

Section "Tesorin"
  SetRegView 64
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File /r "${PROGRAM_DIR}\*.*"
  ; The office's server for every user of this PC: each user's first configuration.
  ${If} $Server != ""
    WriteINIStr "$INSTDIR\Tesorin.ini" "Config" "DatabaseName" "$Server"
  ${EndIf}

  CreateDirectory "$SMPROGRAMS\Tesorin"
  CreateShortCut "$SMPROGRAMS\Tesorin\Tesorin.lnk" "$INSTDIR\tesorin.exe"
  CreateShortCut "$SMPROGRAMS\Tesorin\Tesorin マニュアル.lnk" "$INSTDIR\manual\index.html"
  CreateShortCut "$SMPROGRAMS\Tesorin\Tesorin のアンインストール.lnk" "$INSTDIR\uninstall.exe"

  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "Software\Tesorin" "InstallDir" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Tesorin"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Tesorin"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tesorin.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

; Only the installed files, by name: a database, a log or Tesorin.ini in the program folder, and
; every user's folder under %LOCALAPPDATA%, stay.
Section "Uninstall"
  SetShellVarContext all
  !include "${FILES_NSH}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Tesorin\Tesorin.lnk"
  Delete "$SMPROGRAMS\Tesorin\Tesorin マニュアル.lnk"
  Delete "$SMPROGRAMS\Tesorin\Tesorin のアンインストール.lnk"
  RMDir "$SMPROGRAMS\Tesorin"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "Software\Tesorin"
SectionEnd
