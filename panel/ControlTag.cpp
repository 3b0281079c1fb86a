#include "panel/ControlTag.h"

namespace vel::panel {

namespace {

const ToggleEntry kToggleEntries[] = {
    {7, L"EQEQENImageUp", L"EQEQENImageDown", L"LabelEQEnable"},
    {8, L"EQ3DENImageUp", L"EQ3DENImageDown", L"LableEQ3DEnable"},
    {13, L"D3FBMImageUp", L"D3FBMImageDown", L"Label3DFBM"},
    {21, L"MicBoostImageUp", L"MicBoostImageDown", L"LabelMicBoost"},
    {22, L"MicMuteImageUp", L"MicMuteImageDown", L"LabelMicMute"},
    {28, nullptr, nullptr, nullptr},
    {47, L"VirtualEnableImageUp", L"VirtualEnableImageDown", L"Label7ch1Enable"},
    {49, L"VirtualClockwiseUpImage", L"VirtualClockwiseDownImage", L"LabelVirtualClockwise"},
    {50, L"VirtualCounterclockwiseUpImage", L"VirtualCounterclockwiseDownImage", L"LabelVirtualCounterclockwise"},
    {51, L"LedImageUp", L"LedImageDown", nullptr},
    {52, L"VirtualNarrowUpImage", L"VirtualNarrowDownImage", L"LabelVirtualNarrow"},
    {53, L"VirtualEnlargeUpImage", L"VirtualEnlargeDownImage", L"LabelVirtualEnlarge"},
    {54, L"DeviceActiveUpImage", L"DeviceActiveDownImage", L"DeviceInLabel"},
    {55, L"DeviceUnActiveUpImage", L"DeviceUnActiveDownImage", L"DeviceOutLabel"},
    {89, L"MicMonitorImageUp", L"MicMonitorImageDown", L"LabelMicMonitor"},
};

const PageTabTarget kPageTabTargets[] = {
    {23, kPageEQ, kTabEQ},         {24, kPage3D, kTab3D},   {25, kPageEffect, kTabEffect},
    {26, kPageMic, kTabMic},       {27, kPageVirtual7p1, kTabVirtual7p1},
    {228, kPageLED, kTabLED},
};

const int kClearAfter49[] = {50, 52, 53};
const int kClearAfter50[] = {49, 52, 53};
const int kClearAfter52[] = {53, 49, 50};
const int kClearAfter53[] = {52, 49, 50};

}  // namespace

const PageTabEntry kPageTabs[5] = {
    {kTabEQ, L"PageEQUpImage", L"PageEQDownImage", L"MainLeftImage1"},
    {kTabEffect, L"PageEffectUpImage", L"PageEffectDownImage", L"MainLeftImage2"},
    {kTabMic, L"PageMicUpImage", L"PageMicDownImage", L"MainLeftImage3"},
    {kTabVirtual7p1, L"PageVirtual7p1UpImage", L"PageVirtual7p1DownImage", L"MainLeftImage4"},
    {kTabLED, L"PageLEDUpImage", L"PageLEDDownImage", nullptr},
};

const int kPageTabLabelTags[6] = {23, 24, 25, 26, 27, 228};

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

const int* VirtualButtonClearOrder(int tag) {
  switch (tag) {
    case 49: return kClearAfter49;
    case 50: return kClearAfter50;
    case 52: return kClearAfter52;
    case 53: return kClearAfter53;
    default: return nullptr;
  }
}

}  // namespace vel::panel
