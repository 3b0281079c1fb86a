// The switcher's window gives back its GDI and USER objects when it is freed:
// made, shown, its modes pressed and freed again and again, the counts stay.
#include <gtest/gtest.h>

#include <cstdio>

#include "effect/EffectFormFixture.h"
#include "support/testing/TestSupport.h"
#include "ui/testing/GuiObjects.h"

namespace vel::effect {
namespace {

TEST_F(EffectFormTest, EveryWindowGivesBackItsGdiAndUserObjects) {
  using testing::GuiObjects;
  auto oneWindow = [&] {
    TMainForm* form = NewForm();
    form->Show();
    Application->ProcessMessages();
    for (int x : {20, 115, 195, 283}) Click(form, x, 60);  // each mode box
    Application->ProcessMessages();
    FreeForm(form);
    QuitPosted();
    Application->ProcessMessages();
  };
  oneWindow();  // fills what lives as long as the process
  const GuiObjects before = GuiObjects::Now();
  constexpr int kWindows = 5;
  for (int i = 0; i < kWindows; ++i) oneWindow();
  const GuiObjects after = GuiObjects::Now();
  std::printf("before: %s\nafter %d windows: %s\n", testing::ToUtf8(before.Text()).c_str(), kWindows,
              testing::ToUtf8(after.Text()).c_str());
  EXPECT_LE(after.gdi, before.gdi + 8) << "GDI objects leak per window";
  EXPECT_LE(after.user, before.user + 8) << "USER objects leak per window";
}

}  // namespace
}  // namespace vel::effect
