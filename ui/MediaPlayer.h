#pragma once
// TMediaPlayer: plays a sound file through MCI. A device or file that cannot
// be opened (no sound device, as under Wine on a build machine) is reported
// in the log and through Error/ErrorMessage; it never raises, so the caller
// carries on, and Play/Stop/Close on a player that did not open do nothing.
#include <windows.h>

#include <string>

#include "ui/Classes.h"

class TMediaPlayer : public TComponent {
 public:
  explicit TMediaPlayer(TComponent* owner) : TComponent(owner) {}
  ~TMediaPlayer() override;
  const wchar_t* ClassName() const override { return L"TMediaPlayer"; }

  std::wstring FileName;

  // Opens FileName (closing what was open); false when it could not.
  bool Open();
  bool Play();
  bool Stop();
  void Close();
  bool IsOpen() const { return device_ != 0; }

  // Milliseconds; 0 when nothing is open.
  unsigned Position() const;
  unsigned Length() const;
  unsigned TrackLength(int track) const;

  // The MCI error of the last operation (0: none) and its text.
  DWORD Error() const { return error_; }
  const std::wstring& ErrorMessage() const { return errorMessage_; }

 private:
  bool Check(DWORD result, const wchar_t* what);
  unsigned Status(DWORD item, DWORD track) const;
  UINT device_ = 0;
  DWORD error_ = 0;
  std::wstring errorMessage_;
};
