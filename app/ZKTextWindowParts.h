#pragma once

#include <QString>
#include <memory>

#include "platform/core/Geometry.h"

namespace platform {
class Button;
class Responder;
class TextField;
class TextView;
class View;
class Window;
}  // namespace platform

// The pieces the about, copyrights and licence windows share.
namespace ZKTextWindowParts {

inline constexpr double kWidth = 480;
inline constexpr double kHeight = 270;

// Titled and closable, 480 x 270 points.
uint64_t styleMask();
// A label: no background, border or bezel, not editable or selectable, black, centred.
std::unique_ptr<platform::TextField> label(const platform::Rect& frame, double fontSize, bool bold);
// The scrolling text of a bundle resource read as UTF-8 (empty when missing).
std::unique_ptr<platform::TextView> resourceTextView(const platform::Rect& frame, const QString& resource);
// The standard OK button: Return, sends okButtonSelected: to the target.
std::unique_ptr<platform::Button> okButton(double x, platform::Responder* target);
// The light-gray line above the buttons.
std::unique_ptr<platform::View> borderLine(const platform::Rect& frame);
// The bundle resource's text as UTF-8; empty when it is missing.
QString resourceText(const QString& name, const QString& type, const QString& subdirectory = {});

}  // namespace ZKTextWindowParts
