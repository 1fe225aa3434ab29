#pragma once

// What the sale screen asks of its catalogue panel, whichever layout it is: the category-based
// panel or the menu-based one.

#include <QtWidgets/QWidget>

namespace zelmora {

class HomeProductHeader;
class NoPrinterConnectionWidget;

class CataloguePanel : public QWidget {
 public:
  using QWidget::QWidget;

  // The screen's warning flag changed (its hide callback clears it).
  virtual void setShowPrinterWarning(bool show) = 0;
  virtual HomeProductHeader* header() const = 0;
  virtual NoPrinterConnectionWidget* banner() const = 0;
  // The gift-card list in gift-card mode, else none.
  virtual QWidget* giftCardList() const = 0;
};

}  // namespace zelmora
