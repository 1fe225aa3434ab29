#pragma once

// The inventory app bar's button that folds and unfolds the inventory sidebar. Outside the
// inventory section (no InventorySidebarNotifier above it) it shows nothing.

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

namespace zelmora {

class InkwellWidget;
class InventorySidebarNotifier;
class SvgIcon;

class SidebarToggleButton : public QWidget {
  Q_OBJECT

 public:
  explicit SidebarToggleButton(QWidget* parent = nullptr);

  InkwellWidget* tapArea() const { return tap_; }
  SvgIcon* icon() const { return icon_; }
  // Looks the notifier up again (after the button moved under another parent).
  void attach();

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void follow();

  QPointer<InventorySidebarNotifier> notifier_;
  InkwellWidget* tap_;
  SvgIcon* icon_;
};

}  // namespace zelmora
