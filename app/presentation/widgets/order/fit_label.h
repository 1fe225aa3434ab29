#pragma once

// A label that shrinks its font to fit its width, down to a smallest size, and then cuts the
// text with an ellipsis (amounts in the order panels). One line unless `maxLines` says more.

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

  QString full_;
  TextRole role_;
  double minSize_;       // .sp
  double baseSize_ = 0;  // .sp; 0: the role's
  int maxLines_;
};

}  // namespace zelmora
