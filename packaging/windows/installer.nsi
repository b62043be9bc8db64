; The Windows installer: puts Zizoravir.exe into the game's folder, the one that holds DATEN.DAT,
; with a shortcut in the start menu that starts it there, and an entry in "Apps & Features".
; Its uninstaller removes only what the installer put there, never DATEN.DAT or a level.
; It registers the level files' kind for the machine: its name and the program's icon for .KVR
; files, unless .KVR belongs to another program already, and Explorer's thumbnails of them.
; makensis -DVERSION=1.00 -DPROGRAM=<Zizoravir.exe> -DTHUMBNAILS=<zizoravir-thumbnails.dll>
;          -DICON=<zizoravir.ico> -DLICENSE=<LICENSE> -DOUTFILE=<setup.exe> installer.nsi
; Silent: ZizorAvir-1.00-setup.exe /S /D=C:\Kavro (/D= last and unquoted, as NSIS wants it).

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma

!include MUI2.nsh
!include x64.nsh
!include LogicLib.nsh

!define PRODUCT "ZizorAvir"
!define PUBLISHER "ZizorAvir developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\ZizorAvir"
; Beside the game's own files, so a name of its own that no game file has.
!define UNINSTALLER "Zizoravir-Deinstallation.exe"
!define STARTMENU "$SMPROGRAMS\ZizorAvir"
; The level files' kind. CLASSES is HKLM's: for every user of the machine.
!define CLASSES "Software\Classes"
!define PROGID "ZizorAvir.KVR"
!define KIND_NAME "Räume für Kavro 1.00"
!define THUMBNAILS_DLL "zizoravir-thumbnails.dll"
; The thumbnail provider's class (src/thumbnails) and the shell's key for a thumbnail handler.
!define PROVIDER "{09A73E7C-1F1F-4535-927F-9F5AAE1F0BEA}"
!define THUMBNAIL_HANDLER "ShellEx\{e357fccd-a995-4576-b01f-234630154e96}"
; The uninstall key's value that says the installer gave .KVR its kind ("1"), or found it
; belonging to another program and left it alone ("0").
!define TOOK_KVR "ZizorAvirTookKVR"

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
    File "/oname=${THUMBNAILS_DLL}" "${THUMBNAILS}"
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

    ; The thumbnail provider, loaded into Explorer (or its isolated process) from the game's folder.
    WriteRegStr HKLM "${CLASSES}\CLSID\${PROVIDER}" "" "${PRODUCT} Vorschaubilder"
    WriteRegStr HKLM "${CLASSES}\CLSID\${PROVIDER}\InprocServer32" "" "$INSTDIR\${THUMBNAILS_DLL}"
    WriteRegStr HKLM "${CLASSES}\CLSID\${PROVIDER}\InprocServer32" "ThreadingModel" "Apartment"
    ; Whatever program .KVR belongs to, its files get thumbnails; unless another program's
    ; thumbnails are registered there already, which stay.
    ReadRegStr $1 HKLM "${CLASSES}\SystemFileAssociations\.KVR\${THUMBNAIL_HANDLER}" ""
    ${If} $1 == ""
        WriteRegStr HKLM "${CLASSES}\SystemFileAssociations\.KVR\${THUMBNAIL_HANDLER}" "" "${PROVIDER}"
    ${EndIf}

    ; .KVR gets the kind's name and icon only where no other program claims it, for the
    ; machine or for this user. No verb: the program opens no file named on its command line.
    ReadRegStr $1 HKLM "${CLASSES}\.KVR" ""
    ReadRegStr $2 HKCU "${CLASSES}\.KVR" ""
    StrCpy $3 0
    ${If} $1 == ""
    ${OrIf} $1 == "${PROGID}"
        ${If} $2 == ""
        ${OrIf} $2 == "${PROGID}"
            StrCpy $3 1
        ${EndIf}
    ${EndIf}
    ${If} $3 == 1
        WriteRegStr HKLM "${CLASSES}\${PROGID}" "" "${KIND_NAME}"
        WriteRegStr HKLM "${CLASSES}\${PROGID}\DefaultIcon" "" '"$INSTDIR\Zizoravir.exe",0'
        WriteRegStr HKLM "${CLASSES}\${PROGID}\${THUMBNAIL_HANDLER}" "" "${PROVIDER}"
        WriteRegStr HKLM "${CLASSES}\.KVR" "" "${PROGID}"
    ${EndIf}
    WriteRegStr HKLM "${UNINSTALL_KEY}" "${TOOK_KVR}" "$3"
    ; SHCNE_ASSOCCHANGED, SHCNF_IDLIST: Explorer reads the kinds afresh.
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

Section "Uninstall"
    SetRegView 64
    SetShellVarContext all
    ; One by one, and the folder only if nothing else is left in it: the game's files stay.
    Delete "$INSTDIR\Zizoravir.exe"
    ; The kind first, so that no registered handler names a DLL that is gone. .KVR itself only
    ; where the installer gave it its kind and it is still ours.
    ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "${TOOK_KVR}"
    ReadRegStr $2 HKLM "${CLASSES}\.KVR" ""
    ${If} $1 == 1
    ${AndIf} $2 == "${PROGID}"
        DeleteRegValue HKLM "${CLASSES}\.KVR" ""
        DeleteRegKey /ifempty HKLM "${CLASSES}\.KVR"
    ${EndIf}
    DeleteRegKey HKLM "${CLASSES}\${PROGID}"
    ReadRegStr $1 HKLM "${CLASSES}\SystemFileAssociations\.KVR\${THUMBNAIL_HANDLER}" ""
    ${If} $1 == "${PROVIDER}"
        DeleteRegKey HKLM "${CLASSES}\SystemFileAssociations\.KVR\${THUMBNAIL_HANDLER}"
    ${EndIf}
    DeleteRegKey /ifempty HKLM "${CLASSES}\SystemFileAssociations\.KVR\ShellEx"
    DeleteRegKey /ifempty HKLM "${CLASSES}\SystemFileAssociations\.KVR"
    DeleteRegKey HKLM "${CLASSES}\CLSID\${PROVIDER}"
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
    ; Explorer may hold the DLL a moment longer; a DLL it still holds goes at the next start.
    Delete /REBOOTOK "$INSTDIR\${THUMBNAILS_DLL}"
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
