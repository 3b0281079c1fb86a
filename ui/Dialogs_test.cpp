// The common dialogs answer through their seam: scripted answers confirm or
// cancel, and the request carries what the component offers.
#include <gtest/gtest.h>

#include <string>

#include "ui/Dialogs.h"
#include "ui/testing/DialogAnswers.h"

TEST(Dialogs, SeamGivesScriptedAnswersAndCancelKeepsTheValues) {
  // The four scripted answers are used in queue order, one per Execute, and every request is
  // recorded whether or not an answer remains.
  vel::testing::DialogAnswers answers;
  answers.ChooseFile(L"C:\\users\\me\\NRX\\Loud");
  answers.Cancel();
  answers.ChooseColor(TColor(0x00A6CAF0));
  answers.Cancel();

  TSaveDialog save(nullptr);
  save.FileName = L"AudioSetting.ini";
  save.Filter = L"INI (*.ini)|*.ini";
  save.InitialDir = L"C:\\users\\me\\NRX";
  // The first answer confirms the save and replaces the offered name.
  EXPECT_TRUE(save.Execute());
  EXPECT_EQ(L"C:\\users\\me\\NRX\\Loud", save.FileName);

  TOpenDialog open(nullptr);
  open.Filter = save.Filter;
  open.FileName = L"kept.ini";
  // The second answer cancels, so the offered name must stay.
  EXPECT_FALSE(open.Execute());
  EXPECT_EQ(L"kept.ini", open.FileName);

  TColorDialog color(nullptr);
  color.Color = clRed;
  EXPECT_TRUE(color.Execute());
  EXPECT_EQ(TColor(0x00A6CAF0), color.Color);
  EXPECT_FALSE(color.Execute());
  EXPECT_EQ(TColor(0x00A6CAF0), color.Color);
  EXPECT_FALSE(open.Execute()); // no answer left: cancelled

  auto requests = answers.Requests();
  // Five requests: one for each Execute, including the last one, which found no answer.
  ASSERT_EQ(5u, requests.size());
  EXPECT_EQ(vel::DialogKind::Save, requests[0].kind);
  EXPECT_EQ(L"AudioSetting.ini", requests[0].fileName);
  EXPECT_EQ(L"INI (*.ini)|*.ini", requests[0].filter);
  EXPECT_EQ(L"C:\\users\\me\\NRX", requests[0].initialDir);
  EXPECT_EQ(vel::DialogKind::Open, requests[1].kind);
  EXPECT_EQ(vel::DialogKind::Color, requests[2].kind);
  // The request carries the colour the component offered, not the answer.
  EXPECT_EQ(clRed, requests[2].color);
}

TEST(Dialogs, FilterTextForTheSystemDialog) {
  using namespace std::string_literals;
  EXPECT_EQ(L"INI (*.ini)\0*.ini\0\0"s, vel::SystemFilterText(L"INI (*.ini)|*.ini"));
  // Each bar becomes a zero, while a semicolon inside a pattern passes through unchanged.
  EXPECT_EQ(L"A\0*.a\0B\0*.b;*.c\0\0"s, vel::SystemFilterText(L"A|*.a|B|*.b;*.c"));
  EXPECT_EQ(L"A\0\0\0"s, vel::SystemFilterText(L"A")); // a description without its pattern
  // An empty filter stays empty instead of becoming a double zero, so the file dialog receives a
  // null filter.
  EXPECT_EQ(L""s, vel::SystemFilterText(L""));
}
