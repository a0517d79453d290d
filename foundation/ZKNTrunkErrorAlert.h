#pragma once

#include <QString>
#include <functional>

#include "platform/core/Error.h"

// Shows a trunk-room or network error to the user: the text of
// ZKAlert::localizedDescriptionForError in an application-modal alert with its
// one default button, returning when it is dismissed. An error without a
// text shows nothing. Main thread only.
void ZKNTrunkErrorShowAlert(const platform::Error& error);

// Who shows the text: by default a modal alert. Tests install a recorder;
// a null runner brings the alert back.
using ZKNTrunkErrorAlertRunner = std::function<void(const QString& text)>;
void ZKNSetTrunkErrorAlertRunner(ZKNTrunkErrorAlertRunner runner);
