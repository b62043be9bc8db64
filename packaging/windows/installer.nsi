; The Windows installer: puts Zizoravir.exe into the game's folder, the one that holds DATEN.DAT,
; with a shortcut in the start menu that starts it there, and an entry in "Apps & Features".
; Its uninstaller removes only what the installer put there, never DATEN.DAT or a level.
; makensis -DVERSION=1.00 -DPROGRAM=<Zizoravir.exe> -DICON=<zizoravir.ico> -DLICENSE=<LICENSE>
;          -DOUTFILE=<setup.exe> installer.nsi
; Silent: ZizorAvir-1.00-setup.exe /S /D=C:\Kavro (/D= last and unquoted, as NSIS wants it).

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma

!include MUI2.nsh
!include x64.nsh

!define PRODUCT "ZizorAvir"
!define PUBLISHER "ZizorAvir developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\ZizorAvir"
; Beside the game's own files, so a name of its own that no game file has.
!define UNINSTALLER "Zizoravir-Deinstallation.exe"
!define STARTMENU "$SMPROGRAMS\ZizorAvir"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "C:\Kavro"
RequestExecutionLevel admin
ShowInstDetails show
ShowUninstDetails show
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=1031 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1031 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1031 "FileDescription" "${PRODUCT} ${VERSION} Installation"
VIAddVersionKey /LANG=1031 "LegalCopyright" "${PUBLISHER}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

!define MUI_WELCOMEPAGE_TEXT "Dieser Assistent installiert ${PRODUCT} ${VERSION}, den Level-Editor für Kavro.$\r$\n$\r$\nDer Editor liest und schreibt die Level-Liste DATEN.DAT des Spiels in dem Ordner, aus dem er gestartet wird. Deshalb wird er in den Ordner des Spiels installiert.$\r$\n$\r$\nKlicken Sie auf Weiter, um fortzufahren."
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!define MUI_DIRECTORYPAGE_TEXT_TOP "Wählen Sie den Ordner des Spiels Kavro, also den Ordner, in dem die Datei DATEN.DAT liegt. ${PRODUCT} wird dort installiert und dort gestartet."
!define MUI_DIRECTORYPAGE_TEXT_DESTINATION "Ordner des Spiels"
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE CheckGameFolder
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "German"

Function .onInit
    ${IfNot} ${RunningX64}
        MessageBox MB_OK|MB_ICONSTOP "${PRODUCT} braucht ein 64-Bit-Windows." /SD IDOK
        Abort
    ${EndIf}
    SetRegView 64
FunctionEnd

; A folder without DATEN.DAT is most likely not the game's: ask before installing there.
Function CheckGameFolder
    ${IfNot} ${FileExists} "$INSTDIR\DATEN.DAT"
        MessageBox MB_YESNO|MB_ICONQUESTION "In diesem Ordner liegt keine DATEN.DAT. Der Editor zeigt die Level-Liste des Spiels nur im Ordner des Spiels.$\r$\n$\r$\nTrotzdem hier installieren?" /SD IDYES IDYES +2
        Abort
    ${EndIf}
FunctionEnd

Section "${PRODUCT}"
    SetRegView 64
    SetShellVarContext all
    SetOutPath "$INSTDIR"
    File "/oname=Zizoravir.exe" "${PROGRAM}"
    WriteUninstaller "$INSTDIR\${UNINSTALLER}"

    ; The shortcut starts the editor in the game's folder (SetOutPath above), where DATEN.DAT is.
    CreateDirectory "${STARTMENU}"
    CreateShortcut "${STARTMENU}\${PRODUCT}.lnk" "$INSTDIR\Zizoravir.exe" "" \
        "$INSTDIR\Zizoravir.exe" 0 SW_SHOWNORMAL "" "Level für Kavro erstellen und verändern"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT} ${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\Zizoravir.exe",0'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
SectionEnd

Section "Uninstall"
    SetRegView 64
    SetShellVarContext all
    ; One by one, and the folder only if nothing else is left in it: the game's files stay.
    Delete "$INSTDIR\Zizoravir.exe"
    ; This runs in a copy of the uninstaller, which its original starts and then ends; until the
    ; original has ended, its file cannot be deleted. Tried for up to 10 s.
    StrCpy $0 0
    delete_uninstaller:
        Delete "$INSTDIR\${UNINSTALLER}"
        IfFileExists "$INSTDIR\${UNINSTALLER}" 0 uninstaller_deleted
        IntOp $0 $0 + 1
        IntCmp $0 100 uninstaller_deleted
        Sleep 100
        Goto delete_uninstaller
    uninstaller_deleted:
    Delete "${STARTMENU}\${PRODUCT}.lnk"
    RMDir "${STARTMENU}"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
