#include "foundation/ZKNTrunkErrorAlert.h"

#include "foundation/ZKAlert.h"
#include "platform/ui/Alert.h"

namespace {

ZKNTrunkErrorAlertRunner& installedRunner() {
  static ZKNTrunkErrorAlertRunner runner;
  return runner;
}

void runModalAlert(const QString& text) {
  platform::Alert alert;
  alert.setMessageText(text);
  alert.runModal();
}

}  // namespace

void ZKNTrunkErrorShowAlert(const platform::Error& error) {
  const QString text = ZKAlert::localizedDescriptionForError(error);
  if (text.isNull()) return;
  if (const ZKNTrunkErrorAlertRunner& runner = installedRunner()) {
    runner(text);
    return;
  }
  runModalAlert(text);
}

void ZKNSetTrunkErrorAlertRunner(ZKNTrunkErrorAlertRunner runner) {
  installedRunner() = std::move(runner);
}
