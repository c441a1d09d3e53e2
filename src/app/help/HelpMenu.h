#pragma once

#include <QAction>
#include <QPointer>

namespace orvelle::helplink {

// The four help menu items as the help link sees them: enabled together or disabled together.
class HelpMenu {
 public:
  virtual ~HelpMenu() = default;
  // Enables (true) or disables (false) Help2, Readme1, FunctionsforMinimization1 and
  // Runtimeserrors1. The tool bar button SpeedButton10 is never part of this.
  virtual void SetHelpItemsEnabled(bool enabled) = 0;
};

// HelpMenu over the window's four QActions; an action that is gone is skipped.
class HelpMenuActions : public HelpMenu {
 public:
  HelpMenuActions(QAction* help2, QAction* readme1, QAction* functionsforMinimization1,
                  QAction* runtimeserrors1)
      : items_{help2, readme1, functionsforMinimization1, runtimeserrors1} {}

  void SetHelpItemsEnabled(bool enabled) override {
    for (const QPointer<QAction>& item : items_) {
      if (item) item->setEnabled(enabled);
    }
  }

 private:
  QPointer<QAction> items_[4];
};

}  // namespace orvelle::helplink
