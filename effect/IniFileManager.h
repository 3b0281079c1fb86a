#pragma once
// CIniFileManager: the effect switcher's one way into its INI files
// (AudioEffect.cfg, LastEffect.ini, the skin's GUI.ini) through the Windows
// private-profile functions, plus the comma split of a value and a file test.
#include <string>

class CIniFileManager {
 public:
  // 0 when WritePrivateProfileStringW succeeded, 1 when it failed.
  int WriteString(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                  const std::wstring& value);
  // 0 when the key holds a non-empty value, now in `value` (read through a
  // buffer of 1,024 characters, so cut to 1,023); 1 when the key is missing or
  // empty or the file is missing, `value` left as it was.
  int ReadString(std::wstring& value, const std::wstring& file, const std::wstring& section,
                 const std::wstring& key);
  // Splits `text` at every comma (blanks belong to the items; an item that
  // begins with a double quote runs to its closing quote and may hold commas,
  // "" inside it standing for one quote; text after the closing quote starts
  // an item of its own). Stores the first `capacity` items
  // into `items` and returns how many items the text has; an empty text has
  // none, a text ending in a comma ends with an empty item.
  int Split(const std::wstring& text, std::wstring* items, int capacity);
  // 1 when a file (not a folder) of that path exists, else 0.
  int FileExist(const std::wstring& path);
};
