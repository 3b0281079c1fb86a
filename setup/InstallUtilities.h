#pragma once
// The installer's file, resource, registry and shortcut helpers. None of
// them shows a window; they report through small result codes that callers
// may ignore. Folder paths end with a backslash unless a function says
// otherwise, and names are appended to them directly.
//
// Registry writes go to HKEY_LOCAL_MACHINE without a view flag: the
// installer is a 32-bit program, so on 64-bit Windows they land in the
// 32-bit view (below WOW6432Node), where the other programs and the service
// read.
#include <windows.h>

#include <string>

namespace vel {

// The payloads the installer carries as resources: type name and id.
namespace payload {
constexpr WORD kDriverX86 = 102;       // "DRIVER"
constexpr WORD kDriverX64 = 103;       // "DRIVER"
constexpr WORD kServiceX86 = 105;      // "SERVICE"
constexpr WORD kServiceX64 = 106;      // "SERVICE"
constexpr WORD kControlPanel = 107;    // "APP"
constexpr WORD kUninstaller = 108;     // "UNINSTALL"
constexpr WORD kWindowsUpdate = 110;   // "WINDOWPATCH"
constexpr WORD kEffectSwitcher = 111;  // "APP"
constexpr WORD kVoiceEffect = 112;     // "APP"
} // namespace payload

// The entry in the Windows list of installed programs: the key below
// HKEY_LOCAL_MACHINE and its five values.
struct UninstallEntry {
  std::wstring keyPath;
  std::wstring displayName;
  std::wstring uninstallString;
  std::wstring displayIcon;
  std::wstring displayVersion;
  std::wstring publisher;
};

// The bytes of resource (type, id) of the program's own executable; they
// live as long as the process and are never written to. Type names are
// looked up regardless of letter case ("Service" finds SERVICE). Null when
// the resource is missing, empty or does not load; `size` is set only on
// success.
const void* LoadResourceData(WORD id, const std::wstring& type, DWORD* size);
// The same from another loaded image (null: the program's own).
const void* LoadResourceData(HMODULE module, WORD id, const std::wstring& type, DWORD* size);

// Writes the bytes to the file, creating it or cutting it to zero length
// first. 0 written; 1 the file does not open (missing folder, bad path, the
// file in use); 2 fewer bytes written than asked.
int WriteBufferToFile(const std::wstring& path, const void* data, DWORD size);

// Creates every folder of the path up to its last backslash: C:\A\B\C
// creates C:\A and C:\A\B, C:\A\B\C\ all three. Existing folders are fine.
void CreateDirectoryPath(const std::wstring& path);

// Copies one file, replacing an existing target. Non-zero when copied. A
// source that is a link is not followed: it is logged and not copied.
BOOL CopyOneFile(const std::wstring& source, const std::wstring& target);

// Copies a folder with all its files and sub-folders. When the last path
// components of source and target differ (C:\Setup\Skin\ into D:\Prog\) the
// tree lands in a folder of the source's name below the target
// (D:\Prog\Skin); when they are the same (C:\Setup\Plugin\ into
// D:\Prog\Plugin\) it lands in the target itself. Existing files are
// replaced and every copy's attributes are set to normal; files that only the
// target has stay. Paths have no length limit: a long path is handed to
// Windows in its extended form, and a file that Windows refuses is logged
// and skipped. Links are never followed: a source folder, sub-folder or
// file that is a link (junction, symbolic link) is not copied, and logged;
// each source folder and file is held open (HoldPlainFolder, HoldPlainFile)
// while it is checked, listed and copied, so that none can be swapped for a
// link meanwhile. `base`, when given, is the folder the source lies in (the
// setup folder): every level below it down to the source is held and
// checked the same way, so that the tree is not reached through a link on
// the way (Manual in Manual\<language>); the base itself may be a link. A
// source that does not lie below it is not copied. 1 done; 0 a path holds no backslash (nothing is created).
int CopyFolderTree(const std::wstring& source, const std::wstring& target, const std::wstring& base = std::wstring());

// A shortcut <all-users Start-menu programs>\<folder>\<name>.lnk to `target`
// (every level of the folder is created). A shortcut that is not saved is
// logged; one without a name is not made, and logged.
void CreateProgramsShortcut(const std::wstring& folder, const std::wstring& target, const std::wstring& name);
// A shortcut <the user's desktop>\<name>.lnk to `target`. The desktop is its
// user's: it is held while the shortcut is written and must not be a link,
// and the shortcut is written through a handle that holds it as a new file or
// a plain one with one name (HoldFileToWrite), never by its name; otherwise
// it is not written, and the log names it. As for the Start menu, a shortcut
// without a name is not made.
void CreateDesktopShortcut(const std::wstring& target, const std::wstring& name);

// A REG_SZ value in HKLM\SOFTWARE\<subKey> (key created when missing). A key
// that cannot be created or a value that cannot be written is logged; the
// result is always 0.
int WriteSoftwareString(const std::wstring& subKey, const std::wstring& name, const std::wstring& value);

// The REG_SZ value `name` = `command` in HKLM\...\CurrentVersion\Run.
// 0 written; 1 the Run key does not open.
int SetRunValue(const std::wstring& name, const std::wstring& command);

// Writes the entry's five values (DisplayName, UninstallString, DisplayIcon,
// DisplayVersion, Publisher) into its key. False only when the key neither
// opens nor can be created.
bool WriteUninstallEntry(const UninstallEntry& entry);

// Starts the file with its type's default verb through the shell, hidden and
// without error dialogs. A negative time-out waits for the started process
// without limit; a positive one dispatches this thread's messages for that
// many milliseconds (without watching the process). 0 started; 1 the shell
// does not start it.
int RunAndWait(const std::wstring& file, int timeoutMs);

// Starts the program at `program` (a full path) with the command line
// `program` + `arguments` (the path unquoted, as the program expects it), at
// high priority with this process's inheritable handles. Its main thread's
// handle, or null when it did not start.
HANDLE StartProgram(const std::wstring& program, const std::wstring& arguments);

// Waits up to `timeoutMs` for a started program's main thread to end and
// closes the handle. 0 it ended; 2 it did not end in time (the program runs
// on).
int WaitForProgram(HANDLE thread, DWORD timeoutMs);

// The first plain file in the folder (path ending with a backslash), in
// listing order, skipping folders and names that begin with a dot. 1 found
// (its name, without path, in `name`); 0 none, or the folder cannot be listed.
int FindFirstFileName(const std::wstring& folder, std::wstring* name);

} // namespace vel
