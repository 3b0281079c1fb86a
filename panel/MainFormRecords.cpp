#include "panel/MainFormRecords.h"

#include <cwchar>

#include "panel/appearance/LanguageTexts.h"
#include "panel/appearance/SkinSettings.h"

namespace vel::panel {

// The record numbers live in the readers' key tables, which fill the records;
// the window looks its keys up there. A key read in two sections ("LogoImage"
// of Main and of About) gives the record of the first one read.

int SkinRecordIndex(const wchar_t* key) {
  if (!key) return -1;
  for (size_t i = 0; i < kSkinKeyCount; ++i) {
    const SkinKeyDef& def = kSkinKeys[i];
    if (def.kind == SkinKeyKind::Image && std::wcscmp(def.key, key) == 0) return def.record;
  }
  return -1;
}

int LabelRecordIndex(const wchar_t* key) {
  if (!key) return -1;
  for (const LanguageKey& def : kLanguageKeys)
    if (std::wcscmp(def.key, key) == 0) return def.record;
  return -1;
}

}  // namespace vel::panel
