// TSC label-printer command lines. Every line is the command word, its non-empty arguments
// joined by ",", a space and CR LF. All formatters share one buffer, so a label job is built
// and taken with build() in one run on the event loop.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

class QImage;

namespace printer_bridge {

class AbTscDataFormatter {
 public:
  virtual ~AbTscDataFormatter() = default;

  virtual void initialPrinter() = 0;
  virtual void sizeByMn(double width, double height) = 0;
  virtual void gapByMn() = 0;
  virtual void direction() = 0;
  virtual void cls() = 0;
  virtual void text(const QString& text, int x, int y) = 0;
  // The picture in one colour at (x, y) in dots: a pixel darker than mid-grey prints.
  virtual void bitmap(int x, int y, const QImage& image) = 0;
  virtual void print() = 0;
  virtual void cut() = 0;

  // The lines appended since the last build; the buffer starts again empty.
  QByteArray build();

 protected:
  static void appendCommand(const QString& word, const QStringList& arguments = {});
  // The command line with `data` appended as it is after its arguments.
  static void appendCommand(const QString& word, const QStringList& arguments,
                            const QByteArray& data);
};

class TscDataFormatter final : public AbTscDataFormatter {
 public:
  void initialPrinter() override;
  void sizeByMn(double width, double height) override;
  void gapByMn() override;
  void direction() override;
  void cls() override;
  // Outside text is trimmed, stripped of diacritics and control characters, and quoted so that
  // it can neither close its string nor end the command line.
  void text(const QString& text, int x, int y) override;
  void bitmap(int x, int y, const QImage& image) override;
  void print() override;
  void cut() override;
};

}  // namespace printer_bridge
