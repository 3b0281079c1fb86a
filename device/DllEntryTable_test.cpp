// Binding of the vendor device library: results, log lines, error box and
// the slots left after a missing export, against our stand-in library and its
// variants that each lack one export.
#include "device/DllEntryTable.h"

#include <gtest/gtest.h>

#include "support/testing/TestSupport.h"

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <string>

namespace {

using vel::testing::BinFolder;
using vel::testing::LogCapture;
using vel::testing::MessageBoxRecorder;

std::wstring FullStandin() { return BinFolder() + kVendorLibraryFileName; }

std::wstring VariantWithout(const std::wstring& missing) {
  return BinFolder() + L"vendorlib-variants\\without-" + missing + L"\\" + kVendorLibraryFileName;
}

std::wstring Lower(std::wstring text) {
  std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
  return text;
}

// Every slot before export `result - 1` (in binding order) is bound, that one
// and every later one is null; all are bound for result 0.
template <class Table>
void ExpectSlotsForResult(const Table& table, int result) {
  const auto& entries = vel::VendorBindingList<Table>::entries;
  const size_t firstUnbound = result == 0 ? std::size(entries) : static_cast<size_t>(result - 2);
  for (size_t i = 0; i < std::size(entries); ++i) {
    if (i < firstUnbound)
      EXPECT_NE(entries[i].load(table), nullptr) << entries[i].name << " should be bound";
    else
      EXPECT_EQ(entries[i].load(table), nullptr) << entries[i].name << " should stay null";
  }
}

template <class Table>
bool AllSlotsNull(const Table& table) {
  for (const auto& entry : vel::VendorBindingList<Table>::entries)
    if (entry.load(table)) return false;
  return true;
}

// Binds `table` to the full stand-in, then to `file`: the second binding's
// result, with the lines and boxes it produced.
template <class Table>
int RebindTo(const std::wstring& file, Table& table, HMODULE& library, std::vector<std::wstring>& lines,
             size_t& boxes) {
  EXPECT_EQ(vel::BindVendorLibrary(FullStandin().c_str(), table, library), 0);
  MessageBoxRecorder recorder;
  LogCapture capture;
  const int result = vel::BindVendorLibrary(file.c_str(), table, library);
  lines = capture.Lines();
  boxes = recorder.Boxes().size();
  return result;
}

struct BindingCase {
  const wchar_t* missing; // the export the variant lacks, null: the full stand-in
  int panelResult;        // 116-export table
  int effectResult;       // 114-export table
};

TEST(VendorLibraryBinding, ResultsLogLinesAndSlotsByMissingExport) {
  const BindingCase cases[] = {
      {nullptr, 0, 0},
      {L"DLLNX_GetAP_VersionW", 2, 2},
      {L"DLLNX_GetDLL_VersionW", 3, 3},
      {L"DLLNX_CheckDriver", 4, 4},
      {L"DLLNX_WriteI2C_ByMode", 18, 0}, // not in the effect switcher's list
      {L"DLLNX_ReadI2C_ByMode", 19, 0},
      {L"DLLNX_SetEQ_DB", 28, 26},        // bound 27th although its slot is near the end
      {L"DLLNX_SetEffect_Mode_Marlowen", 116, 114},
      {L"DLLNX_AudioCommand", 117, 115},
  };
  for (const auto& c : cases) {
    const std::wstring file = c.missing ? VariantWithout(c.missing) : FullStandin();
    SCOPED_TRACE(testing::Message() << "without " << (c.missing ? vel::testing::ToUtf8(c.missing) : "nothing"));
    ASSERT_NE(GetFileAttributesW(file.c_str()), INVALID_FILE_ATTRIBUTES) << "variant not built";

    auto expectLines = [&](int result, const std::vector<std::wstring>& lines) {
      if (result >= 4)
        EXPECT_EQ(lines, std::vector<std::wstring>{L"***** " + std::wstring(c.missing) + L" *****\n"});
      else
        EXPECT_TRUE(lines.empty()); // exports 1 and 2 are missed silently
    };

    {
      DllEntryTable table;
      HMODULE library = nullptr;
      std::vector<std::wstring> lines;
      size_t boxes = 0;
      EXPECT_EQ(RebindTo(file, table, library, lines, boxes), c.panelResult);
      EXPECT_EQ(boxes, 0u);
      expectLines(c.panelResult, lines);
      // Slots after the missing export hold null, not the earlier binding's addresses.
      ExpectSlotsForResult(table, c.panelResult);
      ASSERT_NE(library, nullptr);
      FreeLibrary(library);
    }
    {
      vel::effect::DllEntryTable table;
      HMODULE library = nullptr;
      std::vector<std::wstring> lines;
      size_t boxes = 0;
      EXPECT_EQ(RebindTo(file, table, library, lines, boxes), c.effectResult);
      EXPECT_EQ(boxes, 0u);
      expectLines(c.effectResult, lines);
      ExpectSlotsForResult(table, c.effectResult);
      ASSERT_NE(library, nullptr);
      FreeLibrary(library);
    }
  }
}

TEST(VendorLibraryBinding, CheckDriverMissingWritesItsLine) {
  DllEntryTable table;
  HMODULE library = nullptr;
  LogCapture capture;
  EXPECT_EQ(vel::BindVendorLibrary(VariantWithout(L"DLLNX_CheckDriver").c_str(), table, library), 4);
  EXPECT_EQ(capture.Text(), L"***** DLLNX_CheckDriver *****\n");
  FreeLibrary(library);
}

TEST(VendorLibraryBinding, MissingFileShowsOneErrorBoxAndClearsTheTable) {
  vel::testing::TempFolder empty;
  const std::wstring absent = empty.File(kVendorLibraryFileName);
  {
    DllEntryTable table;
    HMODULE library = nullptr;
    ASSERT_EQ(vel::BindVendorLibrary(FullStandin().c_str(), table, library), 0);
    MessageBoxRecorder recorder;
    LogCapture capture;
    EXPECT_EQ(vel::BindVendorLibrary(absent.c_str(), table, library), 1);
    const auto boxes = recorder.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, L"Error");
    EXPECT_EQ(boxes[0].owner, nullptr);
    EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK));
    EXPECT_EQ(boxes[0].text.rfind(L"error 126: ", 0), 0u) << vel::testing::ToUtf8(boxes[0].text);
    EXPECT_GT(boxes[0].text.size(), std::wstring(L"error 126: ").size()); // the system's text follows
    EXPECT_TRUE(capture.Lines().empty());
    // The earlier library is released and nothing points into it any more.
    EXPECT_EQ(library, nullptr);
    EXPECT_TRUE(AllSlotsNull(table));
  }
  {
    vel::effect::DllEntryTable table;
    HMODULE library = nullptr;
    MessageBoxRecorder recorder;
    EXPECT_EQ(vel::BindVendorLibrary(absent.c_str(), table, library), 1);
    EXPECT_EQ(recorder.Boxes().size(), 1u);
    EXPECT_TRUE(AllSlotsNull(table));
  }
}

TEST(VendorLibraryBinding, ControlPanelBindsTheLibraryBesideTheProgramByBareName) {
  ASSERT_EQ(Open_DLLNX_UsbAudio47xx(L"DLLNX_UsbAudio47xx_x32.dll"), 0);
  ASSERT_NE(g_hDllEntryLibrary, nullptr);
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(g_hDllEntryLibrary, path, MAX_PATH);
  EXPECT_EQ(Lower(path), Lower(FullStandin()));
  ExpectSlotsForResult(g_DllEntryTable, 0);

  // A second binding that fails leaves no slot pointing into the released library.
  MessageBoxRecorder recorder;
  EXPECT_EQ(Open_DLLNX_UsbAudio47xx(L"DLLNX_NoSuchLibrary_x32.dll"), 1);
  EXPECT_EQ(g_hDllEntryLibrary, nullptr);
  EXPECT_TRUE(AllSlotsNull(g_DllEntryTable));
  EXPECT_EQ(recorder.Boxes().size(), 1u);
  EXPECT_EQ(Open_DLLNX_UsbAudio47xx(kVendorLibraryFileName), 0);
}

TEST(VendorLibraryBinding, TableLayoutPutsTheDecibelSlotsBeforeTheLast) {
  // Slot order: binding order, except the four equaliser-in-decibel exports,
  // which follow DLLNX_SetEffect_Mode_Marlowen; DLLNX_AudioCommand is last.
  constexpr size_t p = sizeof(void*);
  EXPECT_EQ(offsetof(DllEntryTable, fnDLLNX_GetEQ), 25 * p);
  EXPECT_EQ(offsetof(DllEntryTable, fnDLLNX_IsSoundField_Enable), 26 * p);
  EXPECT_EQ(offsetof(DllEntryTable, fnDLLNX_SetEffect_Mode_Marlowen), 110 * p);
  EXPECT_EQ(offsetof(DllEntryTable, fnDLLNX_SetEQ_DB), 111 * p);
  EXPECT_EQ(offsetof(DllEntryTable, fnDLLNX_GetEQ_DB), 112 * p);
  EXPECT_EQ(offsetof(DllEntryTable, fnDLLNX_GetEQ_GainValueByDB), 113 * p);
  EXPECT_EQ(offsetof(DllEntryTable, fnDLLNX_GetEQ_GainValueByGainIndex), 114 * p);
  EXPECT_EQ(offsetof(DllEntryTable, fnDLLNX_AudioCommand), 115 * p);
  // The effect switcher's table: the same without the two I2C-by-mode slots.
  EXPECT_EQ(offsetof(vel::effect::DllEntryTable, fnDLLNX_Read_I2C), 15 * p);
  EXPECT_EQ(offsetof(vel::effect::DllEntryTable, fnDLLNX_Config3D), 16 * p);
  EXPECT_EQ(offsetof(vel::effect::DllEntryTable, fnDLLNX_SetEQ_DB), 109 * p);
  EXPECT_EQ(offsetof(vel::effect::DllEntryTable, fnDLLNX_AudioCommand), 113 * p);

  // Binding order is the list's order.
  const auto& panel = vel::VendorBindingList<DllEntryTable>::entries;
  EXPECT_STREQ(panel[0].name, "DLLNX_GetAP_VersionW");
  EXPECT_STREQ(panel[16].name, "DLLNX_WriteI2C_ByMode");
  EXPECT_STREQ(panel[26].name, "DLLNX_SetEQ_DB");
  EXPECT_STREQ(panel[115].name, "DLLNX_AudioCommand");
  const auto& effect = vel::VendorBindingList<vel::effect::DllEntryTable>::entries;
  EXPECT_STREQ(effect[16].name, "DLLNX_Config3D");
  EXPECT_STREQ(effect[113].name, "DLLNX_AudioCommand");
}

TEST(ShowLastErrorBox, ShowsCodeAndSystemText) {
  MessageBoxRecorder recorder;
  SetLastError(ERROR_ACCESS_DENIED);
  ShowLastErrorBox();
  const auto boxes = recorder.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, L"Error");
  EXPECT_EQ(boxes[0].text.rfind(L"error 5: ", 0), 0u);
  EXPECT_GT(boxes[0].text.size(), std::wstring(L"error 5: ").size());
}

TEST(ShowLastErrorBox, CodeWithoutSystemTextShowsTheCodeAlone) {
  // No system message exists for this code, so FormatMessageW fails.
  const DWORD code = 0x20001234; // customer bit set: never a system code
  wchar_t* probe = nullptr;
  ASSERT_EQ(FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                               FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, code, 0x400, reinterpret_cast<wchar_t*>(&probe), 0, nullptr),
            0u);
  MessageBoxRecorder recorder;
  SetLastError(code);
  ShowLastErrorBox();
  const auto boxes = recorder.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"error 536875572: ");
  EXPECT_EQ(boxes[0].caption, L"Error");
}

} // namespace
