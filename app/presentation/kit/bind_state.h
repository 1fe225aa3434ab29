#pragma once

// How a state holder meets a widget. bindState renders the holder's current state at once and
// then every published state; bindSlice renders only when the selected part changes (compared
// with ==, which for shared lists is the pointer). Either lasts while the widget lives; the
// returned Binding drops it earlier (a widget switching holders). The handle does not end the
// binding when it goes out of scope.
//
//   bindState(list, *holder, [list](const CatalogueState& s) { list->setRows(s.rows); });
//   bindSlice(label, *holder, [](const CatalogueState& s) { return s.title; },
//             [label](const QString& title) { label->setText(title); });

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "app/common/bloc/cubit.h"

namespace zelmora {

class Binding {
 public:
  Binding() = default;
  explicit Binding(std::shared_ptr<Subscription> subscription)
      : subscription_(std::move(subscription)) {}

  void drop() {
    if (auto s = subscription_.lock()) s->cancel();
  }

 private:
  std::weak_ptr<Subscription> subscription_;
};

namespace detail {

// The subscription lives in the widget's destroyed-connection; dropping cancels it early.
inline Binding keepWhile(QObject* widget, Subscription subscription) {
  auto shared = std::make_shared<Subscription>(std::move(subscription));
  QObject::connect(widget, &QObject::destroyed, widget, [shared] { shared->cancel(); });
  return Binding(shared);
}

}  // namespace detail

template <typename S, typename Render>
Binding bindState(QObject* widget, Cubit<S>& holder, Render render) {
  QPointer<QObject> alive(widget);
  render(holder.state());
  auto subscription = holder.listen([alive, render](const S& state) {
    if (alive) render(state);
  });
  return detail::keepWhile(widget, std::move(subscription));
}

template <typename S, typename Select, typename Render>
Binding bindSlice(QObject* widget, Cubit<S>& holder, Select select, Render render) {
  using Slice = std::decay_t<std::invoke_result_t<Select, const S&>>;
  QPointer<QObject> alive(widget);
  auto last = std::make_shared<Slice>(select(holder.state()));
  render(*last);
  auto subscription = holder.listen([alive, select, render, last](const S& state) {
    if (!alive) return;
    Slice next = select(state);
    if (next == *last) return;
    *last = std::move(next);
    render(*last);
  });
  return detail::keepWhile(widget, std::move(subscription));
}

}  // namespace zelmora
