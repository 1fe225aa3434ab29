#pragma once

// A searchable pick list in a bottom sheet. The search waits 300 ms after the last change
// and matches labels without regard to case or diacritics ("ca phe" finds "Cà Phê", "đ"
// matches "d").
//
//   auto unit = co_await GeoBottomSheet::show<QString>(this, items, title);

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/bloc/timer_scheduler.h"
#include "app/presentation/kit/list_rows.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/screen_base.h"

class QLineEdit;
class QListView;

namespace zelmora {

template <typename T>
struct GeoBottomItem {
  QString label;
  std::optional<T> value;  // none is drawn bold and answers none
};

struct GeoSearch {
  static constexpr std::chrono::milliseconds kDebounce{300};
  // The comparison form: diacritics removed, lower case.
  static QString key(const QString& text);
  // Indexes of the labels that contain the query, in the given order; all for an empty query.
  static std::vector<int> filter(const QStringList& labels, const QString& query);
  // 80 per row for at least three rows plus the header, at most half the screen.
  static int sheetHeight(int itemCount, int screenHeight);
};

struct GeoRow {
  int index;
  QString label;
  bool isNull;
  bool operator==(const GeoRow&) const = default;
};

// The sheet's content; a tap closes its route with the row's index (an int).
class GeoBottomSheetBody : public ScreenBase {
  Q_OBJECT

 public:
  GeoBottomSheetBody(QStringList labels, std::vector<bool> isNull, QString title,
                     QWidget* parent = nullptr);
  ~GeoBottomSheetBody() override;

  // Tests hand in a virtual clock for the debounce; none returns to Qt timers.
  static void setScheduler(std::shared_ptr<TimerScheduler> timers);

  QLineEdit* search() const { return search_; }
  QListView* list() const { return list_; }
  // Indexes shown now.
  std::vector<int> shown() const;

 private:
  void applyFilter(const QString& query);

  QStringList labels_;
  std::vector<bool> isNull_;
  QLineEdit* search_;
  QListView* list_;
  RecordListModel<GeoRow>* model_;
  TimerHandle pending_;
};

class GeoBottomSheet {
 public:
  template <typename T>
  static QCoro::Task<std::optional<T>> show(QWidget* context, std::vector<GeoBottomItem<T>> items,
                                            QString title) {
    QStringList labels;
    std::vector<bool> isNull;
    for (const auto& item : items) {
      labels << item.label;
      isNull.push_back(!item.value.has_value());
    }
    auto index = co_await BaseBottomSheet::show<int>(
        context, new GeoBottomSheetBody(labels, isNull, std::move(title)),
        options(static_cast<int>(items.size())));
    if (!index || *index < 0 || *index >= static_cast<int>(items.size())) co_return std::nullopt;
    co_return items[static_cast<std::size_t>(*index)].value;
  }
  static SheetOptions options(int itemCount);
};

}  // namespace zelmora
