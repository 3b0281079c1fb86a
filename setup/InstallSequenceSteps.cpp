// The sequence's steps that put the package in place (PackageSteps.h).
#include "setup/InstallSequence.h"
#include "setup/PackageSteps.h"

namespace vel::setup {
namespace {

// Builds the StepContext that every package step receives. The config and payload module are
// copied from the inputs, and the progress callback is moved in, so each step reports progress
// through the sequence's seam.
StepContext ContextOf(const InstallInputs& inputs, std::function<void(int)> progress) {
  StepContext context;
  context.config = inputs.config;
  context.payloads = inputs.payloads;
  context.progress = std::move(progress);
  return context;
}

} // namespace

// Each Install_ method hands one package step a fresh context plus that step's own input, and
// returns the step's error code unchanged. The tests show the caller turning that code into the
// step's box code.
InstallErrorCode InstallSequence::Install_Application() {
  return InstallApplication(ContextOf(Inputs(), Seams().progress), Inputs().desktopShortcutEnable);
}

InstallErrorCode InstallSequence::Install_Uninstaller() {
  return InstallUninstaller(ContextOf(Inputs(), Seams().progress), Inputs().uninstallEntry);
}

InstallErrorCode InstallSequence::Install_SupportFiles() {
  return InstallSupportFiles(ContextOf(Inputs(), Seams().progress));
}

InstallErrorCode InstallSequence::Install_UserManual() {
  return InstallUserManual(ContextOf(Inputs(), Seams().progress), Inputs().manualLanguage);
}

InstallErrorCode InstallSequence::Install_PluginFolder() {
  return InstallPluginFolder(ContextOf(Inputs(), Seams().progress));
}

// The effect switcher and the voice-effect program share InstallPluginProgram. They differ only in
// the payload identifier and in the file name taken from the config.
InstallErrorCode InstallSequence::Install_EffectApplication() {
  return InstallPluginProgram(ContextOf(Inputs(), Seams().progress), payload::kEffectSwitcher,
                              Config().EffectAPPFileName);
}

InstallErrorCode InstallSequence::Install_SoundEffectApplication() {
  return InstallPluginProgram(ContextOf(Inputs(), Seams().progress), payload::kVoiceEffect,
                              Config().SoundEffectAPPFileName);
}

// The update step needs the owner window, bitness and OS version data rather than the
// config-driven inputs. These are gathered into WindowsUpdateInputs, and its notice text is entry
// 3 of the warnings.
InstallErrorCode InstallSequence::Install_KB3033929() {
  WindowsUpdateInputs update;
  update.owner = Inputs().window;
  update.is64Bit = Inputs().is64Bit;
  update.osFamily = Inputs().osFamily;
  update.servicePack = Inputs().servicePack;
  update.notice = Inputs().warning[3];
  return InstallWindowsUpdate(ContextOf(Inputs(), Seams().progress), update);
}

} // namespace vel::setup
