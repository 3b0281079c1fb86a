#pragma once
// Answers the common dialogs of a test without a window: each dialog takes
// the next scripted answer (a file name, a colour, or a cancel) and the
// requests are kept for checking. With no answer left a dialog is cancelled.
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ui/Dialogs.h"

namespace vel::testing {

class DialogAnswers {
 public:
  DialogAnswers() {
    previous_ = vel::SetDialogHandler([this](vel::DialogRequest& r) {
      std::lock_guard<std::mutex> guard(lock_);
      requests_.push_back(r);
      if (answers_.empty()) return false;
      Answer a = answers_.front();
      answers_.pop_front();
      if (!a.confirm) return false;
      if (r.kind == vel::DialogKind::Color) r.color = a.color;
      else r.fileName = a.fileName;
      return true;
    });
  }
  ~DialogAnswers() { vel::SetDialogHandler(std::move(previous_)); }
  DialogAnswers(const DialogAnswers&) = delete;
  DialogAnswers& operator=(const DialogAnswers&) = delete;

  void ChooseFile(const std::wstring& name) { Push({true, name, 0}); }
  void ChooseColor(TColor color) { Push({true, L"", color}); }
  void Cancel() { Push({false, L"", 0}); }
  std::vector<vel::DialogRequest> Requests() const {
    std::lock_guard<std::mutex> guard(lock_);
    return requests_;
  }

 private:
  struct Answer {
    bool confirm;
    std::wstring fileName;
    TColor color;
  };
  void Push(Answer a) {
    std::lock_guard<std::mutex> guard(lock_);
    answers_.push_back(std::move(a));
  }
  mutable std::mutex lock_;
  std::deque<Answer> answers_;
  std::vector<vel::DialogRequest> requests_;
  vel::DialogHandler previous_;
};

} // namespace vel::testing
