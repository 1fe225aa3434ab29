#pragma once

// The phone gift-card list's search header: the trimmed text goes to `GiftCardBloc` as
// `SetGiftCardFilterEvent` 300 ms after the last key, under the debouncer key
// "gift-cards-filter"; the debouncer belongs to the screen.

#include <QtWidgets/QWidget>

#include <chrono>
#include <memory>

class QLineEdit;

namespace zelmora {

class CustomTextFormField;
class GiftCardBloc;
class KeyedDebouncer;

class GiftCardSearchHeader : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kDelay{300};

  GiftCardSearchHeader(std::shared_ptr<GiftCardBloc> giftCards,
                       std::shared_ptr<KeyedDebouncer> debouncer, QWidget* parent = nullptr);
  CustomTextFormField* field() const { return field_; }
  QLineEdit* input() const;

 private:
  std::shared_ptr<GiftCardBloc> giftCards_;
  std::shared_ptr<KeyedDebouncer> debouncer_;
  CustomTextFormField* field_;
};

}  // namespace zelmora
