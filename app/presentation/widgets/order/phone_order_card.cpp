/*
 * Creates the widget skeleton that phone order screens fill in: a scroll area, its content widget,
 * and a card with a title row and an empty column for lines. The returned struct holds plain
 * pointers and owns nothing; the scroller belongs to body. The card comes back without a parent,
 * and placing it in scrollColumn is left to the caller. Sizes are read from Scale once, while
 * building.
 */
#include "app/presentation/widgets/order/phone_order_card.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QScrollArea>

#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

PhoneOrderCard buildPhoneOrderCard(QWidget* body, const QString& key) {
  PhoneOrderCard c;
  c.scroller = new QScrollArea(body);
  c.scroller->setObjectName(key + u"Scroller"_s);
  c.scroller->setWidgetResizable(true);
  c.scroller->setFrameShape(QFrame::NoFrame);
  c.scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  c.scroller->setFocusPolicy(Qt::NoFocus);
  // The id selector keeps the scroll body's grey from spreading to its descendants; a key of
  // "cart" gives #cartScrollBody.
  c.scroller->setStyleSheet(u"QScrollArea, #%1ScrollBody { background: #F1F2F3; }"_s.arg(key));
  auto* scrollBody = new QWidget;
  scrollBody->setObjectName(key + u"ScrollBody"_s);
  c.scrollColumn = new QVBoxLayout(scrollBody);
  const int side = Scale::px(Scale::w(16));
  c.scrollColumn->setContentsMargins(side, side, side, side);
  c.card = new QWidget;
  c.card->setObjectName(key + u"Card"_s);
  // Lets the style sheet's background and rounded corners be drawn on a bare QWidget.
  c.card->setAttribute(Qt::WA_StyledBackground);
  c.card->setStyleSheet(u"#%1Card { background: white; border-radius: %2px; }"_s.arg(key).arg(
      Scale::px(Scale::r(12))));
  c.cardColumn = new QVBoxLayout(c.card);
  const int pad = Scale::px(Scale::w(12));
  c.cardColumn->setContentsMargins(pad, pad, pad, pad);
  c.cardColumn->setSpacing(Scale::px(Scale::w(8)));
  auto* titleRow = new QHBoxLayout;
  titleRow->setSpacing(Scale::px(Scale::w(8)));
  titleRow->addWidget(SvgIcon::passive(u"assets/icons/bag.svg"_s, 20, color(AppColors::text)));
  c.productTitle = new ThemedLabel(QString(), TextRole::titleMedium, color(AppColors::text));
  c.productTitle->setObjectName(key + u"ProductTitle"_s);
  titleRow->addWidget(c.productTitle, 1);
  c.cardColumn->addLayout(titleRow);
  c.linesColumn = new QVBoxLayout;
  c.linesColumn->setContentsMargins(0, 0, 0, 0);
  c.linesColumn->setSpacing(Scale::px(Scale::w(4)));
  c.cardColumn->addLayout(c.linesColumn);
  // Called after the layout is set, since Qt would not show a widget whose layout is added later.
  // It also hands scrollBody to the scroll area, which then owns it.
  c.scroller->setWidget(scrollBody);
  return c;
}

}  // namespace zelmora
