// The installer's wizard and its background window give back their GDI and
// USER objects when they are freed: shown and freed again and again on a
// small setup package, the counts stay.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>

#include "setup/BackgroundForm.h"
#include "setup/SetupMainForm.h"
#include "setup/SetupTestPackage.h"
#include "ui/Application.h"
#include "ui/testing/GuiObjects.h"

namespace {

TEST(SetupResources, EveryWizardGivesBackItsGdiAndUserObjects) {
  using vel::testing::GuiObjects;
  Application->Initialize();
  vel::testing::LocalMachineRedirect hklm;
  vel::testing::SetupPackage pkg;
  vel::testing::TempFolder appData;
  vel::testing::ScopedEnvironment env{L"APPDATA", appData.Path().substr(0, appData.Path().size() - 1).c_str()};
  auto oneWizard = [&] {
    TBackgroundForm* background = New<TBackgroundForm>(Application, pkg.ProgramPath());
    TMainForm* wizard = New<TMainForm>(Application, background, pkg.ProgramPath());
    background->Show();  // shows the wizard
    Application->ProcessMessages();
    wizard->Free();
    background->Free();
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    Application->ProcessMessages();
  };
  oneWizard();  // fills what lives as long as the process
  const GuiObjects before = GuiObjects::Now();
  constexpr int kWizards = 4;
  for (int i = 0; i < kWizards; ++i) oneWizard();
  const GuiObjects after = GuiObjects::Now();
  std::printf("before: %s\nafter %d wizards: %s\n", vel::testing::ToUtf8(before.Text()).c_str(), kWizards,
              vel::testing::ToUtf8(after.Text()).c_str());
  EXPECT_LE(after.gdi, before.gdi + 8) << "GDI objects leak per wizard";
  EXPECT_LE(after.user, before.user + 8) << "USER objects leak per wizard";
}

}  // namespace
