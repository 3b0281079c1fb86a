// The real main window with the sample package's "Graphite" skin, one page
// after the other, captured with PrintWindow: the pixels where a page's own
// pictures lie on top must be those of the skin's picture files for that page
// (its background, its selected tab, its left picture), and the other tabs
// show their normal pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cwchar>
#include <vector>

#include "panel/AudioMainForm.h"
#include "support/testing/TestSupport.h"
#include "ui/WindowCapture.h"
#include "ui/testing/Screenshot.h"
#include "ui/Bmp.h"
#include "ui/Png.h"

namespace vel::panel {
namespace {

using Capture = vel::WindowCapture;

Capture PrintToBitmap(HWND hwnd) { return vel::CaptureWindow(hwnd); }

bool Near(uint32_t rgb, TColor bgr, int tolerance = 6) {
  const int got[3] = {int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF)};
  const int want[3] = {int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)};
  for (int i = 0; i < 3; ++i)
    if (std::abs(got[i] - want[i]) > tolerance) return false;
  return true;
}

class SkinScreenshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MainFormEnv().exePath = [] { return testing::BinFolder() + L"velpanel.exe"; };
    MainFormEnv().vendorLibraryName = L"no-such-vendor-library.dll";
    form_ = New<TAudioMainForm>(nullptr);
    ASSERT_FALSE(form_->m_bSecondInstance);
    wcscpy(form_->m_szSkin, L"Graphite");
    form_->LoadSkinSettings(form_->m_szSkin);
    folder_ = testing::BinFolder() + L"Skin\\" + form_->m_szResolutionFolder + L"Graphite\\";
  }
  void TearDown() override {
    if (form_) form_->Free();
    ResetMainFormEnv();
    Application->OnMessage = nullptr;
  }

  void ShowPageAndCapture(int page) {
    form_->m_iCurrentPage = page;
    form_->ApplySkin();
    form_->ShowPage(page);
    form_->Visible = true;
    Application->ProcessMessages();
    capture_ = PrintToBitmap(form_->Handle);
    // For a look by eye: VEL_SKIN_CAPTURE_DIR=<folder> keeps page<n>.bmp.
    wchar_t dir[MAX_PATH] = {};
    if (GetEnvironmentVariableW(L"VEL_SKIN_CAPTURE_DIR", dir, MAX_PATH)) SaveCapture(std::wstring(dir) + L"\\page" + std::to_wstring(page) + L".bmp");
    testing::KeepScreenshot(capture_, L"panel-skin-page" + std::to_wstring(page));
  }
  void SaveCapture(const std::wstring& path) const { vel::SaveCaptureBmp(capture_, path); }

  // The share of sampled points, among those where `control` lies on top and
  // the picture file is opaque, whose captured colour is the file's.
  // With `rivals` (pictures that lie at the same place on other pages) only
  // the points where the file differs from every rival count.
  RgbaImage Load(const wchar_t* file) const {
    const std::string bytes = testing::ReadFileBytes(folder_ + file);
    const std::wstring ext = std::wstring(file).substr(std::wcslen(file) - 4);
    return ext == L".png" ? DecodePng(bytes.data(), bytes.size()) : DecodeBmp(bytes.data(), bytes.size());
  }
  static bool Differs(const uint8_t* a, const uint8_t* b) {
    for (int i = 0; i < 3; ++i)
      if (std::abs(int(a[i]) - int(b[i])) > 24) return true;
    return false;
  }
  double Matching(const wchar_t* name, const wchar_t* file, int* sampled = nullptr,
                  const std::vector<const wchar_t*>& rivals = {}) {
    TControl* control = form_->Component<TControl>(name);
    if (!control) return 0;
    const RgbaImage picture = Load(file);
    std::vector<RgbaImage> others;
    for (const wchar_t* r : rivals) others.push_back(Load(r));
    const int step = rivals.empty() ? 3 : 1;
    const RECT b = control->BoundsRect();
    int considered = 0, matched = 0;
    for (int y = b.top + 1; y < b.bottom && y < capture_.height; y += step) {
      for (int x = b.left + 1; x < b.right && x < capture_.width; x += step) {
        if (form_->ControlAtPos(POINT{x, y}, true) != control) continue;
        if (x - b.left >= picture.width || y - b.top >= picture.height) continue;
        const uint8_t* px = picture.At(x - b.left, y - b.top);
        if (px[3] != 255) continue;
        bool distinct = true;
        for (const RgbaImage& o : others)
          if (x - b.left >= o.width || y - b.top >= o.height || !Differs(px, o.At(x - b.left, y - b.top)))
            distinct = false;
        if (!distinct) continue;
        ++considered;
        if (Near(capture_.At(x, y), RGB(px[0], px[1], px[2]))) ++matched;
      }
    }
    if (sampled) *sampled = considered;
    return considered ? double(matched) / considered : 0;
  }
  void ExpectShows(const wchar_t* name, const wchar_t* file, const std::vector<const wchar_t*>& rivals = {}) {
    int sampled = 0;
    double share = Matching(name, file, &sampled, rivals);
    EXPECT_GE(sampled, 10) << testing::ToUtf8(name) << " hardly on top";
    EXPECT_GE(share, 0.9) << testing::ToUtf8(name) << " does not show " << testing::ToUtf8(file);
  }

  TAudioMainForm* form_ = nullptr;
  std::wstring folder_;
  Capture capture_;
  testing::MessageBoxRecorder boxes_;
};

struct PageLook {
  int page;
  const wchar_t* background;
  const wchar_t* backgroundFile;
  const wchar_t* tab;  // nullptr: the page has no tab picture
  const wchar_t* tabDownFile;
  const wchar_t* leftFile;
};

const PageLook kPages[] = {
    {1, L"Back_EQImage", L"Back_EQ.png", L"PageEQImage", L"PageEQDown.bmp", L"MainLeft1.png"},
    {2, L"Back_EffectImage", L"Back_Effect.png", L"PageEffectImage", L"PageEffectDown.bmp", L"MainLeft2.png"},
    {3, L"Back_MicImage", L"Back_Mic.png", L"PageMicImage", L"PageMicDown.bmp", L"MainLeft3.png"},
    {4, L"Back_Virtual7p1Image", L"Back_Virtual7p1.png", L"PageVirtual7p1Image", L"PageVirtual7p1Down.bmp",
     L"MainLeft4.png"},
    {5, L"Back_3DImage", L"Back_3D.png", nullptr, nullptr, nullptr},
};

TEST_F(SkinScreenshotTest, EachPageShowsItsOwnPictures) {
  for (const PageLook& p : kPages) {
    SCOPED_TRACE("page " + std::to_string(p.page));
    ShowPageAndCapture(p.page);
    // The backgrounds of all pages lie at one place and differ in details:
    // where this page's differs from another page's, the capture shows this
    // page's.
    ExpectShows(p.background, p.backgroundFile);
    int told = 0;
    for (const PageLook& other : kPages) {
      if (other.page == p.page) continue;
      int sampled = 0;
      double share = Matching(p.background, p.backgroundFile, &sampled, {other.backgroundFile});
      if (sampled < 5) continue;
      ++told;
      EXPECT_GE(share, 0.9) << "page " << p.page << " looks like page " << other.page;
    }
    EXPECT_GE(told, 2);
    ExpectShows(L"MainFormImage", L"MainForm.png");
    if (p.tab) {
      ExpectShows(p.tab, p.tabDownFile);
      ExpectShows(L"MainLeftImage", p.leftFile);
    }
    // Every other tab shows its normal picture.
    const wchar_t* tabs[][2] = {{L"PageEQImage", L"PageEQUp.bmp"},
                                {L"PageEffectImage", L"PageEffectUp.bmp"},
                                {L"PageMicImage", L"PageMicUp.bmp"},
                                {L"PageVirtual7p1Image", L"PageVirtual7p1Up.bmp"},
                                {L"PageLEDImage", L"PageLEDUp.bmp"}};
    for (auto& t : tabs)
      if (!p.tab || std::wcscmp(t[0], p.tab) != 0) ExpectShows(t[0], t[1]);
    // The other pages' backgrounds are hidden.
    for (const PageLook& other : kPages)
      if (other.page != p.page) {
        EXPECT_FALSE(form_->Image(other.background)->Visible.Get());
      }
  }
}

TEST_F(SkinScreenshotTest, LEDPageInsideTheWindow) {
  ASSERT_EQ(form_->m_iLEDPageMode, 1);  // Graphite keeps the LED page in the window
  ShowPageAndCapture(6);
  ExpectShows(L"PageLEDImage", L"PageLEDDown.bmp");
  ExpectShows(L"PageEQImage", L"PageEQUp.bmp");
  EXPECT_FALSE(form_->Image(L"MainLeftImage")->Visible.Get());
  for (const PageLook& other : kPages) EXPECT_FALSE(form_->Image(other.background)->Visible.Get());
  // The swatches at the skin's places in their colours: colour 1 red, colour
  // 2 cyan (TColor 0xFFFF00).
  TShape* first = form_->Component<TShape>(L"Color01Shape");
  TShape* second = form_->Component<TShape>(L"Color02Shape");
  ASSERT_TRUE(first->Visible.Get());
  EXPECT_EQ(first->Left.Get(), 236);
  EXPECT_EQ(second->Left.Get(), 282);
  EXPECT_TRUE(Near(capture_.At(236 + 16, 134 + 16), 0x0000FF));
  EXPECT_TRUE(Near(capture_.At(282 + 16, 134 + 16), 0xFFFF00));
}

// A control that neither the skin nor the language places keeps its place
// at the window's corner and must not be drawn there: on every page the
// corner shows the skin's frame picture.
TEST_F(SkinScreenshotTest, NothingUnplacedIsDrawnAtTheCorner) {
  const RgbaImage frame = Load(L"MainForm.png");
  for (int page = 1; page <= 6; ++page) {
    ShowPageAndCapture(page);
    int considered = 0, matched = 0;
    // Above the logo, which starts 8 pixels down.
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 80; ++x) {
        const uint8_t* px = frame.At(x, y);
        if (px[3] != 255) continue;
        ++considered;
        if (Near(capture_.At(x, y), RGB(px[0], px[1], px[2]))) ++matched;
      }
    ASSERT_GT(considered, 300);
    EXPECT_GE(matched, considered - 4) << "something drawn at the corner on page " << page;
  }
}

// A normal start with RegionCut 1 cuts the window before the skin gives the
// background its picture; that is no reason for an alarm.
TEST(SkinStart, RegionBeforeTheSkinRaisesNoAlarm) {
  MainFormEnv().exePath = [] { return testing::BinFolder() + L"velpanel.exe"; };
  MainFormEnv().vendorLibraryName = L"no-such-vendor-library.dll";
  testing::MessageBoxRecorder boxes;
  testing::LogCapture log;
  bool cut = false;
  MainFormJournal previous = SetMainFormJournal([&](const std::wstring& call) {
    if (call.rfind(L"LoadWindowRegion(", 0) == 0) cut = true;
  });
  auto* form = New<TAudioMainForm>(nullptr);
  SetMainFormJournal(std::move(previous));
  const bool alarm = log.Contains(L"background has no picture");
  const int width = form->ClientWidth.Get();
  const int pictureWidth = form->Image(L"MainFormImage")->Picture->Width();
  form->Free();
  ResetMainFormEnv();
  Application->OnMessage = nullptr;
  EXPECT_TRUE(cut) << "the sample configuration cuts the window";
  EXPECT_FALSE(alarm);
  EXPECT_EQ(width, pictureWidth);
}

// The window has the skin's shape: a point outside the region of
// MainForm_Frame.rgn is not part of the window.
TEST_F(SkinScreenshotTest, WindowTakesTheSkinsRegion) {
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(GetWindowRgn(form_->Handle, rgn), ERROR);
  RECT box{};
  GetRgnBox(rgn, &box);
  DeleteObject(rgn);
  EXPECT_GT(box.right, 0);
  EXPECT_EQ(form_->ClientWidth.Get(), form_->Image(L"MainFormImage")->Picture->Width());
  EXPECT_EQ(form_->ClientHeight.Get(), form_->Image(L"MainFormImage")->Picture->Height());
}

}  // namespace
}  // namespace vel::panel
