#include "app/focusreturn.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace quorvel {

FocusReturn::FocusReturn(QWidget& Window) : QObject(&Window), Window(Window) { qApp->installEventFilter(this); }

FocusReturn::~FocusReturn() { qApp->removeEventFilter(this); }

bool FocusReturn::eventFilter(QObject* Watched, QEvent* Event) {
  if (Event->type() != QEvent::Hide || !Watched->isWidgetType()) return false;
  const auto* closed = static_cast<QWidget*>(Watched);
  // A dialog or a window that Window owns; menus and lists hand the focus back themselves, and a tool tip
  // going away must not take the activation from another window.
  const Qt::WindowType type = closed->windowType();
  const bool owned = closed->isWindow() && closed != &Window && (type == Qt::Dialog || type == Qt::Window) &&
                     closed->parentWidget() && closed->parentWidget()->window() == &Window;
  // Once the closing has ended: the next dialog may already be on its way.
  if (owned) QMetaObject::invokeMethod(this, &FocusReturn::ReturnFocus, Qt::QueuedConnection);
  return false;
}

void FocusReturn::ReturnFocus() {
  if (!Window.isVisible() || QApplication::activeModalWidget() || QApplication::activePopupWidget()) return;
  Window.activateWindow();
  if (QWidget* focus = Window.focusWidget()) focus->setFocus(Qt::OtherFocusReason);
}

}  // namespace quorvel
