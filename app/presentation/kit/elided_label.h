#pragma once

#include "app/presentation/kit/themed_label.h"

namespace zelmora {

// A themed label that shows at most `maxLines` lines of its width, the last one cut with an
// ellipsis. fullText() keeps what was set; text() is what is shown.
class ElidedLabel : public ThemedLabel {
  Q_OBJECT

 public:
  ElidedLabel(const QString& text, TextRole role, int maxLines = 1, QWidget* parent = nullptr);
  ElidedLabel(const QString& text, TextRole role, QColor color, int maxLines = 1,
              QWidget* parent = nullptr);

  void setFullText(const QString& text);
  const QString& fullText() const { return full_; }
  int maxLines() const { return maxLines_; }
  // A whole label (money, totals) is never cut: its minimum width is what its text needs at its
  // current font, and it shows the text in full.
  void setWhole(bool whole);
  bool isWhole() const { return whole_; }

  // `text` laid out in `width` with `font`, cut after `maxLines` lines.
  static QString elide(const QString& text, const QFont& font, int width, int maxLines);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void refit();
  QString full_;
  int maxLines_;
  bool whole_ = false;
  QSize wholeHint_;
};

}  // namespace zelmora
