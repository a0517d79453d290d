#pragma once

#include <QString>

#include "platform/core/Date.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/WindowController.h"

// The picture that greets the user while the application starts: a
// borderless, floating window in the middle of the screen with a seasonal
// picture and a copyright line whose years follow the date. Whoever shows
// it also closes it; the controller has no timer.
class ZKSplashWindowController : public platform::WindowController {
 public:
  // Picture and year are chosen once, from `now` in the user's calendar.
  explicit ZKSplashWindowController(platform::TimeInterval now = platform::dateNow());
  ~ZKSplashWindowController() override;

  platform::ImageView* imageView() const { return imageView_; }
  void setImageView(platform::ImageView* imageView) { imageView_ = imageView; }
  platform::TextField* copyrightField() const { return copyrightField_; }

  // "splash_winter.png" for December to February, spring from March, summer
  // from June, autumn from September.
  static QString pictureNameForMonth(int month);
  // The years of the notice: the first year alone, or a range to `year`.
  static QString copyrightYears(int year);
  static QString copyrightText(int year);

  static constexpr int kFirstYear = 2016;

 private:
  platform::ImageView* imageView_ = nullptr;
  platform::TextField* copyrightField_ = nullptr;
};
