// The installer's wizard and its background window give back their GDI and
// USER objects when they are freed: shown and freed again and again on a
// small setup package, the counts stay.
#include <gtest/gtest.h>

#include <windows.h>

#include "setup/BackgroundForm.h"
#include "setup/SetupMainForm.h"
#include "setup/SetupTestPackage.h"
#include "ui/Application.h"
#include "ui/testing/GuiObjects.h"

namespace {

TEST(SetupResources, EveryWizardGivesBackItsGdiAndUserObjects) {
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
  vel::testing::ExpectObjectsGivenBack(oneWizard, 4, 8);
}

}  // namespace
