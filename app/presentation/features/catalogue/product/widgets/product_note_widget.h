#pragma once

// The note of the line on the phone detail screen: "Note" over a field of up to 100 characters
// that wraps to at most three lines. It starts from the holder's note (an edited line's note
// shows again) and then the typed text is the note: every change goes to the holder, and the
// holder never writes back into the field.

#include <QtWidgets/QWidget>

#include <memory>

namespace zelmora {

class CustomTextFormField;
class ProductDetailBloc;
class ThemedLabel;

class ProductNoteWidget : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMaxLength = 100;
  static constexpr int kMaxLines = 3;

  explicit ProductNoteWidget(std::shared_ptr<ProductDetailBloc> bloc, QWidget* parent = nullptr);

  CustomTextFormField* field() const { return field_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  ThemedLabel* title_;
  CustomTextFormField* field_;
};

}  // namespace zelmora
