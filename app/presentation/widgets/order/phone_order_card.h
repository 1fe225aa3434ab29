#pragma once

// The phone cart's and the phone order edit's body: a grey scrolling area holding one white
// card with the bag title and a column for the lines; each screen adds the rest of the card.
// Object names follow `key` ("<key>Scroller", "<key>ScrollBody", "<key>Card",
// "<key>ProductTitle").

#include <QtCore/QString>

class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace zelmora {

class ThemedLabel;

struct PhoneOrderCard {
  QScrollArea* scroller = nullptr;
  QVBoxLayout* scrollColumn = nullptr;  // the card, then what follows it
  QWidget* card = nullptr;
  QVBoxLayout* cardColumn = nullptr;
  ThemedLabel* productTitle = nullptr;
  QVBoxLayout* linesColumn = nullptr;
};

// Built inside `body`; the scroller is not yet in a layout.
PhoneOrderCard buildPhoneOrderCard(QWidget* body, const QString& key);

}  // namespace zelmora
