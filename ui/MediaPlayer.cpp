/*
 * Drives one MCI device per player. Open sends MCI_OPEN for FileName, and a non-zero device_ is
 * what lets every later call work: while it is zero, Play and Stop return false and Position and
 * the lengths return 0. Check stores each command's result in error_ and errorMessage_ and logs
 * failures. Status failures return 0 without touching the stored error.
 */
#include "ui/MediaPlayer.h"

#include <mmsystem.h>

#include "support/LogSink.h"

TMediaPlayer::~TMediaPlayer() { Close(); }

// A success also clears the stored error, so Error and ErrorMessage describe only the latest
// checked command.
bool TMediaPlayer::Check(DWORD result, const wchar_t* what) {
  error_ = result;
  errorMessage_.clear();
  if (result == 0) return true;
  wchar_t text[256] = {};
  // When MCI has no text for the code, a generic message with the number is used instead.
  if (!mciGetErrorStringW(result, text, 256)) wsprintfW(text, L"MCI error %lu", result);
  errorMessage_ = text;
  vel::LogFormat(L"TMediaPlayer: %s of %s failed: %s\n", what, FileName.c_str(), text);
  return false;
}

bool TMediaPlayer::Open() {
  // The open device is released first so that its id is not lost when device_ is overwritten.
  Close();
  MCI_OPEN_PARMSW open{};
  open.lpstrElementName = FileName.c_str();
  DWORD flags = MCI_OPEN_ELEMENT | MCI_WAIT;
  // A .wav goes straight to the wave device; anything else lets MCI choose.
  if (FileName.size() > 4 && !_wcsicmp(FileName.c_str() + FileName.size() - 4, L".wav")) {
    open.lpstrDeviceType = L"waveaudio";
    flags |= MCI_OPEN_TYPE;
  }
  if (!Check(mciSendCommandW(0, MCI_OPEN, flags, (DWORD_PTR)&open), L"open")) return false;
  device_ = open.wDeviceID;
  MCI_SET_PARMS set{};
  set.dwTimeFormat = MCI_FORMAT_MILLISECONDS;
  // Milliseconds make Position, Length and TrackLength comparable; its result is not checked.
  mciSendCommandW(device_, MCI_SET, MCI_SET_TIME_FORMAT | MCI_WAIT, (DWORD_PTR)&set);
  return true;
}

bool TMediaPlayer::Play() {
  if (!device_) return false;
  MCI_PLAY_PARMS play{};
  // From the start again when it has played to the end.
  if (Length() && Position() >= Length()) {
    MCI_SEEK_PARMS seek{};
    mciSendCommandW(device_, MCI_SEEK, MCI_SEEK_TO_START | MCI_WAIT, (DWORD_PTR)&seek);
  }
  // Without MCI_WAIT the command returns at once and the sound plays on in the background.
  return Check(mciSendCommandW(device_, MCI_PLAY, 0, (DWORD_PTR)&play), L"play");
}

bool TMediaPlayer::Stop() {
  if (!device_) return false;
  MCI_GENERIC_PARMS p{};
  return Check(mciSendCommandW(device_, MCI_STOP, MCI_WAIT, (DWORD_PTR)&p), L"stop");
}

void TMediaPlayer::Close() {
  if (!device_) return;
  MCI_GENERIC_PARMS p{};
  Check(mciSendCommandW(device_, MCI_CLOSE, MCI_WAIT, (DWORD_PTR)&p), L"close");
  // device_ is cleared even when the close fails, so the player counts as closed.
  device_ = 0;
}

unsigned TMediaPlayer::Status(DWORD item, DWORD track) const {
  if (!device_) return 0;
  MCI_STATUS_PARMS s{};
  s.dwItem = item;
  s.dwTrack = track;
  // MCI_TRACK is set only for a non-zero track; track 0 asks about the whole element.
  DWORD flags = MCI_STATUS_ITEM | MCI_WAIT | (track ? MCI_TRACK : 0);
  if (mciSendCommandW(device_, MCI_STATUS, flags, (DWORD_PTR)&s)) return 0;
  return unsigned(s.dwReturn);
}

unsigned TMediaPlayer::Position() const { return Status(MCI_STATUS_POSITION, 0); }
unsigned TMediaPlayer::Length() const { return Status(MCI_STATUS_LENGTH, 0); }
unsigned TMediaPlayer::TrackLength(int track) const {
  // A wave file has one track, which the wave device does not number.
  const unsigned length = Status(MCI_STATUS_LENGTH, DWORD(track));
  // Example: the wave device reports 0 for track 1, so Length is used instead. A 0 for track 2
  // stays 0.
  return length || track != 1 ? length : Length();
}
