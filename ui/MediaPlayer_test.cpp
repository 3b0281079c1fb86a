// The media player through the real MCI: a file that cannot be opened is
// reported and the caller carries on; a real wave file opens where a sound
// device exists, and everything after a failed open does nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/testing/TestSupport.h"
#include "ui/MediaPlayer.h"

namespace {
// 0.2 s of 8 kHz 8-bit mono silence.
std::string SilentWave() {
  const uint32_t samples = 1600;
  std::string w = "RIFF";
  auto u32 = [&](uint32_t v) { w.append(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { w.append(reinterpret_cast<const char*>(&v), 2); };
  u32(36 + samples);
  w += "WAVEfmt ";
  u32(16);
  u16(1);
  u16(1);
  u32(8000);
  u32(8000);
  u16(1);
  u16(8);
  w += "data";
  u32(samples);
  w.append(samples, char(0x80));
  return w;
}
} // namespace

TEST(MediaPlayer, OpenFailureIsReportedAndTheCallerCarriesOn) {
  vel::testing::LogCapture log;
  vel::testing::TempFolder temp;
  TMediaPlayer player(nullptr);
  player.FileName = temp.File(L"bee.wav"); // not there
  EXPECT_FALSE(player.Open());
  EXPECT_NE(0u, player.Error());
  EXPECT_FALSE(player.ErrorMessage().empty());
  EXPECT_TRUE(log.Contains(L"TMediaPlayer: open of " + player.FileName + L" failed"));
  EXPECT_FALSE(player.IsOpen());
  EXPECT_FALSE(player.Play());
  EXPECT_FALSE(player.Stop());
  EXPECT_EQ(0u, player.Position());
  EXPECT_EQ(0u, player.TrackLength(1));
  player.Close();

  // A real wave file: under Wine without a sound device the open may fail
  // as well; either way nothing is raised.
  player.FileName = temp.Write(L"bee.wav", SilentWave());
  if (player.Open()) {
    EXPECT_NEAR(200, int(player.TrackLength(1)), 5);
    player.Play();
    player.Stop();
    player.Close();
    EXPECT_FALSE(player.IsOpen());
  } else {
    EXPECT_NE(0u, player.Error());
  }
}
