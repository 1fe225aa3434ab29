#pragma once

// The option panels of one chosen combo item: one collapsible panel per option type of the
// item (types without options keep their header), chips that add the option change of that
// item of that group to the detail holder. A panel's open state outlives redraws of the combo
// section: the section keeps it in PanelOpenStates.

#include <QtCore/QString>

#include <map>
#include <memory>
#include <vector>

#include "app/data/models/product_option.h"
#include "app/presentation/features/catalogue/product/widgets/product_detail_view_parts.h"

namespace zelmora {

class ProductDetailBloc;
class SvgIcon;

// Open or closed per panel, by combo group, item and option type. A panel seen for the first
// time starts as the shop's layout setting says.
class PanelOpenStates {
 public:
  explicit PanelOpenStates(bool openAtStart) : openAtStart_(openAtStart) {}

  bool isOpen(const QString& key);
  void set(const QString& key, bool open) { open_[key] = open; }
  // Forgets the panels of a combo item that left the selection (they start afresh).
  void forgetItem(const QString& itemKey);
  bool openAtStart() const { return openAtStart_; }

 private:
  bool openAtStart_;
  std::map<QString, bool> open_;
};

// The header of one panel: the arrow (upright while open, turned half a turn while closed) and
// the type's name with its markers. A tap toggles the panel.
class OptionTypeHeaderWidget : public FocusTapTarget {
  Q_OBJECT

 public:
  OptionTypeHeaderWidget(const ProductOptionType& type, const QString& key, bool open,
                         std::function<void()> onToggle, QWidget* parent = nullptr);

  void setOpen(bool open);
  bool isOpen() const { return open_; }
  double arrowRotation() const { return open_ ? 0 : 180; }

 private:
  SvgIcon* arrow_;
  bool open_;
};

// One option type of a combo item as a collapsible panel of pill chips. Named
// "comboOptionType_<itemId>_<typeId>"; chips "comboOption_<itemId>_<optionId>".
class LinkedProductOptionTypeWidgetV2 : public QWidget {
  Q_OBJECT

 public:
  LinkedProductOptionTypeWidgetV2(std::shared_ptr<ProductDetailBloc> bloc, ProductOptionType type,
                                  QString groupId, QString linkedProductId,
                                  std::shared_ptr<PanelOpenStates> openStates,
                                  QWidget* parent = nullptr);

  OptionTypeHeaderWidget* header() const { return header_; }
  bool isOpen() const { return header_->isOpen(); }

 private:
  void toggle();
  void onChangedOption(const ProductOption& option, bool isSelected);

  std::shared_ptr<ProductDetailBloc> bloc_;
  QString groupId_;
  QString linkedProductId_;
  QString key_;
  std::shared_ptr<PanelOpenStates> openStates_;
  OptionTypeHeaderWidget* header_;
  QWidget* chips_;
};

// The panels of one combo item, one under another.
class LinkedProductOptionTypeListWidgetV2 : public QWidget {
  Q_OBJECT

 public:
  LinkedProductOptionTypeListWidgetV2(std::shared_ptr<ProductDetailBloc> bloc,
                                      const std::vector<ProductOptionType>& types,
                                      const QString& groupId, const QString& linkedProductId,
                                      std::shared_ptr<PanelOpenStates> openStates,
                                      QWidget* parent = nullptr);
};

}  // namespace zelmora
