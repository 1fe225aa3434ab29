#pragma once

// The scan row of the material pickers: a field a reader or the keyboard types a SKU into
// (submitted with Return), the camera button opening the QR scanner sheet, and an optional
// list button with its count badge. Every code goes to `onCode` untouched; the owner decides
// what it means and empties the field.

#include <QtCore/QString>
#include <QtWidgets/QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace zelmora {

class BarcodeFrameSource;
class ButtonContainer;
class CustomTextFormField;
class ThemedLabel;

struct ScanPanelOptions {
  std::function<void(const QString&)> onCode;
  std::function<void()> onOpenList;  // none: no list button
  // The scanner sheet's frames; none: the camera.
  std::function<std::unique_ptr<BarcodeFrameSource>()> frameSource;
};

class ScanPanel : public QWidget {
  Q_OBJECT

 public:
  // The design's blue, deepened so that the button's white icon and the field's outline read.
  static constexpr QRgb kScanBlue = 0xFF0A6EA5;
  static constexpr QRgb kScanFace = 0xFFEAF7FE;
  static constexpr QRgb kBadgeRed = 0xFFC62828;

  explicit ScanPanel(ScanPanelOptions options, QWidget* parent = nullptr);
  ~ScanPanel() override;

  CustomTextFormField* field() const { return field_; }
  ButtonContainer* cameraButton() const { return camera_; }
  ButtonContainer* listButton() const { return list_; }
  ThemedLabel* badge() const { return badge_; }
  // None or 0 hides the badge; above 99 it reads "99+".
  void setListBadge(std::optional<int> count);
  void clearText();
  void focusField();
  // The scanner sheet over the window; the field takes the focus again once it has closed.
  void openScanner();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  ScanPanelOptions options_;
  CustomTextFormField* field_;
  ButtonContainer* camera_;
  ButtonContainer* list_ = nullptr;
  ThemedLabel* badge_ = nullptr;
  bool focusedOnce_ = false;
};

}  // namespace zelmora
