#pragma once

// The guest-count editor: the count in a text field, quick counts, a keypad and Confirm. A valid
// count (a whole number from 1 to 2^31 - 1) goes to the confirm callback, or without one to the
// cart as EditNumOfPeopleEvent, and the sheet closes with false (true on the compact layout,
// where the table-order flow then opens the product picker). Anything else shows "Numbers of
// guests invalid!" and keeps the sheet open.

#include <QtCore/QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "app/presentation/kit/screen_base.h"

namespace zelmora {

class ButtonContainer;
class CartBloc;
class CustomTextField;
class TextController;

inline constexpr std::array<int, 5> MEMBER_SUGGEST = {1, 2, 4, 5, 10};

class EditOrderMemberWidget : public ScreenBase {
  Q_OBJECT

 public:
  EditOrderMemberWidget(std::int64_t count, std::function<void(std::int64_t)> onConfirm,
                        std::shared_ptr<CartBloc> cart, QWidget* parent = nullptr);

  // The guest count a text stands for; none when it is not a whole number from 1 to 2^31 - 1.
  static std::optional<std::int64_t> parseCount(const QString& text);

  TextController& count() const { return *count_; }
  CustomTextField* field() const { return field_; }
  ButtonContainer* confirmButton() const { return confirm_; }

 private:
  void onEditNumberOfPeople();

  std::function<void(std::int64_t)> onConfirm_;
  std::shared_ptr<CartBloc> cart_;
  TextController* count_;
  CustomTextField* field_;
  ButtonContainer* confirm_;
};

}  // namespace zelmora
