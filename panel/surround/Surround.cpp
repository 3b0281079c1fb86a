#include "panel/surround/Surround.h"

#include <cmath>
#include <cstring>

#include "panel/profiles/ProfileFile.h"
#include "panel/surround/SpeakerPlace.h"
#include "support/LogSink.h"
#include "support/UserFolder.h"

namespace vel::panel {

const wchar_t* const kSpeakerKeys[kSpeakerCount] = {L"L", L"R", L"C", L"SUB", L"LS", L"RS", L"LB", L"RB"};
const wchar_t* const kSpeakerImageNames[kSpeakerCount] = {
    L"VirtualLImage",  L"VirtualRImage",  L"VirtualCImage",  L"VirtualSUBImage",
    L"VirtualLSImage", L"VirtualRSImage", L"VirtualLBImage", L"VirtualRBImage"};

namespace {

constexpr int kNarrowLimit = 10;   // narrowing needs every radius at least this
constexpr int kEnlargeLimit = 111; // enlarging needs every radius below this

// Older skins put one speaker a pixel off; it is nudged into place.
constexpr POINT kOldVersionSpot{664, 355};
constexpr POINT kOldVersionPlace{665, 356};

// A speaker on the centre has no direction to turn or scale.
bool OnCentre(const SpeakerPolarRecord& r) { return r.radius < 0.5; }

void PutFloat(BYTE* block, int i, float value) { std::memcpy(block + 4 * i, &value, sizeof value); }

}  // namespace

float SpeakerAngle(int x, int y, int cx, int cy) {
  // The distances are taken in double: those of ints can overflow.
  const double right = double(x) - cx, left = double(cx) - x;
  const double below = double(y) - cy, above = double(cy) - y;
  double angle;
  if (y > cy) {
    angle = x < cx ? std::atan2(below, left) + kSurroundPi : kSurroundTwoPi - std::atan2(below, right);
  } else {
    angle = x < cx ? kSurroundPi - std::atan2(above, left) : std::atan2(above, right);
  }
  return static_cast<float>(angle);
}

double SpeakerRadius(int x, int y, int cx, int cy) {
  const double dx = double(x) - cx, dy = double(y) - cy;
  return std::sqrt(dx * dx + dy * dy);
}

float SpeakerGain(double radius) {
  const float decibels = static_cast<float>(36 - 0.4 * radius);
  return static_cast<float>(std::pow(10.0, 0.05 * decibels));
}

namespace {
// Truncated toward zero and held within a window's 16-bit coordinates, the
// range of a speaker's place: a control's Left + Width stays an int.
LONG ToCoordinate(double v) {
  if (!(v > double(kPlaceCoordinateMin))) return kPlaceCoordinateMin;  // NaN included
  if (v >= double(kPlaceCoordinateMax)) return kPlaceCoordinateMax;
  return static_cast<LONG>(v);
}
}  // namespace

POINT PointOnCircle(int cx, int cy, float angle, double radius) {
  return POINT{ToCoordinate(cx + std::cos(double(angle)) * radius), ToCoordinate(cy - std::sin(double(angle)) * radius)};
}

double BuiltInRadius(int r) { return (r / 2) * 1.6; }

void BuiltInLayout(int cx, int cy, int r, POINT (&layout)[kSpeakerCount]) {
  const double R = BuiltInRadius(r);
  const double quarter = kSurroundPi / 4;
  auto diagonal = [&](int times) {
    const double a = times * quarter;
    return POINT{static_cast<LONG>(cx + std::cos(a) * R), static_cast<LONG>(cy - std::sin(a) * R)};
  };
  layout[0] = diagonal(3);                                      // L
  layout[1] = diagonal(1);                                      // R
  layout[2] = POINT{cx, static_cast<LONG>(cy - R)};             // C
  layout[3] = POINT{cx, cy};                                    // SUB
  layout[4] = POINT{static_cast<LONG>(cx - R), cy};             // LS
  layout[5] = POINT{static_cast<LONG>(cx + R), cy};             // RS
  layout[6] = diagonal(5);                                      // LB
  layout[7] = diagonal(7);                                      // RB
}

float BlockValue(const BYTE* block, int i) {
  float value;
  std::memcpy(&value, block + 4 * i, sizeof value);
  return value;
}

void Surround::ComputeVirtual71(SpeakerPolarRecord* records, BYTE* block) {
  const int cx = m_.centerX, cy = m_.centerY;
  for (int i = 0; i < kSpeakerCount; ++i) {
    POINT p{0, 0};
    if (!controls_.ImagePosition(i, p)) continue;
    // A speaker on the centre of a field whose centre lies on its diagonal
    // (cx = cy) has always been sent silent and without angle; the driver
    // sees that at every start, so it stays. Every other speaker, the one on
    // the point (cy, cx) among them, is computed.
    if (p.x == cx && p.y == cy && cx == cy) {
      records[i] = SpeakerPolarRecord{0.0f, 0.0};
      PutFloat(block, i, 0.0f);
      PutFloat(block, 8 + i, 0.0f);
      continue;
    }
    if (m_.oldVersion != 0 && p.x == kOldVersionSpot.x && p.y == kOldVersionSpot.y) {
      p = kOldVersionPlace;
      controls_.MoveImage(i, p);
    }
    const float angle = SpeakerAngle(p.x, p.y, cx, cy);
    const double radius = SpeakerRadius(p.x, p.y, cx, cy);
    records[i] = SpeakerPolarRecord{angle, radius};
    PutFloat(block, i, SpeakerGain(radius));
    PutFloat(block, 8 + i, angle);
  }
}

int Surround::SendVirtual71(const BYTE* block) { return controls_.SendBlock(m_.enable, block) != 0 ? 1 : 0; }

// The default profile's layout; false (with the reason in the log) when the
// file is missing or cannot be read, or one of its eight values gives no
// speaker place (SpeakerPlace.h).
bool Surround::DefaultProfileLayout(POINT (&layout)[kSpeakerCount]) {
  const std::wstring path = PerUserFile(m_.profileFolder ? m_.profileFolder : L"", L"DefaultProfile.ini");
  if (path.empty() || GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
    LogFormat(L"%s not found; built-in speaker layout used\n", path.empty() ? L"DefaultProfile.ini" : path.c_str());
    return false;
  }
  const IniFile profile(path);  // one read for the eight keys
  if (profile.ReadError() != 0) {
    LogFormat(L"%s not read (error %lu); built-in speaker layout used\n", path.c_str(), profile.ReadError());
    return false;
  }
  for (int i = 0; i < kSpeakerCount; ++i) {
    const std::wstring value = profile.Read(L"Virtual7ch1", kSpeakerKeys[i]);
    std::wstring why;
    const std::optional<POINT> place = SpeakerPlaceOf(value, why);
    if (place) {
      layout[i] = *place;
    } else {
      LogProfileValue(path + L": ", L"Virtual7ch1", kSpeakerKeys[i], value,
                      L"not usable (" + why + L"); built-in speaker layout used");
      return false;
    }
  }
  return true;
}

int Surround::LoadVirtual71Defaults() {
  POINT layout[kSpeakerCount];
  const bool fromProfile = m_.defaultIni != 0 && DefaultProfileLayout(layout);
  if (!fromProfile) BuiltInLayout(m_.centerX, m_.centerY, m_.radius, layout);
  SpeakerPlaces places;
  for (int i = 0; i < kSpeakerCount; ++i) places[i] = layout[i];
  // A layout from a profile shows the 7.1 switch with it.
  return PlaceSpeakersAndSend(places, fromProfile);
}

int Surround::PlaceSpeakersAndSend(const SpeakerPlaces& places, bool showEnable) {
  bool placed = false;
  for (int i = 0; i < kSpeakerCount; ++i) {
    if (!places[i]) continue;
    controls_.MoveImage(i, *places[i]);
    placed = true;
  }
  if (placed && showEnable) controls_.ShowEnableState(m_.enable);
  BYTE block[kVirtual71BlockBytes] = {};
  ComputeVirtual71(m_.speakers, block);
  return SendVirtual71(block);
}

int Surround::ResetVirtual71() {
  LoadVirtual71Defaults();
  return 0;
}

void Surround::PlaceOnCircle(int image, float& angle, double radius, int mode) {
  controls_.MoveImage(image, PointOnCircle(m_.centerX, m_.centerY, angle, radius));
  if (mode == kStepForward) angle = static_cast<float>(angle + kSpeakerStep);
  else if (mode == kStepBack) angle = static_cast<float>(angle - kSpeakerStep);
}

void Surround::TurnSpeakersClockwise() {
  for (int i = 0; i < kSpeakerCount; ++i) PlaceOnCircle(i, m_.speakers[i].angle, m_.speakers[i].radius, kStepForward);
}

void Surround::TurnSpeakersCounterclockwise() {
  for (int i = 0; i < kSpeakerCount; ++i) PlaceOnCircle(i, m_.speakers[i].angle, m_.speakers[i].radius, kStepBack);
}

void Surround::NarrowSpeakers() {
  for (const SpeakerPolarRecord& r : m_.speakers)
    if (!OnCentre(r) && r.radius < kNarrowLimit) return;
  for (int i = 0; i < kSpeakerCount; ++i) {
    if (!OnCentre(m_.speakers[i])) m_.speakers[i].radius -= 1;
    PlaceOnCircle(i, m_.speakers[i].angle, m_.speakers[i].radius, kStepNone);
  }
}

void Surround::EnlargeSpeakers() {
  for (const SpeakerPolarRecord& r : m_.speakers)
    if (!OnCentre(r) && r.radius >= kEnlargeLimit) return;
  for (int i = 0; i < kSpeakerCount; ++i) {
    if (!OnCentre(m_.speakers[i])) m_.speakers[i].radius += 1;
    PlaceOnCircle(i, m_.speakers[i].angle, m_.speakers[i].radius, kStepNone);
  }
}

void Surround::ComputeAndSend() {
  SpeakerPolarRecord scratch[kSpeakerCount];
  BYTE block[kVirtual71BlockBytes] = {};
  ComputeVirtual71(scratch, block);
  SendVirtual71(block);
}

void Surround::TimerTick() {
  // The demonstration moves the speakers itself: a button left on from
  // before it started waits until it ends.
  if (m_.deviceReady != 1 || controls_.BeeRunning()) return;
  if (m_.clockwise == 1) TurnSpeakersClockwise();
  else if (m_.counterclockwise == 1) TurnSpeakersCounterclockwise();
  else if (m_.narrow == 1) NarrowSpeakers();
  else if (m_.enlarge == 1) EnlargeSpeakers();
  else return;
  ComputeAndSend();
}

void Surround::BeeToggled(bool running) {
  controls_.ShowBee(running);
  m_.bee = SpeakerPolarRecord{0.0f, BuiltInRadius(m_.radius)};
  PlaceOnCircle(kBeeImage, m_.bee.angle, m_.bee.radius, kStepBack);
  POINT bee{0, 0};
  if (controls_.ImagePosition(kBeeImage, bee))
    for (int i = 0; i < kSpeakerCount; ++i) controls_.MoveImage(i, bee);
  if (running) {
    std::memcpy(m_.savedSpeakers, m_.speakers, sizeof m_.speakers);
    for (SpeakerPolarRecord& r : m_.speakers) r = SpeakerPolarRecord{0.0f, BuiltInRadius(m_.radius)};
  } else {
    std::memcpy(m_.speakers, m_.savedSpeakers, sizeof m_.speakers);
  }
  controls_.PlayBeeSound(running);
  TurnSpeakersCounterclockwise();
  controls_.RunBeeTimers(running);
}

void Surround::BeeTick() {
  PlaceOnCircle(kBeeImage, m_.bee.angle, m_.bee.radius, kStepBack);
  TurnSpeakersCounterclockwise();
  if (m_.deviceReady == 1) ComputeAndSend();
}

POINT Surround::ProfilePosition(int speaker) {
  if (controls_.BeeRunning()) {
    const SpeakerPolarRecord& r = m_.savedSpeakers[speaker];
    return PointOnCircle(m_.centerX, m_.centerY, r.angle, r.radius);
  }
  POINT p{0, 0};
  controls_.ImagePosition(speaker, p);
  return p;
}

}  // namespace vel::panel
