#pragma once
// The virtual 7.1 page: eight speaker images (L, R, C, SUB, LS, RS, LB, RB)
// on a circle around the listener. From the images' places the page computes
// each speaker's gain (from its distance to the centre) and angle, and sends
// them to the filter driver as one 64-byte block with the 7.1 switch. The
// speakers are dragged (MainFormDrag.cpp), turned and scaled while one of the
// four buttons is held, reset to the default layout, and can follow a bee
// around the listener in the demonstration.
//
// The operations work on the window's members (SurroundMembers) and reach its
// images, the filter driver and the bee's sound through SurroundControls, so
// they run with or without a window.
#include <windows.h>

#include <array>
#include <optional>
#include <string>

#include "panel/ControlTag.h"
#include "support/IniValues.h"

namespace vel::panel {

// One speaker (or the bee) around the centre: the angle in radians, 0 to the
// right of the centre and growing counterclockwise on screen; the distance in
// pixels.
struct SpeakerPolarRecord {
  float angle;
  double radius;
};

constexpr int kSpeakerCount = 8;
// Speaker i's image carries Tag kTagSpeakerL + i.
constexpr bool IsSpeakerTag(int tag) { return tag >= kTagSpeakerL && tag <= kTagSpeakerRB; }
// The place of the bee among the images the page moves (after the speakers).
constexpr int kBeeImage = kSpeakerCount;

// The block: gains of speakers 0..7, then their angles, 32-bit floats.
constexpr int kVirtual71BlockBytes = 64;

// The page's constants: pi as 3.14159 and one degree with it.
constexpr double kSurroundPi = 3.14159;
constexpr double kSurroundTwoPi = 6.28318;
constexpr double kSpeakerStep = kSurroundPi / 180;

// PlaceOnCircle's modes: after placing, the angle grows by one step, shrinks
// by one, or stays.
constexpr int kStepForward = 1;
constexpr int kStepBack = 0;
constexpr int kStepNone = 2;

// New places of speakers 0..7; nothing leaves a speaker where it is.
using SpeakerPlaces = std::array<std::optional<POINT>, kSpeakerCount>;

// The speakers' profile keys and image names, in block order.
extern const wchar_t* const kSpeakerKeys[kSpeakerCount];
extern const wchar_t* const kSpeakerImageNames[kSpeakerCount];

// ---- Geometry ----
// The angle of an image at (x, y) around (cx, cy).
float SpeakerAngle(int x, int y, int cx, int cy);
double SpeakerRadius(int x, int y, int cx, int cy);
// 10^(0.05 x (36 - 0.4 x radius)): 1.0 at 90 pixels, 1 dB per 2.5 pixels.
float SpeakerGain(double radius);
// (cx + cos(angle) x radius, cy - sin(angle) x radius), each truncated toward zero.
POINT PointOnCircle(int cx, int cy, float angle, double radius);
// The radius of the built-in layout and of the bee's circle: (r / 2) x 1.6.
double BuiltInRadius(int r);
// The built-in layout's Left and Top of speakers 0..7.
void BuiltInLayout(int cx, int cy, int r, POINT (&layout)[kSpeakerCount]);
// A block's value i as the driver reads it.
float BlockValue(const BYTE* block, int i);

// The window's members the page reads and writes.
struct SurroundMembers {
  SpeakerPolarRecord (&speakers)[kSpeakerCount];       // m_Speakers
  SpeakerPolarRecord (&savedSpeakers)[kSpeakerCount];  // m_SavedSpeakers
  SpeakerPolarRecord& bee;                             // m_Bee
  int& centerX;                                        // m_iVirtualCenterX
  int& centerY;                                        // m_iVirtualCenterY
  int& radius;                                         // m_iVirtualRadius
  int& enable;                                         // m_i7ch1Enable
  int& clockwise;                                      // m_iClockwise
  int& counterclockwise;                               // m_iCounterclockwise
  int& narrow;                                         // m_iNarrow
  int& enlarge;                                        // m_iEnlarge
  int& oldVersion;                                     // m_iOldVersion
  int& defaultIni;                                     // m_iDefaultIni
  int& deviceReady;                                    // m_bDeviceReady
  const wchar_t* profileFolder;                        // m_szProfileFolder
};

// The window's images, the bee demonstration's controls and the filter driver.
class SurroundControls {
 public:
  virtual ~SurroundControls() = default;
  // Left and Top of image i (speakers 0..7, kBeeImage); false without one.
  virtual bool ImagePosition(int image, POINT& position) = 0;
  virtual void MoveImage(int image, POINT position) = 0;
  // The 7.1-EN switch shows `state` (the member is not changed).
  virtual void ShowEnableState(int state) = 0;
  virtual void ShowBee(bool shown) = 0;
  // The bee demonstration runs (its check box is checked).
  virtual bool BeeRunning() = 0;
  virtual void PlayBeeSound(bool play) = 0;
  virtual void RunBeeTimers(bool run) = 0;
  // FilterSetBlock(enable, block): 0, or the driver call's failure code.
  virtual int SendBlock(int enable, const BYTE* block) = 0;
};

class Surround {
 public:
  Surround(const SurroundMembers& members, SurroundControls& controls) : m_(members), controls_(controls) {}

  // The eight images' places into `records` and `block` (kVirtual71BlockBytes).
  void ComputeVirtual71(SpeakerPolarRecord* records, BYTE* block);
  // FilterSetBlock(m_i7ch1Enable, block): 1 when it fails, else 0.
  int SendVirtual71(const BYTE* block);
  // Moves the speakers that `places` gives a place (with `showEnable`, the
  // 7.1-EN switch then shows m_i7ch1Enable), computes m_Speakers and the
  // block from the images and sends it: what a drag, a profile and the
  // default layout do. 1 when sending fails, else 0.
  int PlaceSpeakersAndSend(const SpeakerPlaces& places, bool showEnable);
  // The default layout (built-in, or the default profile's [Virtual7ch1]
  // when DefaultIni is set), computed into m_Speakers and sent.
  // 1 when sending fails, else 0.
  int LoadVirtual71Defaults();
  int ResetVirtual71();
  // Places image i on the circle at `angle` and `radius`, then steps the angle
  // by `mode` (kStepForward, kStepBack, other: none).
  void PlaceOnCircle(int image, float& angle, double radius, int mode);
  void TurnSpeakersClockwise();
  void TurnSpeakersCounterclockwise();
  // Every speaker one pixel closer to the centre while all are at least 10
  // pixels from it (farther from it while all are below 111). A speaker on
  // the centre takes no part: it keeps its place and holds the others back
  // neither way.
  void NarrowSpeakers();
  void EnlargeSpeakers();
  // The 20 ms tick: while the device is ready, the first held button turns
  // or scales the speakers and the new layout is sent.
  void TimerTick();
  // The bee demonstration's check box changed to `running`.
  void BeeToggled(bool running);
  // The 10 ms tick of the demonstration: bee and speakers one degree on.
  void BeeTick();
  // The Left and Top a profile keeps for speaker i: its image's, or while
  // the demonstration runs the place it returns to when it stops.
  POINT ProfilePosition(int speaker);

 private:
  bool DefaultProfileLayout(POINT (&layout)[kSpeakerCount]);
  void ComputeAndSend();

  SurroundMembers m_;
  SurroundControls& controls_;
};

}  // namespace vel::panel
