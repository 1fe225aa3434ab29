#pragma once

// The wide customer picker: the route's customer list grouped under initials, two cards a row,
// with the search, "Create", pull-down refresh and paging at the end. A tap on a card closes
// the sheet with that customer; the opener attaches it. The customer the opener holds is
// marked. The whole list is one model of section headers and card rows, painted.
//
// By keyboard: Tab goes from the search to "Create" and into the list; the arrows move between
// the cards (across sections), Return picks the focused card, F2 opens its detail.
//
// `CustomerMobileBottomSheet` is the phone form of the same sheet: the shop's totals strip above
// the search, one row a customer, and "Create" only with the "crm" switch on.

#include <QCoro/QCoroTask>
#include <QtCore/QRectF>
#include <QtWidgets/QListView>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/bloc/timer_scheduler.h"
#include "app/data/models/crm_records.h"
#include "app/data/models/customer.h"
#include "app/presentation/features/catalogue/customer/bloc/customer_state.h"
#include "app/presentation/kit/list_rows.h"
#include "app/presentation/kit/pull_to_refresh.h"

class QStackedWidget;

namespace zelmora {

class ButtonContainer;
class CustomTextFormField;
class CustomerBloc;
class CustomerMetricsCubit;
class CrmInteractor;
class CrmKpiStrip;
class LoadMoreFooter;
class UserCubit;

// What the picker's route completes with.
struct CustomerPickResult {
  Customer customer;
};

struct CustomerPickerDeps {
  std::shared_ptr<CustomerBloc> customers;
  std::shared_ptr<UserCubit> user;
  std::function<bool()> crmSwitch;  // none: the stored feature switch
  // The sheet's own figures holder, made on first use; none: the registered client's, if any.
  std::function<std::shared_ptr<CustomerMetricsCubit>()> newMetrics;
  // Opens the create sheet; none: nothing offers creating.
  std::function<QCoro::Task<std::optional<Customer>>(QWidget* context)> createCustomer;
  // Opens the customer's detail; none: the cards have no edit button.
  std::function<QCoro::Task<std::optional<Customer>>(QWidget* context, Customer customer)>
      showDetail;
  std::shared_ptr<TimerScheduler> timers;  // none: Qt timers (the refresher's)
  // The phone sheet's totals; none: the registered interactor, if any.
  std::shared_ptr<CrmInteractor> interactor;
};

// A section's header, or one row of up to two cards of a section. The cards point into the
// groups the rows were made from, which the rows keep alive.
struct CustomerPickerRow {
  bool isHeader = false;
  QString group;
  std::vector<const Customer*> cards;
  bool operator==(const CustomerPickerRow&) const = default;
};
using CustomerPickerModel = RecordListModel<CustomerPickerRow>;

// The groups as rows: per non-empty group its header, then its customers `perRow` at a time.
std::shared_ptr<const std::vector<CustomerPickerRow>> customerPickerRows(CustomerGroups groups,
                                                                         int perRow = 2);

// No key (or an empty one) marks nobody; else the id, else the phone, else the code equals it.
bool isCustomerSelected(const Customer& customer, const std::optional<QString>& key);

// The formatted phone and the e-mail, the non-empty ones joined by " · ".
QString customerContactLine(const Customer& customer);

class CustomerCardDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  static constexpr double kCardHeight = 96;       // .w
  static constexpr double kGap = 8;               // .w, between cards both ways
  static constexpr double kSectionGap = 14;       // .w, above every section but the first
  static constexpr double kPhoneSectionGap = 16;  // .w
  static constexpr double kPhoneEditSide = 40;    // .w, the phone row's corner button

  explicit CustomerCardDelegate(const CustomerPickerModel* model, QObject* parent = nullptr);
  ~CustomerCardDelegate() override;

  void setSelectedKey(std::optional<QString> key) { key_ = std::move(key); }
  void setCrmExtras(bool on) { crm_ = on; }
  void setMetrics(std::shared_ptr<CustomerMetricsCubit> metrics) { metrics_ = std::move(metrics); }
  void setEditable(bool on) { editable_ = on; }
  // Phones: one customer a row, the group key as a grey heading.
  void setPhoneRows(bool on) { phone_ = on; }
  bool phoneRows() const { return phone_; }
  bool crmExtras() const { return crm_; }
  // The keyboard's card, drawn with the focus frame while the list has the focus.
  void setCursor(int row, int slot) {
    cursorRow_ = row;
    cursorSlot_ = slot;
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // A card row's card `slot` (0 left, 1 right) in `cell`, and its controls by name: "card" is
  // the whole card, "edit" the button at its right edge (none when not editable).
  QRectF controlRect(const QRectF& cell, int row, int slot, const QString& name) const;
  // The slot and control under `at`; none outside every card.
  std::optional<std::pair<int, QString>> hitTest(const QRectF& cell, int row, QPointF at) const;

 private:
  void paintCard(QPainter& p, const QRectF& box, const Customer& c, bool focused) const;
  void paintPhoneRow(QPainter& p, const QRectF& box, const Customer& c, bool focused) const;
  double phoneRowHeight(const Customer& c) const;
  QRectF cardBox(const QRectF& cell, int row, int slot) const;
  struct PaintedKey;
  struct PaintedImages;
  // What `draw` paints in `box`, painted once into an image kept under `key`, the box's size
  // and its pixel phase, then drawn from there: the faces, initials tiles and badges repeat
  // from card to card.
  void drawCached(QPainter& p, const QRectF& box, PaintedKey key,
                  const std::function<void(QPainter&, const QRectF&)>& draw) const;

  const CustomerPickerModel* model_;
  std::optional<QString> key_;
  std::shared_ptr<CustomerMetricsCubit> metrics_;
  bool crm_ = false;
  bool editable_ = false;
  bool phone_ = false;
  int cursorRow_ = -1;
  int cursorSlot_ = 0;
  std::unique_ptr<PaintedImages> painted_;
};

class CustomerPickerListView : public QListView {
  Q_OBJECT

 public:
  using QListView::QListView;
  std::function<bool(QKeyEvent*)> onKey;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

class CustomerBottomSheet : public QWidget {
  Q_OBJECT

 public:
  CustomerBottomSheet(CustomerPickerDeps deps, std::optional<QString> selectedKey,
                      QWidget* parent = nullptr);
  ~CustomerBottomSheet() override;

  bool isPhoneForm() const { return phone_; }
  CrmKpiStrip* kpiStrip() const { return kpi_; }  // phones, while the view may be entered
  const std::optional<CrmKpi>& summary() const { return summary_; }

  CustomTextFormField* search() const { return search_; }
  ButtonContainer* createButton() const { return create_; }  // none with the switch off
  ButtonContainer* addButton() const { return add_; }        // the empty view's; none likewise
  QWidget* emptyView() const { return empty_; }
  QWidget* currentPage() const;
  CustomerPickerListView* list() const { return list_; }
  CustomerPickerModel* model() const { return model_; }
  CustomerCardDelegate* delegate() const { return delegate_; }
  PullToRefresh* refresher() const { return refresher_; }
  LoadMoreFooter* footer() const { return footer_; }
  const std::shared_ptr<CustomerMetricsCubit>& metrics() const { return metrics_; }
  bool noMoreData() const;

  // Where a customer's card is: the model row and slot; none when not listed. `match` compares
  // like the selection test (id, else phone, else code).
  std::optional<std::pair<int, int>> positionOf(const QString& key) const;
  // A painted control's rectangle in the list's viewport ("card", "edit"); empty when absent.
  QRect controlRect(int row, int slot, const QString& name) const;
  std::pair<int, int> cursor() const { return {cursorRow_, cursorSlot_}; }
  const Customer* customerAt(int row, int slot) const;

  // What the pointer and keys do.
  void pick(int row, int slot);
  void openDetail(int row, int slot);
  void loadMore();
  void refresh();
  void startCreate();

 protected:
  enum class Form { regular, phone };
  CustomerBottomSheet(CustomerPickerDeps deps, std::optional<QString> selectedKey, Form form,
                      QWidget* parent);

  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void loadSummary();
  void redrawKpi();
  void render(const CustomerState& state);
  void ensureMetrics();
  void askMetrics();
  bool crmOn() const;
  bool crmExtras() const;
  void loadNextPage();
  bool moveCursor(int key);
  void setCursor(int row, int slot);
  void close(const Customer& customer);
  QCoro::Task<> runCreate();
  QCoro::Task<> runDetail(Customer customer);

  CustomerPickerDeps deps_;
  std::optional<QString> key_;
  bool phone_ = false;
  CrmKpiStrip* kpi_ = nullptr;
  std::optional<CrmKpi> summary_;
  CustomTextFormField* search_;
  ButtonContainer* create_ = nullptr;
  ButtonContainer* add_ = nullptr;
  QStackedWidget* stack_;
  QWidget* page_;
  QWidget* empty_;
  CustomerPickerListView* list_;
  CustomerPickerModel* model_;
  CustomerCardDelegate* delegate_;
  PullToRefresh* refresher_;
  LoadMoreFooter* footer_;
  std::shared_ptr<CustomerMetricsCubit> metrics_;
  bool metricsMade_ = false;
  bool firstShown_ = false;
  bool closing_ = false;
  std::optional<int> lastPage_;
  const void* lastGroups_ = nullptr;
  int cursorRow_ = -1;
  int cursorSlot_ = 0;
  ViewportTap tap_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class CustomerMobileBottomSheet : public CustomerBottomSheet {
  Q_OBJECT

 public:
  CustomerMobileBottomSheet(CustomerPickerDeps deps, std::optional<QString> selectedKey,
                            QWidget* parent = nullptr);
};

}  // namespace zelmora
