#pragma once

// The order actions panel at the foot of the order detail: the buttons of the order held by the
// order-detail holder, redrawn on every state it publishes (and when the user or the shop's
// settings change), empty and taking no space while no order is held. The buttons only start
// the operations of the PosOrderActions they are given.

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <memory>
#include <optional>

#include "app/presentation/features/pos_order/widgets/pos_order_action_set.h"

class QVBoxLayout;

namespace zelmora {

class ButtonContainer;
class PosOrderActions;
class PosOrderDetailBloc;
class ThemedLabel;

class PosOrderActionWidget : public QWidget {
  Q_OBJECT

 public:
  // `actions` runs what the buttons start (its host screen raises the overlays and toasts);
  // the user and the shop's settings are read from its deps.
  PosOrderActionWidget(std::shared_ptr<PosOrderDetailBloc> bloc, PosOrderActions* actions,
                       QWidget* parent = nullptr);

  // What the panel shows now.
  const PosOrderActionSet& shown() const { return set_; }
  // The button of `action` on the panel now, if any.
  ButtonContainer* button(PosOrderAction action) const;
  // The cancel-reason box's text, if shown.
  ThemedLabel* cancelReason() const { return reason_; }

  // The object name of the button of `action`.
  static QString buttonName(PosOrderAction action);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  // Recomputes the panel; rebuilds its buttons only when something shown changed, so the
  // keyboard focus stays where it is across the holder's busy states.
  void render(bool force = false);
  void rebuild(const std::optional<PosOrder>& order);
  ButtonContainer* makeButton(const PosOrderActionButton& spec, const PosOrder& order,
                              bool printIcon);
  void trigger(PosOrderAction action);

  std::shared_ptr<PosOrderDetailBloc> bloc_;
  QPointer<PosOrderActions> actions_;
  QVBoxLayout* column_;
  QWidget* content_ = nullptr;
  ThemedLabel* reason_ = nullptr;
  PosOrderActionSet set_;
  std::int64_t printed_ = -1;
  bool canRefundPartial_ = true;
};

}  // namespace zelmora
