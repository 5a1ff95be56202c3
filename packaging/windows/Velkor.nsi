; The Windows installer: makensis -DVERSION=… -DFOLDER=… -DICON=… -DOUTFILE=…
; -DINSTALL=….nsh -DUNINSTALL=….nsh Velkor.nsi (tools/windows/package writes
; the two lists of the folder's files). Installs for the current user into
; %LOCALAPPDATA%\Programs\Velkor without administrator rights; /ALLUSERS, as
; administrator, installs into Program Files for every user. /S is silent.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include LogicLib.nsh
!include FileFunc.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Velkor"
!define PUBLISHER "The Velkor developers"

Name "Velkor"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
InstallDir "$LOCALAPPDATA\Programs\Velkor"
ShowInstDetails nevershow
ShowUninstDetails nevershow
VIProductVersion "${VERSION}.0.0"
VIAddVersionKey ProductName "Velkor"
VIAddVersionKey ProductVersion "${VERSION}"
VIAddVersionKey FileVersion "${VERSION}"
VIAddVersionKey FileDescription "Velkor ${VERSION} setup"
VIAddVersionKey CompanyName "${PUBLISHER}"
VIAddVersionKey LegalCopyright "Copyright (c) 2026 the Velkor developers, MIT License"

Var AllUsers

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
  SetRegView 64
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/ALLUSERS" $1
  ${IfNot} ${Errors}
    UserInfo::GetAccountType
    Pop $1
    ${If} $1 != "Admin"
      MessageBox MB_ICONSTOP "Installing Velkor for all users needs an administrator." /SD IDOK
      SetErrorLevel 740
      Quit
    ${EndIf}
    StrCpy $AllUsers 1
    ; An explicit /D= folder stays.
    ${If} $INSTDIR == "$LOCALAPPDATA\Programs\Velkor"
      StrCpy $INSTDIR "$PROGRAMFILES64\Velkor"
    ${EndIf}
    SetShellVarContext all
  ${EndIf}
FunctionEnd

; The page dump goes into the current folder, so the window starts in the
; user's Documents, never in the install folder: that is read-only in Program
; Files and holds only what was installed. For all users the link names each
; user's own Documents; Windows expands the variable when it starts the link.
!define LINK "$SMPROGRAMS\Velkor.lnk"
!define CLSID_ShellLink "{00021401-0000-0000-C000-000000000046}"
!define IID_IShellLinkW "{000214F9-0000-0000-C000-000000000046}"
!define IID_IPersistFile "{0000010b-0000-0000-C000-000000000046}"

Function StartMenuEntry
  ${If} $AllUsers == 1
    CreateShortCut "${LINK}" "$INSTDIR\Project1.exe" "" "$INSTDIR\Project1.exe" 0
    ; IShellLinkW::SetWorkingDirectory (9) between IPersistFile::Load (5) and Save (6).
    System::Call "ole32::CoCreateInstance(g '${CLSID_ShellLink}', p 0, i 1, g '${IID_IShellLinkW}', *p .r1) i .r0"
    ${If} $0 = 0
      System::Call "$1->0(g '${IID_IPersistFile}', *p .r2) i .r0"
      ${If} $0 = 0
        System::Call "$2->5(w '${LINK}', i 2) i .r0"
        System::Call "$1->9(w '%USERPROFILE%\Documents') i .r0"
        System::Call "$2->6(w '${LINK}', i 1) i .r0"
        System::Call "$2->2()"
      ${EndIf}
      System::Call "$1->2()"
    ${EndIf}
  ${Else}
    SetOutPath "$DOCUMENTS"
    CreateShortCut "${LINK}" "$INSTDIR\Project1.exe" "" "$INSTDIR\Project1.exe" 0
    SetOutPath "$INSTDIR"
  ${EndIf}
FunctionEnd

Section
  SetOutPath "$INSTDIR"
  !include "${INSTALL}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  Call StartMenuEntry

  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "Velkor"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Project1.exe,0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; The uninstaller serves the installation it sits in: for all users when the
; machine's registration names its folder.
Function un.onInit
  SetRegView 64
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
    UserInfo::GetAccountType
    Pop $1
    ${If} $1 != "Admin"
      MessageBox MB_ICONSTOP "Removing Velkor for all users needs an administrator." /SD IDOK
      SetErrorLevel 740
      Quit
    ${EndIf}
    StrCpy $AllUsers 1
    SetShellVarContext all
  ${EndIf}
FunctionEnd

; Exactly what the installer put there; a folder goes only when it is empty.
Section Uninstall
  Delete "${LINK}"
  !include "${UNINSTALL}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ; The per-user programs folder, when our install made it and nothing else is in it.
  ${If} $AllUsers != 1
    RMDir "$LOCALAPPDATA\Programs"
  ${EndIf}
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
  ; The uninstaller runs as its own copy in a folder of Temp. Windows removes
  ; the copy at the next restart, and its folder after it only when asked
  ; once more: the folder was registered before the copy.
  RMDir /REBOOTOK "$EXEDIR"
SectionEnd
