/*
 * Picks the language or skin folder the window starts with, searching one or more folder trees in
 * order. The stored name wins when a listed folder of that name holds the wanted file. Otherwise
 * the first folder holding that file wins, and failing that the first folder listed at all.
 * ChosenFolder lists each tree once and passes those listings to ListedFolder. UseChosenFolder
 * runs it on a fixed 128-character buffer, logs why the result differs from the stored name, and
 * writes the result back.
 */
#include "panel/appearance/FolderChoice.h"

#include <windows.h>

#include "support/FixedText.h"
#include "support/FolderListing.h"
#include "support/LogSink.h"

namespace vel::panel {

namespace {

// Two folder names that the file system takes for one.
bool SameFolderName(const std::wstring& a, const std::wstring& b) {
  // The comparison is ordinal with case ignored (TRUE), not locale collation. So "DEUTSCH" matches
  // "deutsch", and the listed spelling replaces the stored one.
  return CompareStringOrdinal(a.c_str(), (int)a.size(), b.c_str(), (int)b.size(), TRUE) == CSTR_EQUAL;
}

std::wstring WithBackslash(const std::wstring& folder) {
  // A separator is appended only when none ends the tree, so "Language" and "Language\" build the
  // same file path. An empty string is returned unchanged.
  if (folder.empty() || folder.back() == L'\\' || folder.back() == L'/') return folder;
  return folder + L"\\";
}

// The listed spelling of `name` in one of the trees, the first one that holds
// `fileName` when `needFile`; "" when there is none.
std::wstring ListedFolder(const std::vector<std::wstring>& trees, const std::vector<std::vector<std::wstring>>& listed,
                          const std::wstring& name, const std::wstring& fileName, bool needFile) {
  // listed[t] must be the listing of trees[t]. Trees are searched in order, so a match in an
  // earlier tree wins.
  for (size_t t = 0; t < trees.size(); ++t)
    for (const std::wstring& folder : listed[t])
      if (SameFolderName(folder, name) &&
          (!needFile || IsPlainFile(WithBackslash(trees[t]) + folder + L"\\" + fileName)))
        return folder;
  return {};
}

std::vector<std::vector<std::wstring>> ListTrees(const std::vector<std::wstring>& trees) {
  std::vector<std::vector<std::wstring>> listed;
  for (const std::wstring& tree : trees) listed.push_back(ListSubFolders(tree));
  return listed;
}

}  // namespace

std::wstring ChosenFolder(const std::vector<std::wstring>& trees, const std::wstring& chosen,
                          const std::wstring& fileName) {
  // Each tree is listed once here, and the listing is reused by the stored-name check and by the
  // last fallback.
  const std::vector<std::vector<std::wstring>> listed = ListTrees(trees);
  if (!chosen.empty()) {
    std::wstring stored = ListedFolder(trees, listed, chosen, fileName, true);
    if (!stored.empty()) return stored;
  }
  // Second choice, taking trees in order: the first subfolder that holds fileName.
  for (const std::wstring& tree : trees) {
    std::wstring holding = FirstSubFolderHolding(tree, fileName);
    if (!holding.empty()) return holding;
  }
  // Last choice: the first folder of the first tree that lists any. The file need not be there;
  // for example, with no SkinSetting.ini anywhere the result is "1366x768".
  for (const auto& folders : listed)
    if (!folders.empty()) return folders.front();
  return {};
}

// name is read as the stored choice and overwritten with the result. It must therefore be a
// writable buffer of 128 characters.
void UseChosenFolder(const std::vector<std::wstring>& trees, const std::wstring& fileName, const wchar_t* what,
                     wchar_t* name) {
  const std::wstring folder = ChosenFolder(trees, name, fileName);
  // The result is empty only when no tree lists any folder, and then name is left as it was.
  if (folder.empty()) {
    vel::LogFormat(L"%s: no %s folder found\n", what, what);
    return;
  }
  // The same spelling needs neither a log line nor a copy.
  if (folder == name) return;
  // These branches work out why the stored name lost: it was empty, it differed only in case, it
  // was listed without the file, or it was not listed. The third case lists the trees again with
  // needFile false.
  if (name[0] == L'\0')
    vel::LogFormat(L"%s: no user choice, using %s\n", what, folder.c_str());
  else if (SameFolderName(folder, name))
    vel::LogFormat(L"%s \"%s\" is listed as %s\n", what, name, folder.c_str());
  else if (!ListedFolder(trees, ListTrees(trees), name, fileName, false).empty())
    vel::LogFormat(L"%s \"%s\" holds no %s, using %s\n", what, name, fileName.c_str(), folder.c_str());
  else
    vel::LogFormat(L"%s \"%s\" is not listed, using %s\n", what, name, folder.c_str());
  // The copy into name is bounded to its 128 characters.
  CopyBounded(name, 128, folder);
}

}  // namespace vel::panel
