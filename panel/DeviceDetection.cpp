/*
 * Implements device finding and removal matching. ParseVidPid reads the IDs out of a hardware ID
 * or path, and SearchAcceptedDevice loads the accepted-ID list and runs the present-device search.
 * RemovalConcernsDevice chains the other helpers: it renders the broadcast's class GUID as text,
 * reads the path within the broadcast's size, then parses and compares the IDs.
 */
#include "panel/DeviceDetection.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cwchar>

#include "support/DeviceIdMgr.h"
#include "support/DeviceSearch.h"
#include "support/HardwareIdNumbers.h"

namespace vel::panel {

void ParseVidPid(const wchar_t* text, WORD* vid, WORD* pid) {
  // Both outputs are zeroed first, so every early return leaves 0 and 0.
  if (vid) *vid = 0;
  if (pid) *pid = 0;
  if (!text) return;
  const std::wstring s(text);
  // A text carrying only a product marker still gives 0 and 0, because a vendor marker must be
  // present.
  if (s.find(L"VID_") == std::wstring::npos && s.find(L"Vid_") == std::wstring::npos) return;
  // Each ID after its upper-case marker, else after the mixed-case one.
  auto idAfter = [&](const wchar_t* marker, const wchar_t* otherMarker) {
    // The upper-case marker is preferred; the mixed-case one is searched only when the upper-case
    // one is absent.
    return vel::HexNumberAfter(s, s.find(marker) != std::wstring::npos ? marker : otherMarker);
  };
  if (vid) *vid = idAfter(L"VID_", L"Vid_");
  if (pid) *pid = idAfter(L"PID_", L"Pid_");
}

std::wstring ThroughDeviceIdBuffer(const std::wstring& text) {
  // For example, a 300-character text keeps its first 255 characters, room for the terminator in a
  // 256-character buffer.
  return text.size() < kDeviceIdBufferChars ? text : text.substr(0, kDeviceIdBufferChars - 1);
}

int SearchAcceptedDevice(const std::wstring& configFile, std::wstring* hardwareId) {
  CDeviceIdMgr manager;
  manager.Open(configFile, L"USB_VID_PID");  // a failed load leaves the list empty: nothing matches
  std::wstring found;
  int result = vel::SearchDevicePresent(&kAudioCategoryGuid, kAudioHardwareIdTemplate, manager, &found);
  // A failed search clears the output rather than leaving its earlier contents.
  if (hardwareId) *hardwareId = result ? ThroughDeviceIdBuffer(found) : std::wstring();
  return result;
}

const wchar_t* DetectionLabelRecord(DetectionOutcome outcome) {
  switch (outcome) {
    case DetectionOutcome::Ready: return L"LabelActive";
    case DetectionOutcome::NoDriver: return L"LabelUnDriver";
    // NotFound falls through to the closing return, which also covers any value outside the enum.
    case DetectionOutcome::NotFound: break;
  }
  return L"LabelUnactive";
}

std::wstring InterfaceClassText(const GUID& g) {
  wchar_t text[40];
  // The braced text is 38 characters, so it fits 40 with the terminator; %X gives the upper-case
  // hex the comparison text uses.
  std::swprintf(text, 40, L"{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", (unsigned long)g.Data1,
                g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5],
                g.Data4[6], g.Data4[7]);
  return text;
}

std::wstring BroadcastDevicePath(const DEV_BROADCAST_HDR* header) {
  if (!header || header->dbch_devicetype != DBT_DEVTYP_DEVICEINTERFACE) return {};
  const size_t nameOffset = offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name);
  // The size must pass the name's offset, so at least part of the name lies inside the broadcast.
  if (header->dbch_size <= nameOffset) return {};
  const auto* broadcast = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(header);
  // Room is counted in wide characters. The loop stops at a terminator, at the broadcast's end or
  // at 255 characters, so an unterminated name is never read past the broadcast.
  const size_t room = (header->dbch_size - nameOffset) / sizeof(wchar_t);
  size_t length = 0;
  while (length < room && length < kDeviceIdBufferChars - 1 && broadcast->dbcc_name[length]) ++length;
  return std::wstring(broadcast->dbcc_name, length);
}

bool RemovalConcernsDevice(const DEV_BROADCAST_HDR* header, WORD vid, WORD pid) {
  if (!header || header->dbch_devicetype != DBT_DEVTYP_DEVICEINTERFACE) return false;
  // A broadcast that ends exactly at the name passes here, but gets an empty path below, which
  // parses to 0 and 0 and so returns false.
  if (header->dbch_size < offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name)) return false;
  const auto* broadcast = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(header);
  if (InterfaceClassText(broadcast->dbcc_classguid) != kHidInterfaceClassText) return false;
  WORD removedVid = 0, removedPid = 0;
  ParseVidPid(BroadcastDevicePath(header).c_str(), &removedVid, &removedPid);
  // Without this check, a caller passing 0 and 0 would match any HID removal whose path has no
  // readable IDs.
  if (removedVid == 0 && removedPid == 0) return false;
  return removedVid == vid && removedPid == pid;
}

}  // namespace vel::panel
