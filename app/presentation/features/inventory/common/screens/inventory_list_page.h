#pragma once

// The frame the inventory's master-data pages share: the page bar, the tool bar with the search
// field and the add button (a page may put its own buttons before it), the centred empty state,
// the search that settles 300 ms after the field's last change, the first load after the first
// layout, and the runs of a form sheet and of a delete that read the list again.

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <functional>
#include <memory>

#include "app/basekit/text_controller.h"
#include "app/common/utils/keyed_timers.h"
#include "app/presentation/kit/screen_base.h"

class QAbstractScrollArea;
class QHBoxLayout;
class QVBoxLayout;

namespace zelmora {

class ButtonContainer;
class FloatingAddButton;
class PullToRefresh;
class SearchInputWidget;
class ThemedLabel;
class TimerScheduler;

class InventoryListPage : public ScreenBase {
  Q_OBJECT

 public:
  static constexpr int kSearchWaitMs = 300;

  ~InventoryListPage() override;

  // Reads the page's list; the first time after the first layout.
  virtual void loadData() = 0;

  SearchInputWidget* search() const { return search_widget_; }
  ButtonContainer* addButton() const { return add_; }  // hidden on the phone
  FloatingAddButton* phoneAddButton() const { return phoneAdd_; }
  PullToRefresh* refresher() const { return refresher_; }  // the phone's
  QWidget* emptyState() const { return empty_; }
  ThemedLabel* emptyText() const { return emptyText_; }
  // The grey line under the empty state's title; hidden when empty.
  ThemedLabel* emptyHint() const { return emptyHint_; }
  // Shown instead of the empty state when the list could not be read ("<key>LoadError"), with
  // its retry ("<key>Retry", which loads again).
  QWidget* loadErrorView() const { return loadError_; }
  ButtonContainer* retryButton() const { return retry_; }

 protected:
  struct Frame {
    // Object names: "<key>Search", "add<Key>", "add<Key>Text", "<key>Empty", "<key>EmptyText",
    // "<key>EmptyHint".
    QString key;
    QString title;
    QString searchHint;
    std::function<QString()> addText;
    QString searchTag;
    // None: the empty state is its title alone.
    QString emptyIcon;
    // A light grey page under a white tool bar; else all white.
    bool greyPage = false;
    std::shared_ptr<TimerScheduler> timers;  // none: Qt timers
  };

  explicit InventoryListPage(Frame frame, QWidget* parent = nullptr);

  // Below the tool bar: the page adds its content, then `emptyState()`.
  QVBoxLayout* body() const { return body_; }
  // The tool bar's row; a page's own buttons go before the add button.
  QHBoxLayout* toolbar() const { return toolbar_; }
  void addToolbarButton(QWidget* button);
  const TextController& query() const { return query_; }
  const std::shared_ptr<TimerScheduler>& timers() const { return frame_.timers; }

  // The phone layout (the compact flag when the page was made): no add button in the tool bar,
  // the round one over the list instead, and the list in a pull-to-refresh area.
  bool phoneLayout() const { return phone_; }
  // Where the page's list goes. On the phone, a pull-to-refresh area around `list` whose pull
  // runs `refresh` and ends when it does, under the round add button; on the desktop the list.
  QWidget* listArea(QAbstractScrollArea* list, std::function<QCoro::Task<>()> refresh);
  // Shows or hides the page's list (on the phone, its whole pull area).
  void showList(bool shown);

  // The search settled: the field's text as typed.
  virtual void searchSettled(const QString& typed) = 0;
  // Opens the add form.
  virtual void addPressed() = 0;

  void setEmptyTexts(const QString& title, const QString& hint = {});
  // A failed read shows the error view and hides the empty state: an empty shop and a list that
  // could not be read must not look the same.
  void showLoadFailure(bool failed);

  // Asks with the delete dialog (the red "Delete", "Cancel", an outside tap cancels); "Delete"
  // runs `confirmed`.
  void confirmDelete(const QString& title, const QString& question,
                     std::function<void()> confirmed);
  // When `deleting` answers true the list is read again; false shows `failed` in a snack bar.
  QCoro::Task<> reloadAfterDelete(QCoro::Task<bool> deleting, std::function<QString()> failed);
  // When the sheet closes, saved or dismissed, the list is read again.
  QCoro::Task<> reloadAfterSheet(QCoro::Task<> sheet);

  void retranslate() override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  QWidget* firstFocus() override;

 private:
  Frame frame_;
  KeyedDebouncer debouncer_;
  TextController query_;
  QString lastQuery_;
  int lastCursor_ = -1;
  bool started_ = false;
  bool phone_ = false;

  QVBoxLayout* body_ = nullptr;
  QHBoxLayout* toolbar_ = nullptr;
  SearchInputWidget* search_widget_ = nullptr;
  ThemedLabel* addText_ = nullptr;
  ButtonContainer* add_ = nullptr;
  QWidget* empty_ = nullptr;
  ThemedLabel* emptyText_ = nullptr;
  ThemedLabel* emptyHint_ = nullptr;
  QWidget* loadError_ = nullptr;
  ThemedLabel* loadErrorTitle_ = nullptr;
  ThemedLabel* loadErrorText_ = nullptr;
  ButtonContainer* retry_ = nullptr;
  QWidget* listArea_ = nullptr;
  QAbstractScrollArea* list_ = nullptr;
  PullToRefresh* refresher_ = nullptr;
  FloatingAddButton* phoneAdd_ = nullptr;
};

}  // namespace zelmora
