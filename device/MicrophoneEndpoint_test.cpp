// The microphone endpoint functions against the emulated microphone, and on
// the platform's own functions under Wine.
#include <gtest/gtest.h>

#include <windows.h>
#include <mmsystem.h>
// mmsystem.h first: DirectSound's headers need its wave format.
#include <dsconf.h>
#include <dsound.h>

#include <cmath>
#include <string>
#include <vector>

#include "device/MicrophoneEndpoint.h"
#include "standins/emudevice/EmulatedDevice.h"
#include "support/DeviceApi.h"

namespace vel {
namespace {

constexpr WORD kVid = 0x1D9C, kPid = 0x47A5;
const CLSID kClsidDirectSoundPrivate = {0x11AB3EC0, 0x25EC, 0x11D1, {0xA4, 0xD8, 0x00, 0xC0, 0x4F, 0xC2, 0x8A, 0xCA}};
const GUID kDirectSoundDeviceSet = {0x84624F82, 0x25EC, 0x11D1, {0xA4, 0xD8, 0x00, 0xC0, 0x4F, 0xC2, 0x8A, 0xCA}};
const IID kIidKsPropertySet = {0x31EFAC30, 0x515C, 0x11D0, {0xA9, 0xAA, 0x00, 0xAA, 0x00, 0x61, 0xBE, 0x93}};

class MicrophoneEndpoint : public ::testing::Test {
 protected:
  void SetUp() override {
    device_.AddForeignHidInterfaces();
    device_.Add47xx(kVid, kPid);
    // A foreign webcam microphone before the 47xx's.
    mic().AddCaptureDevice(L"USB Camera", L"\\\\?\\USB#VID_046D&PID_0825&MI_02#6&2f1e&0&0002#{65e8773d}\\GLOBAL");
    ours_ = mic().Add(kVid, kPid);
    device_.Activate();
  }
  void TearDown() override {
    EXPECT_EQ(mic().LiveComObjects(), 0) << "every interface is released";
    EXPECT_EQ(mic().OpenMixers(), 0);
  }
  velemu::EmulatedMicrophone& mic() { return device_.Microphone(); }
  // The endpoint of the 47xx, held for one test.
  struct Endpoint {
    IMMDevice* p;
    ~Endpoint() {
      if (p) p->Release();
    }
  };

  velemu::EmulatedDevice device_;
  size_t ours_ = 0;
};

TEST_F(MicrophoneEndpoint, FindsTheDevicesEndpointAndTheLastMatchingCaptureDevice) {
  {
    Endpoint e{FindCaptureEndpoint(kVid, kPid)};
    ASSERT_NE(e.p, nullptr);
    EXPECT_STREQ(g_szUsbPrefix, L"\\\\?\\USB#VID_1D9C&PID_47A5");
  }
  // A second capture device of the same IDs, listed later: its name wins.
  size_t second = mic().Add(kVid, kPid, L"NRX Headset Mic");
  mic().SetVolumeSteps(7, 101, second);
  Endpoint e{FindCaptureEndpoint(kVid, kPid)};
  ASSERT_NE(e.p, nullptr);
  UINT percent = 0;
  EXPECT_EQ(GetEndpointVolumePercent(e.p, &percent), 0);
  EXPECT_EQ(percent, 7u);
}

// As on Windows, the emulated COM creation does not know DirectSound's device
// property set (its own test shows it): the interface paths that find the
// endpoint and the mixer line come from dsound.dll's own class object.
TEST_F(MicrophoneEndpoint, InterfacePathsComeFromDirectSoundsClassObject) {
  Endpoint e{FindCaptureEndpoint(kVid, kPid)};
  EXPECT_NE(e.p, nullptr);
  UINT value = 0;
  LONG lo = 0, hi = 0;
  EXPECT_EQ(MixerControlAccess(kMixerReadVolume, &value, &lo, &hi, kVid, kPid), 1);
}

TEST_F(MicrophoneEndpoint, NothingFoundForOtherIdsOrAnUnpluggedDevice) {
  EXPECT_EQ(FindCaptureEndpoint(0x1D9C, 0x47A6), nullptr);
  // The prefix is compared whole: a shorter product ID is another device.
  EXPECT_EQ(FindCaptureEndpoint(0x1D9C, 0x047A), nullptr);
  UINT value = 0;
  LONG lo = 0, hi = 0;
  EXPECT_EQ(MixerControlAccess(kMixerReadVolume, &value, &lo, &hi, 0x1D9C, 0x47A6), 0);
  device_.Unplug();
  EXPECT_EQ(FindCaptureEndpoint(kVid, kPid), nullptr);
  EXPECT_EQ(MixerControlAccess(kMixerReadVolume, &value, &lo, &hi, kVid, kPid), 0);
  device_.Plug();
  Endpoint e{FindCaptureEndpoint(kVid, kPid)};
  EXPECT_NE(e.p, nullptr);
}

TEST_F(MicrophoneEndpoint, VolumePercentFromTheSteps) {
  struct Case {
    UINT step, count;
    bool failActivation, failStep;
    HRESULT result;
    UINT percent;  // 999: left as it was
  } cases[] = {
      {50, 101, false, false, 0, 50}, {0, 101, false, false, 0, 0},   {100, 101, false, false, 0, 100},
      {3, 4, false, false, 0, 100},   {1, 3, false, false, 0, 50},    {0, 1, false, false, 3, 999},
      {0, 0, false, false, 3, 999},   {50, 101, true, false, 2, 999}, {50, 101, false, true, 3, 999},
  };
  Endpoint e{FindCaptureEndpoint(kVid, kPid)};
  ASSERT_NE(e.p, nullptr);
  for (const Case& c : cases) {
    mic().SetVolumeSteps(c.step, c.count);
    mic().FailVolumeActivation(c.failActivation);
    mic().FailStepQuery(c.failStep);
    UINT percent = 999;
    EXPECT_EQ(GetEndpointVolumePercent(e.p, &percent), c.result) << c.step << "/" << c.count;
    EXPECT_EQ(percent, c.percent) << c.step << "/" << c.count;
  }
}

TEST_F(MicrophoneEndpoint, VolumeAndMuteWrites) {
  Endpoint e{FindCaptureEndpoint(kVid, kPid)};
  ASSERT_NE(e.p, nullptr);
  EXPECT_EQ(SetEndpointVolumePercent(e.p, 37), 0);
  EXPECT_NEAR(mic().VolumeScalar(), 0.37f, 1e-6);
  EXPECT_EQ(SetEndpointMute(e.p, TRUE), 0);
  EXPECT_TRUE(mic().Mute());
  BOOL mute = FALSE;
  EXPECT_EQ(GetEndpointMute(e.p, &mute), 0);
  EXPECT_TRUE(mute);
  mic().FailMuteWrites(1);
  EXPECT_NE(SetEndpointMute(e.p, FALSE), 0);
  EXPECT_TRUE(mic().Mute());
  mic().FailVolumeActivation(true);
  EXPECT_EQ(SetEndpointVolumePercent(e.p, 80), 2);
  EXPECT_EQ(SetEndpointMute(e.p, FALSE), 2);
  EXPECT_EQ(GetEndpointMute(e.p, &mute), 2);
  EXPECT_NEAR(mic().VolumeScalar(), 0.37f, 1e-6);
  // The endpoint of a device that went away.
  mic().FailVolumeActivation(false);
  device_.Unplug();
  EXPECT_EQ(SetEndpointMute(e.p, FALSE), 2);
}

TEST_F(MicrophoneEndpoint, AutomaticGainControlThroughTheConnectedDevice) {
  Endpoint e{FindCaptureEndpoint(kVid, kPid)};
  ASSERT_NE(e.p, nullptr);
  EXPECT_EQ(SetAutoGainControl(e.p, TRUE), 0);
  EXPECT_TRUE(mic().AutoGain());
  BOOL on = FALSE;
  EXPECT_EQ(GetAutoGainControl(e.p, &on), 0);
  EXPECT_TRUE(on);
  EXPECT_EQ(SetAutoGainControl(e.p, FALSE), 0);
  EXPECT_FALSE(mic().AutoGain());

  // Without a part that offers the control nothing is read or written: the
  // caller's value stays and the last activation's answer comes back.
  mic().SetGainSubunit(false);
  BOOL kept = 7;
  EXPECT_EQ(GetAutoGainControl(e.p, &kept), E_NOINTERFACE);
  EXPECT_EQ(kept, 7);
  EXPECT_EQ(SetAutoGainControl(e.p, TRUE), E_NOINTERFACE);
  EXPECT_FALSE(mic().AutoGain());

  // The endpoint topology of a removed device: code 3.
  device_.Unplug();
  EXPECT_EQ(GetAutoGainControl(e.p, &kept), 3);
}

TEST_F(MicrophoneEndpoint, MixerOperationsOnTheWaveInLine) {
  mic().SetMixerVolume(40000);
  mic().SetMixerRange(0, 65535);
  UINT value = 0;
  LONG lo = -1, hi = -1;
  ASSERT_EQ(MixerControlAccess(kMixerReadVolume, &value, &lo, &hi, kVid, kPid), 1);
  EXPECT_EQ(value, 40000u);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 65535);

  struct Case {
    int writeOp, readOp;
    DWORD (velemu::EmulatedMicrophone::*state)(size_t) const;
    UINT value;
  } cases[] = {
      {kMixerWriteVolume, kMixerReadVolume, &velemu::EmulatedMicrophone::MixerVolume, 65535},
      {kMixerWriteMute, kMixerReadMute, &velemu::EmulatedMicrophone::MixerMute, 1},
      {kMixerWriteMute, kMixerReadMute, &velemu::EmulatedMicrophone::MixerMute, 0},
      {kMixerWriteSelect, kMixerReadSelect, &velemu::EmulatedMicrophone::MixerSelect, 1},
  };
  for (const Case& c : cases) {
    UINT v = c.value;
    EXPECT_EQ(MixerControlAccess(c.writeOp, &v, nullptr, nullptr, kVid, kPid), 1) << c.writeOp;
    EXPECT_EQ((mic().*c.state)(velemu::EmulatedMicrophone::kFirst47xx), c.value) << c.writeOp;
    UINT back = 12345;
    EXPECT_EQ(MixerControlAccess(c.readOp, &back, nullptr, nullptr, kVid, kPid), 1) << c.readOp;
    EXPECT_EQ(back, c.value) << c.readOp;
  }
  // The foreign microphone's mixer is not touched.
  EXPECT_EQ(mic().MixerMute(0), 0u);
  EXPECT_EQ(mic().MixerVolume(0), 32768u);
  // Not an operation.
  EXPECT_EQ(MixerControlAccess(6, &value, nullptr, nullptr, kVid, kPid), 0);
}

TEST_F(MicrophoneEndpoint, MixerMuteOnTheMicrophoneSource) {
  mic().MoveMixerMuteToSource(true);
  UINT on = 1;
  EXPECT_EQ(MixerControlAccess(kMixerWriteMute, &on, nullptr, nullptr, kVid, kPid), 1);
  EXPECT_EQ(mic().MixerMute(), 1u);
  UINT back = 0;
  EXPECT_EQ(MixerControlAccess(kMixerReadMute, &back, nullptr, nullptr, kVid, kPid), 1);
  EXPECT_EQ(back, 1u);
}

// The platform's functions under Wine: there is no capture device of the
// 47xx, so nothing is found and nothing is left open.
TEST(MicrophoneEndpointOnThePlatform, FindsNothing) {
  ASSERT_EQ(CurrentDeviceApi().CoCreateInstance, RealDeviceApi().CoCreateInstance);
  CoInitialize(nullptr);
  EXPECT_EQ(FindCaptureEndpoint(kVid, kPid), nullptr);
  UINT value = 0;
  LONG lo = 0, hi = 0;
  EXPECT_EQ(MixerControlAccess(kMixerReadVolume, &value, &lo, &hi, kVid, kPid), 0);
  CoUninitialize();
}

// The real table reaches DirectSound's device property set through
// dsound.dll's class object, which answers the capture device description.
TEST(MicrophoneEndpointOnThePlatform, DirectSoundsClassObjectGivesThePropertySet) {
  IClassFactory* factory = nullptr;
  ASSERT_EQ(RealDeviceApi().DirectSoundDllGetClassObject(kClsidDirectSoundPrivate, IID_IClassFactory,
                                                         reinterpret_cast<void**>(&factory)),
            S_OK);
  ASSERT_NE(factory, nullptr);
  IKsPropertySet* set = nullptr;
  EXPECT_EQ(factory->CreateInstance(nullptr, kIidKsPropertySet, reinterpret_cast<void**>(&set)), S_OK);
  factory->Release();
  ASSERT_NE(set, nullptr);
  ULONG support = 0;
  EXPECT_EQ(set->QuerySupport(kDirectSoundDeviceSet, DSPROPERTY_DIRECTSOUNDDEVICE_DESCRIPTION_W, &support), S_OK);
  EXPECT_TRUE(support & KSPROPERTY_SUPPORT_GET) << support;
  set->Release();

  void* none = reinterpret_cast<void*>(1);
  EXPECT_EQ(RealDeviceApi().DirectSoundDllGetClassObject(kIidKsPropertySet, IID_IClassFactory, &none),
            CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(none, nullptr);
}

}  // namespace
}  // namespace vel
