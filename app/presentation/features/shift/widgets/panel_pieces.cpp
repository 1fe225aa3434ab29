/*
 * Supplies the scaled lengths, labels, card look, scroll areas and icon rows that shift panels are
 * put together from. The helpers keep no state: each sets up the widget it is given or hands a new
 * one back, with scaled sizes fixed at the moment of the call. Object names matter because the
 * style sheets here select by them.
 */
#include "app/presentation/features/shift/widgets/panel_pieces.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

int panelPx(double n) {
  return Scale::px(Scale::w(n));
}

ThemedLabel* panelText(const char* name, TextRole role, QWidget* parent, QRgb tint) {
  auto* label = new ThemedLabel(QString(), role, color(tint), parent);
  label->setObjectName(QString::fromLatin1(name));
  // Names and figures from the server are plain text.
  label->setTextFormat(Qt::PlainText);
  return label;
}

void makePanelCard(QWidget* card, const QString& name) {
  card->setObjectName(name);
  card->setAttribute(Qt::WA_StyledBackground);
  // The #name selector keeps the background and radius off the card's children, which a bare rule
  // would reach as well. A plain QWidget paints such a background only with WA_StyledBackground
  // set.
  card->setStyleSheet(
      u"#%1 { background: %2; border-radius: %3px; }"_s.arg(name, color(AppColors::surface).name())
          .arg(Scale::px(Scale::r(12))));
}

QScrollArea* panelScroll(const char* name, QWidget* content, const char* contentName,
                         Qt::Orientation scrolls, QWidget* parent) {
  auto* scroll = new QScrollArea(parent);
  scroll->setObjectName(QString::fromLatin1(name));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setFocusPolicy(Qt::NoFocus);
  const bool sideways = scrolls == Qt::Horizontal;
  scroll->setHorizontalScrollBarPolicy(sideways ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBarPolicy(sideways ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
  scroll->viewport()->setAutoFillBackground(false);
  // Named before the style sheet is built, because the selector below reads the name back from the
  // content.
  content->setObjectName(QString::fromLatin1(contentName));
  scroll->setStyleSheet(
      u"QScrollArea, #%1 { background: transparent; }"_s.arg(content->objectName()));
  scroll->setWidget(content);
  return scroll;
}

// The row comes back without a parent layout, so the caller has to add it to a layout or set it on
// a widget. The text column takes all the spare width through its stretch of 1.
QHBoxLayout* iconBeside(const QString& asset, QWidget* label, QWidget* value, QWidget* parent) {
  auto* row = new QHBoxLayout;
  row->setSpacing(panelPx(8));
  SvgIcon::Options options;
  options.width = options.height = 24;
  row->addWidget(new SvgIcon(asset, options, parent), 0, Qt::AlignTop);
  auto* column = new QVBoxLayout;
  column->setSpacing(panelPx(4));
  column->addWidget(label);
  column->addWidget(value);
  row->addLayout(column, 1);
  return row;
}

}  // namespace zelmora
