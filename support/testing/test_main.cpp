// Entry of every test program: no message box may block an unattended run,
// so boxes that a test does not record itself are logged and answered IDOK.
#include <gtest/gtest.h>

#include "support/LogSink.h"
#include "support/MessageBoxSeam.h"

#include <cstdio>

int main(int argc, char** argv) {
  vel::SetMessageBoxHandler([](const vel::MessageBoxRequest& box) {
    std::fwprintf(stderr, L"[message box] %ls: %ls\n", box.caption.c_str(), box.text.c_str());
    return IDOK;
  });
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
