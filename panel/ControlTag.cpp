/*
 * Holds the lookup tables behind the Tag-driven pointer dispatch: skin and text keys of the
 * two-state switches, the page and tab a page-tab label selects, the page-tab pictures and label
 * order, and the order in which each virtual 7.1 button clears the other three. Each lookup scans
 * its table linearly and returns a pointer into static storage, valid for the whole run. An
 * unlisted Tag gives nullptr, so callers must check before reading.
 */
#include "panel/ControlTag.h"

namespace vel::panel {

namespace {

// Lookup compares Tags, so row order is free, but the first matching row wins and a repeated Tag
// would hide its later row. Sync's row is all null, so only its state flips. LED's row has
// pictures but no label colour.
const ToggleEntry kToggleEntries[] = {
    {kTagEQEnable, L"EQEQENImageUp", L"EQEQENImageDown", L"LabelEQEnable"},
    {kTagEQ3DEnable, L"EQ3DENImageUp", L"EQ3DENImageDown", L"LableEQ3DEnable"},
    {kTagFBM, L"D3FBMImageUp", L"D3FBMImageDown", L"Label3DFBM"},
    {kTagMicBoost, L"MicBoostImageUp", L"MicBoostImageDown", L"LabelMicBoost"},
    {kTagMicMute, L"MicMuteImageUp", L"MicMuteImageDown", L"LabelMicMute"},
    {kTagSync, nullptr, nullptr, nullptr},
    {kTagVirtualEnable, L"VirtualEnableImageUp", L"VirtualEnableImageDown", L"Label7ch1Enable"},
    {kTagVirtualClockwise, L"VirtualClockwiseUpImage", L"VirtualClockwiseDownImage", L"LabelVirtualClockwise"},
    {kTagVirtualCounterclockwise, L"VirtualCounterclockwiseUpImage", L"VirtualCounterclockwiseDownImage",
     L"LabelVirtualCounterclockwise"},
    {kTagLED, L"LedImageUp", L"LedImageDown", nullptr},
    {kTagVirtualNarrow, L"VirtualNarrowUpImage", L"VirtualNarrowDownImage", L"LabelVirtualNarrow"},
    {kTagVirtualEnlarge, L"VirtualEnlargeUpImage", L"VirtualEnlargeDownImage", L"LabelVirtualEnlarge"},
    {kTagDeviceIn, L"DeviceActiveUpImage", L"DeviceActiveDownImage", L"DeviceInLabel"},
    {kTagDeviceOut, L"DeviceUnActiveUpImage", L"DeviceUnActiveDownImage", L"DeviceOutLabel"},
    {kTagMicMonitor, L"MicMonitorImageUp", L"MicMonitorImageDown", L"LabelMicMonitor"},
};

// Each tab is its Tag minus 22; for example, the LED label 228 gives tab 206.
const PageTabTarget kPageTabTargets[] = {
    {kTagPageEQ, kPageEQ, kTabEQ},
    {kTagPage3D, kPage3D, kTab3D},
    {kTagPageEffect, kPageEffect, kTabEffect},
    {kTagPageMic, kPageMic, kTabMic},
    {kTagPageVirtual7p1, kPageVirtual7p1, kTabVirtual7p1},
    {kTagPageLED, kPageLED, kTabLED},
};

// Each clear order has exactly three Tags, and callers receive no length. A rotate button clears
// the opposite rotation first, then narrow and enlarge.
const int kClearAfterClockwise[] = {kTagVirtualCounterclockwise, kTagVirtualNarrow, kTagVirtualEnlarge};
const int kClearAfterCounterclockwise[] = {kTagVirtualClockwise, kTagVirtualNarrow, kTagVirtualEnlarge};
// Narrow and enlarge clear the opposite size first, then both rotations.
const int kClearAfterNarrow[] = {kTagVirtualEnlarge, kTagVirtualClockwise, kTagVirtualCounterclockwise};
const int kClearAfterEnlarge[] = {kTagVirtualNarrow, kTagVirtualClockwise, kTagVirtualCounterclockwise};

}  // namespace

// Rows follow the order the tabs are shown; the 3D tab has no row, so it gets no pictures.
const PageTabEntry kPageTabs[5] = {
    {kTabEQ, L"PageEQUpImage", L"PageEQDownImage", L"MainLeftImage1"},
    {kTabEffect, L"PageEffectUpImage", L"PageEffectDownImage", L"MainLeftImage2"},
    {kTabMic, L"PageMicUpImage", L"PageMicDownImage", L"MainLeftImage3"},
    {kTabVirtual7p1, L"PageVirtual7p1UpImage", L"PageVirtual7p1DownImage", L"MainLeftImage4"},
    {kTabLED, L"PageLEDUpImage", L"PageLEDDownImage", nullptr},
};

const int kPageTabLabelTags[6] = {kTagPageEQ,  kTagPage3D,         kTagPageEffect,
                                  kTagPageMic, kTagPageVirtual7p1, kTagPageLED};

// This linear scan covers 15 rows and returns the first row whose Tag matches.
const ToggleEntry* FindToggleEntry(int tag) {
  for (const ToggleEntry& e : kToggleEntries)
    if (e.tag == tag) return &e;
  return nullptr;
}

const PageTabTarget* FindPageTabTarget(int tag) {
  for (const PageTabTarget& t : kPageTabTargets)
    if (t.tag == tag) return &t;
  return nullptr;
}

// The result points at a three-element array, or is null for every Tag but 49, 50, 52 and 53.
const int* VirtualButtonClearOrder(int tag) {
  switch (tag) {
    case kTagVirtualClockwise: return kClearAfterClockwise;
    case kTagVirtualCounterclockwise: return kClearAfterCounterclockwise;
    case kTagVirtualNarrow: return kClearAfterNarrow;
    case kTagVirtualEnlarge: return kClearAfterEnlarge;
    default: return nullptr;
  }
}

}  // namespace vel::panel
