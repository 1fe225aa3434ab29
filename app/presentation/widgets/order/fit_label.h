#pragma once

// A label that shrinks its font to fit its width, down to a smallest size (never below the
// theme's floor), and then wraps; it never cuts its text (amounts in the order panels). One line
// unless `maxLines` says more. Its minimum width is what the text needs at the smallest size.

#include "app/presentation/kit/themed_label.h"

namespace zelmora {

class FitLabel : public ThemedLabel {
  Q_OBJECT

 public:
  FitLabel(const QString& text, TextRole role, QColor color, double minSize, int maxLines = 1,
           QWidget* parent = nullptr);

  void setFullText(const QString& text);
  // The size (.sp) the label starts from instead of its role's.
  void setBaseSize(double size);
  const QString& fullText() const { return full_; }
  // The pixel size in use after fitting.
  int fittedPixelSize() const { return font().pixelSize(); }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void refit();
  int smallestPixels() const;
  int wholeWidth(const QFont& base) const;

  QString full_;
  TextRole role_;
  double minSize_;       // .sp
  double baseSize_ = 0;  // .sp; 0: the role's
  int maxLines_;
};

}  // namespace zelmora
