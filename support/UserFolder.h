#pragma once
// The per-user folder of the installation: <APPDATA>\<install folder name>,
// where the control panel keeps its profiles and the user's language and skin,
// the effect switcher its last mode, and which the installer seeds.
#include <string>
#include <vector>

#include "support/HeldPath.h"

namespace vel {

// The whole value of an environment variable (no length limit); "" when it
// is unset or empty.
std::wstring EnvironmentValue(const wchar_t* name);

// The full value of the environment variable APPDATA (no length limit); ""
// when it is unset or empty.
std::wstring AppDataFolder();

// <APPDATA>\<folderName> (no trailing backslash; an empty name gives
// "<APPDATA>\"). "" when APPDATA is unset or empty: then there is no per-user
// folder at all, never one at the drive root.
std::wstring PerUserFolder(const std::wstring& folderName);

// <APPDATA>\<folderName>\<fileName>; "" when there is no per-user folder.
std::wstring PerUserFile(const std::wstring& folderName, const std::wstring& fileName);

// Seeds the per-user folder <APPDATA>\<folderName> from `sourceFolder` (ends
// with a backslash): the folder is made when missing, and each of `files`
// that the folder does not hold yet is copied from the source (never over an
// existing file, whatever its letter case) and given normal attributes
// through a handle that holds it as a plain file with one name
// (HoldFileWithOneName; a copy whose name meanwhile leads elsewhere is logged
// and left as it is; one whose attributes cannot be set is logged and does
// not count as copied). Files already there are left as they are. APPDATA and
// every level below it down to the folder are held open (HoldFolderLevels)
// before anything is copied; when one of them is a link or not a folder, or the
// name leads out of APPDATA ("..", "."), the folder is refused: nothing is
// copied into it. Returns the names copied; `seededFolder` (when given)
// receives the folder with its final backslash, or "" when there is none
// (APPDATA unset or empty) or it was refused. `held` (when given) receives
// the held levels, which keep the folder in place for as long as the caller
// writes there; without it they are closed on return. Each copy, each
// failure and a refusal is logged.
std::vector<std::wstring> SeedPerUserFolder(const std::wstring& folderName, const std::wstring& sourceFolder,
                                            const std::vector<std::wstring>& files,
                                            std::wstring* seededFolder = nullptr,
                                            std::vector<HeldPath>* held = nullptr);

// The last step of seeding one file: the copy just made at `to` (from
// `from`), held as a plain file with one name through `copy` (which may set
// its attributes), is given normal attributes through that handle. True, and
// the copy logged, when they are set; otherwise the failure is logged and
// the file does not count as copied.
bool FinishSeededCopy(const HeldPath& copy, const std::wstring& to, const std::wstring& from);

}  // namespace vel
