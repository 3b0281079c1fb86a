// The switcher's window gives back its GDI and USER objects when it is freed:
// made, shown, its modes pressed and freed again and again, the counts stay.
#include <gtest/gtest.h>

#include "effect/EffectFormFixture.h"
#include "support/testing/TestSupport.h"
#include "ui/testing/GuiObjects.h"

namespace vel::effect {
namespace {

TEST_F(EffectFormTest, EveryWindowGivesBackItsGdiAndUserObjects) {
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
  testing::ExpectObjectsGivenBack(oneWindow, 5, 8);
}

}  // namespace
}  // namespace vel::effect
