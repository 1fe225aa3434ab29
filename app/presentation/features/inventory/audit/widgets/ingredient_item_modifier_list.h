#pragma once

// Many counted lines as one view: the lines are a model painted with the editor's look, and
// only the current line has a live IngredientItemModifierWidget. A click, Tab or typing opens
// it; Tab and Down in its quantity field move it to the next line's field. The Delete key on
// the list and the swipe pane remove a line through the parent. A line keeps its working copy
// while its key (ingredient id and position) stays.

#include <QtCore/QAbstractListModel>
#include <QtCore/QPersistentModelIndex>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QWidget>
#include <functional>
#include <memory>

#include "app/common/bloc/shared_list.h"
#include "app/data/models/inventory/audit_models.h"

class QListView;

namespace zelmora {

class IngredientItemModifierWidget;
class RowActionPane;
class TimerScheduler;

// The rows are the parent's lines themselves: the model holds the shared list and a row refers
// into it, so a new list with one line changed costs one comparison pass and one row's signal,
// not a copy of every line. A row's key is its ingredient id and position; the same keys give
// dataChanged for the rows that changed, other keys a reset.
class CountedLineModel : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  const SharedList<IngredientItemModifierDataProps>& lines() const { return lines_; }
  // The line of `row`, valid until the next list; null outside the rows.
  const IngredientItemModifierDataProps* lineAt(int row) const;
  QString keyAt(int row) const;
  void setLines(SharedList<IngredientItemModifierDataProps> next);

 private:
  SharedList<IngredientItemModifierDataProps> lines_;
};

struct IngredientItemModifierListOptions {
  std::function<void(int index, const IngredientItemModifierDataProps&)> onChanged;
  std::function<void(const QString& ingredientId)> onRemove;
  std::shared_ptr<TimerScheduler> timers;  // the editors' typing wait; none: Qt timers
};

class IngredientItemModifierList : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kRowHeight = 176;  // .w, the editor's height with its spacing
  explicit IngredientItemModifierList(IngredientItemModifierListOptions options,
                                      QWidget* parent = nullptr);
  ~IngredientItemModifierList() override;

  void setLines(SharedList<IngredientItemModifierDataProps> lines);
  // Opens the live editor on `row` and, with `focus`, gives its quantity field the focus.
  void editRow(int row, bool focus = true);
  // Applies a typed quantity the live editor still holds.
  void flush();
  QListView* view() const { return view_; }
  CountedLineModel* model() const { return model_; }
  RowActionPane* pane() const { return pane_; }
  IngredientItemModifierWidget* liveEditor() const;
  int liveRow() const { return live_.isValid() ? live_.row() : -1; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class CountedLineDelegate;
  void closeLive();

  IngredientItemModifierListOptions options_;
  QListView* view_;
  CountedLineModel* model_;
  RowActionPane* pane_;
  QPersistentModelIndex live_;
};

}  // namespace zelmora
