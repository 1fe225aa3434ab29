#pragma once

// A list view under a header of fixed height, inside a PullToRefresh. The header either stays
// pinned above the list, or scrolls away with the rows: scrolling down first moves the header
// out with the rows, scrolling up (or a wheel or drag down at the list's top) brings it back
// before the rows move, so rows and header always move together.

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

class QAbstractScrollArea;

namespace zelmora {

class PullToRefresh;
class TimerScheduler;

class PinnedHeaderList : public QWidget {
  Q_OBJECT

 public:
  enum class Form { pinned, scrollsAway };

  // Takes `view` and `header` as its children. `onRefresh` as PullToRefresh's.
  PinnedHeaderList(QAbstractScrollArea* view, QWidget* header, int headerHeight, Form form,
                   std::function<void()> onRefresh, std::shared_ptr<TimerScheduler> timers = {},
                   QWidget* parent = nullptr);

  PullToRefresh* refresher() const { return refresher_; }
  QAbstractScrollArea* view() const { return view_; }
  QWidget* header() const { return header_; }
  Form form() const { return form_; }
  int headerHeight() const { return headerHeight_; }
  // How far the header has moved out (0: all shown; headerHeight: gone).
  int headerOffset() const { return offset_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void scrolled(int value);
  // Moves the header by `dy` (positive: out); answers how far it moved.
  int moveHeader(int dy);
  void place();

  QAbstractScrollArea* view_;
  QWidget* header_;
  int headerHeight_;
  Form form_;
  PullToRefresh* refresher_;
  int offset_ = 0;
  int lastValue_ = 0;
  bool adjusting_ = false;
};

}  // namespace zelmora
