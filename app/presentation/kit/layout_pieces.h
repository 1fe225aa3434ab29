#pragma once

// Small shared layout pieces: the one-line scrolling text, the settings two-pane frame, the
// counter strip, the ticket outline and the kit's scroll area.

#include <QtCore/QString>
#include <QtGui/QPainterPath>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QWidget>
#include <optional>
#include <vector>

#include "app/presentation/theme/theme.h"

class QVariantAnimation;

namespace zelmora {

// A one-line text that, when it does not fit, scrolls sideways in an endless loop with a copy
// `gap` pixels behind it. At most one loop runs per marquee.
class TextMarquee : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kMsPerPixel = 27;

  TextMarquee(const QString& text, TextRole role, QColor textColor, double gap = 72,
              double leadingSpace = 0, QWidget* parent = nullptr);
  ~TextMarquee() override;

  void setText(const QString& text);
  QString text() const { return text_; }
  double textWidth() const;
  bool shouldScroll() const { return shouldScroll_; }
  bool isLooping() const { return looping_; }
  double offset() const { return offset_; }
  // Length of one pass in ms for the current text.
  int passDurationMs() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void update_();
  void scheduleStart();
  void startPass();

  QString text_;
  TextRole role_;
  QColor color_;
  double gap_;
  double leading_;
  bool shouldScroll_ = false;
  bool looping_ = false;
  bool startQueued_ = false;
  double offset_ = 0;
  QVariantAnimation* animation_;
};

// The settings screens' frame: the menu in a column a fifth of the window wide, 16.w, the page.
class GridContentLayout : public QWidget {
  Q_OBJECT

 public:
  GridContentLayout(QWidget* menu, QWidget* content, QWidget* parent = nullptr);
};

struct CountItem {
  QString label;
  int count = 0;
  bool operator==(const CountItem&) const = default;
};

class CountItemWidget : public QWidget {
  Q_OBJECT

 public:
  static constexpr QRgb kZeroColor = 0xFF7A838C;
  CountItemWidget(const QString& label, int count, QWidget* parent = nullptr);
  QColor countColor() const { return countColor_; }

 private:
  QColor countColor_;
};

class CountListWidget : public QWidget {
  Q_OBJECT

 public:
  explicit CountListWidget(std::vector<CountItem> items, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The outline of a paper ticket: rounded corners, a notch top and bottom on the perforation
// line at a fifth of the width plus the notch radius, and holes down that line.
struct TicketClipper {
  double cornerRadius = 8;
  double notchRadius = 8;
  int holeCount = 4;
  double holeWidth = 4;

  // The measurements in design units at the current scale (.w).
  static TicketClipper scaled();
  QPainterPath getClip(QSizeF size) const;
  // Outlines depend only on the size.
  bool shouldReclip() const { return false; }
};

// A plain face with rounded corners (radius in .r) and an optional 1 px outline: cards, the
// loader's card, drop-down panels.
class RoundedFace : public QWidget {
  Q_OBJECT

 public:
  RoundedFace(QColor fill, double radius, std::optional<QColor> outline = std::nullopt,
              QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor fill_;
  double radius_;
  std::optional<QColor> outline_;
};

// The one scroll area of panels and sheets: no frame and no face of its own, its viewport's or
// its content's, so a white panel stays white behind the rows; it scrolls up and down only and
// the content takes its width.
class TransparentScrollArea : public QScrollArea {
  Q_OBJECT

 public:
  explicit TransparentScrollArea(QWidget* content = nullptr, QWidget* parent = nullptr);
  // Takes `content` (owned) as the scrolled widget.
  void setContent(QWidget* content);
};

}  // namespace zelmora
