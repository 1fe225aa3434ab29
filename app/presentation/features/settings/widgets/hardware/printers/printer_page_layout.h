#pragma once

// Layout pieces the station editor's pages and printer cards share.

#include <QtCore/QString>
#include <QtGui/QPalette>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QWidget>

#include "app/common/di/app_handler.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"

namespace zelmora {

// Names `page`, fills it with the surface colour and gives it a vertical layout without margins:
// the app bar and the page's column go into it.
inline QVBoxLayout* printerPageOuter(QWidget* page, const QString& name) {
  page->setObjectName(name);
  page->setAutoFillBackground(true);
  QPalette face = page->palette();
  face.setColor(QPalette::Window, color(AppColors::surface));
  page->setPalette(face);
  auto* outer = new QVBoxLayout(page);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  return outer;
}

// The side padding of the editor's pages: narrower on a phone.
inline int printerPagePad() {
  return Scale::px(Scale::w(AppHandler::instance().isSmallDevice() ? 16 : 26));
}

// The page's content column under the app bar: side and bottom padding, `spacing` between rows.
inline void padPrinterPageColumn(QVBoxLayout* column, int spacing) {
  const int pad = printerPagePad();
  column->setContentsMargins(pad, 0, pad, pad);
  column->setSpacing(Scale::px(Scale::h(spacing)));
}

// The face of a printer card: the printer picture, then the name over the connection label.
// On a phone the property lines go under that row (`below`), which keeps only what ends it.
struct PrinterCardFace {
  QWidget* face;
  QHBoxLayout* row;
  ElidedLabel* name;
  ThemedLabel* connection;
  QVBoxLayout* below = nullptr;  // phone only
};

inline PrinterCardFace printerCardFace(QWidget* card, const QString& nameObject,
                                       const QString& connectionObject, int namesStretch) {
  const bool phone = AppHandler::instance().isSmallDevice();
  auto* face = new QWidget(card);
  const int pad = Scale::px(Scale::w(phone ? 12 : 16));
  auto* row = new QHBoxLayout;
  QVBoxLayout* below = nullptr;
  if (phone) {
    below = new QVBoxLayout(face);
    below->setContentsMargins(pad, pad, pad, pad);
    below->setSpacing(Scale::px(Scale::h(4)));
    below->addLayout(row);
  } else {
    face->setLayout(row);
    row->setContentsMargins(pad, pad, pad, pad);
  }
  row->setSpacing(pad);
  // The phone's picture is smaller.
  const double side = phone ? 40 : 60;
  row->addWidget(new SvgIcon(QStringLiteral("assets/icons/printer_device_discover.svg"),
                             {.width = side, .height = side}, face),
                 0, phone ? Qt::AlignTop : Qt::AlignVCenter);
  auto* names = new QVBoxLayout;
  names->setSpacing(Scale::px(Scale::h(4)));
  auto* name = new ElidedLabel({}, TextRole::titleMedium, 2, face);
  name->setObjectName(nameObject);
  names->addWidget(name);
  auto* connection =
      new ThemedLabel({}, TextRole::bodyMedium, color(AppColors::secondaryText), face);
  connection->setObjectName(connectionObject);
  connection->setWordWrap(phone);
  names->addWidget(connection);
  names->addStretch(1);
  row->addLayout(names, namesStretch);
  return {face, row, name, connection, below};
}

// Where a card's property lines go: under the top row on a phone, else a column of the row.
inline QVBoxLayout* printerCardLines(const PrinterCardFace& card, int stretch) {
  if (card.below) return card.below;
  auto* lines = new QVBoxLayout;
  lines->setSpacing(Scale::px(Scale::h(4)));
  card.row->addLayout(lines, stretch);
  return lines;
}

// A property line of a printer card, added to `lines`.
inline ThemedLabel* printerCardLine(QWidget* face, QVBoxLayout* lines, const QString& name,
                                    bool wrap) {
  auto* label = new ThemedLabel({}, TextRole::bodyMedium, face);
  label->setObjectName(name);
  if (wrap) label->setWordWrap(true);
  lines->addWidget(label);
  return label;
}

}  // namespace zelmora
