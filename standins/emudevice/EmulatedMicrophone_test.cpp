// The emulated microphone's own behaviour that the device tests build on.
#include <gtest/gtest.h>

#include <windows.h>
#include <mmsystem.h>
// mmsystem.h first: DirectSound's headers need its wave format.
#include <dsconf.h>
#include <dsound.h>

#include "standins/emudevice/EmulatedDevice.h"
#include "support/DeviceApi.h"

namespace velemu {
namespace {

constexpr uint16_t kVid = 0x1D9C, kPid = 0x47A5;
const CLSID kClsidMMDeviceEnumerator = {0xBCDE0395, 0xE52F, 0x467C, {0x8E, 0x3D, 0xC4, 0x57, 0x92, 0x91, 0x69, 0x2E}};
const IID kIidMMDeviceEnumerator = {0xA95664D2, 0x9614, 0x4F35, {0xA7, 0x46, 0xDE, 0x8D, 0xB6, 0x36, 0x17, 0xE6}};
const CLSID kClsidDirectSoundPrivate = {0x11AB3EC0, 0x25EC, 0x11D1, {0xA4, 0xD8, 0x00, 0xC0, 0x4F, 0xC2, 0x8A, 0xCA}};
const IID kIidKsPropertySet = {0x31EFAC30, 0x515C, 0x11D0, {0xA9, 0xAA, 0x00, 0xAA, 0x00, 0x61, 0xBE, 0x93}};

// As on Windows, COM creation does not know DirectSound's device property
// set: it creates the endpoint enumerator only, and the property set comes
// from dsound.dll's own class object.
TEST(EmulatedMicrophone, ComCreationRefusesDirectSoundsPropertySet) {
  EmulatedDevice device;
  device.Add47xx(kVid, kPid);
  device.Microphone().Add(kVid, kPid);
  device.Activate();
  const vel::DeviceApi& api = vel::CurrentDeviceApi();

  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(api.CoCreateInstance(kClsidDirectSoundPrivate, nullptr, CLSCTX_INPROC_SERVER, kIidKsPropertySet, &object),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(object, nullptr);

  IUnknown* enumerator = nullptr;
  EXPECT_EQ(api.CoCreateInstance(kClsidMMDeviceEnumerator, nullptr, CLSCTX_ALL, kIidMMDeviceEnumerator,
                                 reinterpret_cast<void**>(&enumerator)),
            S_OK);
  if (enumerator) enumerator->Release();

  IClassFactory* factory = nullptr;
  ASSERT_EQ(api.DirectSoundDllGetClassObject(kClsidDirectSoundPrivate, IID_IClassFactory,
                                             reinterpret_cast<void**>(&factory)),
            S_OK);
  IKsPropertySet* set = nullptr;
  EXPECT_EQ(factory->CreateInstance(nullptr, kIidKsPropertySet, reinterpret_cast<void**>(&set)), S_OK);
  factory->Release();
  if (set) set->Release();
  EXPECT_EQ(device.Microphone().LiveComObjects(), 0);
}

}  // namespace
}  // namespace velemu
