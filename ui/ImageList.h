#pragma once
// TImageList: a list of icons of one size, as the tray icon shows them.
#include <windows.h>

#include <vector>

#include "ui/Classes.h"
#include "ui/Graphics.h"

class TImageList : public TComponent {
 public:
  explicit TImageList(TComponent* owner);
  ~TImageList() override;
  const wchar_t* ClassName() const override { return L"TImageList"; }

  int Width = 16;
  int Height = 16;

  int Count() const { return (int)icons_.size(); }
  // Adds a copy of the icon (the caller keeps its own); returns its index,
  // or -1 when the icon is empty or cannot be copied.
  int AddIcon(const TIcon& icon);
  int AddIcon(HICON icon);
  void Delete(int index);
  void Clear();
  // The list's own icon at index (the list keeps it); null when out of range.
  HICON GetIcon(int index) const;

 private:
  std::vector<HICON> icons_;
};
