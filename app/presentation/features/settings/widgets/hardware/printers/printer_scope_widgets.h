#pragma once

// The category and product scope of a station's options: the two selectors, their chip boxes
// and the search popups in which the choice is made. The selectors and boxes keep no state:
// they show the values they are given (set again by their list) and report each change. A
// popup works on its own copy of the ids and hands it back only on "Confirm".

#include <QCoro/QCoroTask>
#include <QtCore/QAbstractListModel>
#include <QtCore/QSet>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/presentation/features/settings/bloc/printer_scope.h"
#include "app/presentation/theme/theme.h"

class QLabel;
class QListView;

namespace zelmora {

class ButtonContainer;
class CheckBoxWidget;
class CustomTextFormField;
class FlowLayout;
class InkwellWidget;
class ThemedLabel;

using ScopeIdsChanged = std::function<void(std::vector<QString>)>;

enum class ScopeKind { categories, products };

// The rows a popup lists: the offered entries through the current filter, each marked chosen
// when its id is among the working ids.
class ScopeListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  static constexpr int ChosenRole = Qt::UserRole + 40;
  static constexpr int EntryIdRole = Qt::UserRole + 41;

  explicit ScopeListModel(std::shared_ptr<const std::vector<ScopeEntry>> offered,
                          QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  // The offered entries at these indexes, in this order.
  void setShown(std::vector<int> shown);
  void setChosen(const std::vector<QString>& ids);
  const ScopeEntry& entryAt(int row) const;

 private:
  std::shared_ptr<const std::vector<ScopeEntry>> offered_;
  std::vector<int> shown_;
  QSet<QString> chosen_;
};

// A row: the name on one line with an ellipsis, light orange with a check mark when chosen,
// light grey otherwise.
class ScopeRowDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  static constexpr QRgb kChosenFace = 0xFFFEE3D6;
  static constexpr QRgb kFace = 0xFFF4F5F5;
  static constexpr double kRowHeight = 52;        // .w, a 4.w gap under each row included
  static constexpr double kMobileRowHeight = 48;  // the phone's rows, the gap included
  // The fixed height of a row in this layout, .w.
  static double rowHeight();

  explicit ScopeRowDelegate(QObject* parent = nullptr);
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The search popup over the offered entries; a modal popup with no close icon that a tap
// outside leaves open. "Confirm" closes it with the working ids, Escape without a result.
class SelectScopePopup : public QWidget {
  Q_OBJECT

 public:
  SelectScopePopup(ScopeKind kind, std::vector<ScopeEntry> offered, std::vector<QString> ids,
                   QWidget* parent = nullptr);
  ~SelectScopePopup() override;

  // Opens `popup` over the window of `context`: the new ids on "Confirm", none otherwise.
  static QCoro::Task<std::optional<std::vector<QString>>> show(QWidget* context,
                                                               SelectScopePopup* popup);

  ScopeKind kind() const { return kind_; }
  const std::vector<QString>& workingIds() const { return ids_; }
  CustomTextFormField* search() const { return search_; }
  QListView* list() const { return list_; }
  ScopeListModel* model() const { return model_; }
  QLabel* emptyPicture() const { return empty_; }
  ButtonContainer* confirmButton() const { return confirm_; }
  // The names listed now, in order.
  QStringList shownNames() const;

  // Lists the offered entries the query finds; the search field calls it on every change.
  void onFilter(const QString& query);
  // Toggles the id of the listed row.
  void onUpdate(int row);
  void onConfirm();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  ScopeKind kind_;
  std::shared_ptr<const std::vector<ScopeEntry>> offered_;
  std::vector<QString> ids_;
  CustomTextFormField* search_;
  QListView* list_;
  ScopeListModel* model_;
  QLabel* empty_;
  ButtonContainer* confirm_;
  bool closed_ = false;
};

// The categories offered in their given order.
class SelectCategoryPopup : public SelectScopePopup {
  Q_OBJECT

 public:
  SelectCategoryPopup(const std::vector<Category>& categories, std::vector<QString> ids,
                      QWidget* parent = nullptr);
};

// A sorted copy of the products; the catalogue's own list keeps its order.
class SelectProductPopup : public SelectScopePopup {
  Q_OBJECT

 public:
  SelectProductPopup(const std::vector<Product>& products, std::vector<QString> ids,
                     QWidget* parent = nullptr);
};

// One chosen entry: its name and a close icon that drops it.
class ScopeChip : public QWidget {
  Q_OBJECT

 public:
  ScopeChip(const QString& id, const QString& name, std::function<void()> onRemove,
            QWidget* parent = nullptr);
  QString id() const { return id_; }
  QString name() const;
  InkwellWidget* closeIcon() const { return close_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  // The body of a chip takes the tap and does nothing with it.
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString id_;
  ThemedLabel* name_;
  InkwellWidget* close_;
};

// The chosen entries as wrapping chips, or the grey placeholder; a tap in the box outside the
// chips opens the popup.
class ScopeChipBox : public QWidget {
  Q_OBJECT

 public:
  ScopeChipBox(ScopeKind kind, std::shared_ptr<PrinterScopeCatalogue> catalogue,
               std::vector<QString> ids, ScopeIdsChanged onChanged, QWidget* parent = nullptr);

  void setIds(std::vector<QString> ids);
  const std::vector<QString>& ids() const { return ids_; }
  std::vector<ScopeChip*> chips() const { return chips_; }
  ThemedLabel* placeholder() const { return placeholder_; }
  // The popup over the catalogue as it is now; the ids it confirms go to the callback.
  QCoro::Task<> openPopup();
  void retranslate();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void render();
  void startPopup();

  ScopeKind kind_;
  std::shared_ptr<PrinterScopeCatalogue> catalogue_;
  std::vector<QString> ids_;
  ScopeIdsChanged onChanged_;
  FlowLayout* flow_;
  ThemedLabel* placeholder_;
  std::vector<ScopeChip*> chips_;
  bool pressed_ = false;
};

// The categories' box: chips against every category, the popup over the non-group ones.
class CustomSelectWidget : public ScopeChipBox {
  Q_OBJECT

 public:
  CustomSelectWidget(std::shared_ptr<PrinterScopeCatalogue> catalogue, std::vector<QString> ids,
                     ScopeIdsChanged onChanged, QWidget* parent = nullptr);
};

class CustomSelectProductsWidget : public ScopeChipBox {
  Q_OBJECT

 public:
  CustomSelectProductsWidget(std::shared_ptr<PrinterScopeCatalogue> catalogue,
                             std::vector<QString> ids, ScopeIdsChanged onChanged,
                             QWidget* parent = nullptr);
};

// "Select categories *", the row "Apply for all categories" (the checkbox reports its new
// value, the rest of the row the negation) and, while the flag is off, the chip box.
class SelectCategoriesOption : public QWidget {
  Q_OBJECT

 public:
  SelectCategoriesOption(std::shared_ptr<PrinterScopeCatalogue> catalogue, bool applyAllCategories,
                         std::vector<QString> categoryIds, std::function<void(bool)> onApplyAll,
                         ScopeIdsChanged onCategories, QWidget* parent = nullptr);

  void setValue(bool applyAllCategories, std::vector<QString> categoryIds);
  CheckBoxWidget* allCategoriesCheck() const { return check_; }
  InkwellWidget* allCategoriesRow() const { return row_; }
  CustomSelectWidget* box() const { return box_; }
  void retranslate();

 protected:
  // `phone`: the phone's type and check box sizes.
  SelectCategoriesOption(std::shared_ptr<PrinterScopeCatalogue> catalogue, bool applyAllCategories,
                         std::vector<QString> categoryIds, std::function<void(bool)> onApplyAll,
                         ScopeIdsChanged onCategories, bool phone, QWidget* parent);

 private:
  bool applyAll_;
  std::function<void(bool)> onApplyAll_;
  ThemedLabel* title_;
  CheckBoxWidget* check_;
  ThemedLabel* allLabel_;
  InkwellWidget* row_;
  CustomSelectWidget* box_;
};

// "Select products *" and the product chip box.
class SelectProductsOption : public QWidget {
  Q_OBJECT

 public:
  SelectProductsOption(std::shared_ptr<PrinterScopeCatalogue> catalogue,
                       std::vector<QString> productIds, ScopeIdsChanged onProducts,
                       QWidget* parent = nullptr);

  void setValue(std::vector<QString> productIds);
  CustomSelectProductsWidget* box() const { return box_; }
  void retranslate();

 protected:
  SelectProductsOption(std::shared_ptr<PrinterScopeCatalogue> catalogue,
                       std::vector<QString> productIds, ScopeIdsChanged onProducts, bool phone,
                       QWidget* parent);

 private:
  ThemedLabel* title_;
  CustomSelectProductsWidget* box_;
};

// The phone's selectors: the same choice in the phone's type sizes; their popups take the
// phone's form (the window's width, at most 60 % of its height, fixed-height rows).
class SelectCategoryOptionsMobileWidget : public SelectCategoriesOption {
  Q_OBJECT

 public:
  SelectCategoryOptionsMobileWidget(std::shared_ptr<PrinterScopeCatalogue> catalogue,
                                    bool applyAllCategories, std::vector<QString> categoryIds,
                                    std::function<void(bool)> onApplyAll,
                                    ScopeIdsChanged onCategories, QWidget* parent = nullptr);
};

class SelectProductOptionsMobileWidget : public SelectProductsOption {
  Q_OBJECT

 public:
  SelectProductOptionsMobileWidget(std::shared_ptr<PrinterScopeCatalogue> catalogue,
                                   std::vector<QString> productIds, ScopeIdsChanged onProducts,
                                   QWidget* parent = nullptr);
};

// A selector's title followed by the red mark of a required choice, in the title's `role`.
QWidget* requiredTitle(ThemedLabel* title, QWidget* parent = nullptr,
                       TextRole role = TextRole::titleMedium);

}  // namespace zelmora
