#pragma once

// The shift screen's history sheet: the signed-in employee's shifts of one day. The day box
// opens the date picker (today the last day offered); five placeholders while a day loads, the
// empty picture without shifts, else one painted row per shift ("No. n", check-in, check-out or
// "Still in shift", and its print), and "Confirm" closing the sheet. The sheet's holder is its
// own and closes with it.

#include <QCoro/QCoroTask>
#include <QtCore/QDate>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "app/presentation/kit/list_rows.h"

class QListView;
class QStackedWidget;

namespace zelmora {

class ButtonContainer;
class InkwellWidget;
class ShiftHistoryBloc;
class ThemedLabel;

// One shift as its row shows it.
struct ShiftHistoryRow {
  QString key;  // the shift's id, else its position
  std::optional<QString> shiftId;
  int number = 0;  // from 1, in the server's order
  QString checkIn;
  std::optional<QString> checkOut;  // none: still in shift

  bool operator==(const ShiftHistoryRow&) const = default;
  QStringList lines() const;  // "No. n", "Check-in: ...", "Check-out: ..." or "Still in shift"
};

// Paints a row 60 high (64 on a phone): the grey box with the number (90 wide, 56 on a phone),
// the two times, the print icon at the right.
class ShiftHistoryRowDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Title: "No. n"; subtitle: the check-in; trailing: the check-out or "Still in shift", grey
  // while StillRole says so.
  static constexpr int StillRole = Qt::UserRole + 41;
  // The print icon's place within a row's rectangle.
  static QRect printRect(const QRect& row);
  // In pixels, in the layout in use.
  static int rowHeight();
  static int numberBoxWidth();
  // A loading row's placeholder: 120 high, 128 on a phone.
  static int placeholderHeight();
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

using ShiftHistoryRowModel = RecordListModel<ShiftHistoryRow>;

struct ShiftHistorySheetDeps {
  std::shared_ptr<ShiftHistoryBloc> holder;  // the sheet's; closed with it
  // The date picker: (context, initial day, last day); none: the kit's.
  std::function<QCoro::Task<std::optional<QDate>>(QWidget*, QDate, QDate)> pickDay;
  // A row's print; none: the shift print dialog.
  std::function<QCoro::Task<>(QWidget*, std::optional<QString>)> printDialog;
};

class ShiftHistorySheetContent : public QWidget {
  Q_OBJECT

 public:
  explicit ShiftHistorySheetContent(ShiftHistorySheetDeps deps, QWidget* parent = nullptr);
  ~ShiftHistorySheetContent() override;

  InkwellWidget* dateBox() const { return dateBox_; }
  QString dateText() const;
  // "placeholders", "empty" or "rows".
  QString shown() const;
  QListView* view() const { return view_; }
  ShiftHistoryRowModel* model() const { return model_; }
  ButtonContainer* confirmButton() const { return confirm_; }
  // The picker over the day shown, or today.
  void pickDay();
  // The print dialog of a row's shift; nothing without one.
  void printRow(int row);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void render();

  ShiftHistorySheetDeps deps_;
  InkwellWidget* dateBox_;
  ThemedLabel* date_;
  QStackedWidget* stack_;
  QListView* view_;
  ShiftHistoryRowModel* model_;
  ButtonContainer* confirm_;
  bool picking_ = false;
};

}  // namespace zelmora
