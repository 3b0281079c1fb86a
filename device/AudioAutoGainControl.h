#pragma once
// The automatic gain control of an audio device's topology part. The
// toolchain's devicetopology.h declares IAudioAutoGainControl with the wrong
// methods (a GetEnabled that takes a BOOL by value and a GetMute), so its
// layout is declared here as the platform has it.
#include <windows.h>
#include <unknwn.h>

namespace vel {

struct AudioAutoGainControl : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetEnabled(BOOL* enabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetEnabled(BOOL enable, LPCGUID eventContext) = 0;
};

// IID_IAudioAutoGainControl
constexpr IID kIidAudioAutoGainControl = {0x85401FD4, 0x6DE4, 0x4B9D, {0x98, 0x69, 0x2D, 0x67, 0x53, 0xA8, 0x2F, 0x3C}};

}  // namespace vel
