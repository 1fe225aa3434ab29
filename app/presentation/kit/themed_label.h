#pragma once

#include <QtGui/QColor>
#include <QtWidgets/QLabel>

#include "app/presentation/theme/theme.h"

namespace zelmora {

// A label in one of the theme's text styles; it follows the scale. Screens use it instead of
// setting fonts or colours on a QLabel. Its text is plain: names, notes and messages from the
// server, a peer or a person are never read as markup. Our own marked-up strings opt in with
// setTextFormat(Qt::RichText) and escape whatever outside text they hold.
class ThemedLabel : public QLabel {
  Q_OBJECT

 public:
  ThemedLabel(const QString& text, TextRole role, QWidget* parent = nullptr);
  ThemedLabel(const QString& text, TextRole role, QColor color, QWidget* parent = nullptr);

  void setRole(TextRole role);
  void setTextColor(QColor color);
  // A fixed pixel size instead of the role's scaled one (the outline button's title).
  void setUnscaledSize(double pixels);
  // A size in design units instead of the role's; it follows the scale like the role's.
  void setDesignSize(double size);

 protected:
  bool event(QEvent* event) override;

 private:
  void restyle();
  void applySheet();
  TextRole role_;
  QColor color_;
  double size_ = 0;
  double designSize_ = 0;
};

}  // namespace zelmora
