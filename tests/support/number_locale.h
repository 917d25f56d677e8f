#pragma once

#include <locale>
#include <string>

#include "platform/device/number_format.h"

namespace testing_support {

// A made-up locale that groups whole numbers by threes with `separator`, taken as the user's
// for the life of this object, so a test sees the device's grouping whatever locales the
// machine has installed.
class ScopedNumberLocale {
 public:
  explicit ScopedNumberLocale(wchar_t separator) : saved_(engine::user_locale()) {
    engine::set_user_locale(std::locale(std::locale::classic(), new Grouping(separator)));
  }
  ~ScopedNumberLocale() { engine::set_user_locale(saved_); }
  ScopedNumberLocale(const ScopedNumberLocale&) = delete;
  ScopedNumberLocale& operator=(const ScopedNumberLocale&) = delete;

 private:
  class Grouping : public std::numpunct<wchar_t> {
   public:
    explicit Grouping(wchar_t separator) : separator_(separator) {}

   protected:
    wchar_t do_thousands_sep() const override { return separator_; }
    std::string do_grouping() const override { return "\3"; }

   private:
    wchar_t separator_;
  };

  std::locale saved_;
};

}  // namespace testing_support
