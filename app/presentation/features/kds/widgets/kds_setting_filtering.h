#pragma once

// The filtering page of the kitchen settings: "Show all", the category and product lists with a
// switch per row, and "Save change" for a savable filter that differs from the saved one. The
// lists are the catalogue's, rebuilt only when its list is replaced; the chosen ids live in the
// page until saved.

#include <QCoro/QCoroTask>
#include <QtCore/QAbstractListModel>
#include <QtWidgets/QListView>
#include <QtWidgets/QStyledItemDelegate>

#include <functional>
#include <memory>
#include <vector>

#include "app/data/models/kds_setting.h"
#include "app/presentation/features/kds/bloc/kds_setting_rules.h"
#include "app/presentation/kit/screen_base.h"
#include "app/presentation/theme/theme.h"

namespace zelmora {

template <typename S>
class Cubit;
struct ProductState;
class ButtonContainer;
class KdsConfigCubit;
class SwitchWidget;
class ThemedLabel;

// The rows of one list and which of them are chosen.
class KdsFilterListModel final : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role { ChosenRole = Qt::UserRole + 1, IdRole };

  explicit KdsFilterListModel(QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  void setEntries(std::vector<KdsFilterEntry> entries);
  void setChosen(std::vector<QString> ids);
  const std::vector<KdsFilterEntry>& entries() const { return entries_; }
  bool isChosen(int row) const;

 private:
  std::vector<KdsFilterEntry> entries_;
  std::vector<QString> chosen_;
};

// A white strip (16 at the sides, 10 above and below): the name in two lines at most, 12, the
// switch; rows 1 apart on the list's grey.
class KdsFilterRowDelegate final : public QStyledItemDelegate {
  Q_OBJECT

 public:
  static constexpr QRgb kGround = 0xFFF4F5F5;
  static constexpr QRgb kNameText = 0xFF22313F;

  struct Layout {
    QRectF strip, name, toggle;
    QString shownName;  // elided to two lines, lines joined by "\n"
  };
  static Layout layoutOf(const QRect& row, const QString& name);
  static QFont nameFont();

  explicit KdsFilterRowDelegate(QObject* parent = nullptr);
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// One filter list: a click on a row's switch, or Space on the current row, reports the new id
// list (the chosen ids with that id added or its first occurrence removed).
class KdsFilterListView final : public QListView {
  Q_OBJECT

 public:
  KdsFilterListView(std::function<void(std::vector<QString>)> onChanged, QWidget* parent = nullptr);
  KdsFilterListModel* filterModel() const { return model_; }
  void setChosen(std::vector<QString> ids);
  // Flips the switch of `row` as a tap would.
  void flip(int row);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  KdsFilterListModel* model_;
  std::vector<QString> chosen_;
  std::function<void(std::vector<QString>)> onChanged_;
};

// A list tab: rounded top corners; chosen, grey with a bold orange title, else white with a
// grey border and a slate title.
class KdsFilterButtonWidget final : public QWidget {
  Q_OBJECT

 public:
  static constexpr QRgb kSelectedFace = 0xFFF4F5F5;
  static constexpr QRgb kSelectedText = AppColors::primary;  // the design's 0xFFFB7331, deepened
  static constexpr QRgb kText = 0xFF4E5A65;

  KdsFilterButtonWidget(QString title, std::function<void()> onTap, QWidget* parent = nullptr);
  void setSelected(bool selected);
  bool isSelected() const { return selected_; }
  QString title() const { return title_; }
  QColor faceColor() const;
  QColor textColor() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString title_;
  bool selected_ = false;
  std::function<void()> onTap_;
};

class KdsSettingFilteringWidget final : public ScreenBase {
  Q_OBJECT

 public:
  KdsSettingFilteringWidget(std::shared_ptr<KdsConfigCubit> config,
                            std::shared_ptr<Cubit<ProductState>> catalogue,
                            QWidget* parent = nullptr);

  const KdsFilteringSetting& pending() const { return pending_; }
  int shownList() const { return shownList_; }
  SwitchWidget* showAllSwitch() const { return showAll_; }
  KdsFilterButtonWidget* categoriesButton() const { return tabs_[0]; }
  KdsFilterButtonWidget* productsButton() const { return tabs_[1]; }
  KdsFilterListView* categoryList() const { return lists_[0]; }
  KdsFilterListView* productList() const { return lists_[1]; }
  ButtonContainer* saveButton() const { return save_; }
  bool canSave() const;

  void showList(int index);
  void setShowAll(bool on);
  void onCategoriesChanged(std::vector<QString> ids);
  void onProductsChanged(std::vector<QString> ids);
  QCoro::Task<> save();

 private:
  void render();

  std::shared_ptr<KdsConfigCubit> config_;
  std::shared_ptr<Cubit<ProductState>> catalogue_;
  KdsFilteringSetting pending_;
  int shownList_ = 0;
  bool saving_ = false;
  SwitchWidget* showAll_;
  KdsFilterButtonWidget* tabs_[2];
  KdsFilterListView* lists_[2];
  ButtonContainer* save_;
};

}  // namespace zelmora
