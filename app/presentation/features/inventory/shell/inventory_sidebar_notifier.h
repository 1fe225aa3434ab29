#pragma once

// Whether the inventory sidebar is unfolded, provided above the inventory screens: the shell
// sets it on a widget and folds or unfolds on `changed`; controls below find it with `of`.

#include <QtCore/QObject>

class QWidget;

namespace zelmora {

class InventorySidebarNotifier : public QObject {
  Q_OBJECT

 public:
  // Provided for `scope` and everything below it; owned by `scope`.
  explicit InventorySidebarNotifier(QWidget* scope, bool unfolded = true);

  // The nearest notifier above `widget` (itself included); none outside the inventory section.
  static InventorySidebarNotifier* of(const QWidget* widget);

  bool value() const { return value_; }
  void setValue(bool unfolded);

 signals:
  void changed(bool unfolded);

 private:
  bool value_;
};

}  // namespace zelmora
