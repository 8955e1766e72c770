// focusreturn: when a dialog, a message box or the help window of a window closes, that window becomes the
// active one again, with the focus on the control that had it; typing or pasting right after a dialog is
// never lost to a window manager that leaves the focus elsewhere.
#pragma once

#include <QObject>

class QWidget;

namespace quorvel {

class FocusReturn final : public QObject {
  Q_OBJECT
 public:
  // Watches the application for the windows that Window owns; lives as long as Window.
  explicit FocusReturn(QWidget& Window);
  ~FocusReturn() override;

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void ReturnFocus();

  QWidget& Window;
};

}  // namespace quorvel
