/*
 * Keeps its own copies of icons in a vector: each added icon is copied, and Delete, Clear and the
 * destructor destroy only those copies.
 */
#include "ui/ImageList.h"

TImageList::TImageList(TComponent* owner) : TComponent(owner) {}

TImageList::~TImageList() { Clear(); }

int TImageList::AddIcon(const TIcon& icon) { return AddIcon(icon.Handle()); }

int TImageList::AddIcon(HICON icon) {
  if (!icon) return -1;
  // The copy is scaled to the list's Width x Height; when that fails, a copy at the icon's own
  // size is tried.
  HICON copy = (HICON)CopyImage(icon, IMAGE_ICON, Width, Height, 0);
  if (!copy) copy = CopyIcon(icon);
  if (!copy) return -1;
  icons_.push_back(copy);
  return Count() - 1;
}

void TImageList::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  DestroyIcon(icons_[index]);
  icons_.erase(icons_.begin() + index);
}

void TImageList::Clear() {
  for (HICON h : icons_) DestroyIcon(h);
  icons_.clear();
}

HICON TImageList::GetIcon(int index) const { return index >= 0 && index < Count() ? icons_[index] : nullptr; }
