// An application library for host tests: besides the main window it opens a second visible
// top-level window, as a receipt preview would, and reports what it sees of the main window.
// On request it throws from its event handlers:
//   --throw-in-timer=K,K,...  a timer's slot throws one kind per tick, then reports it still ticks;
//   --throw-in-event=K,K,...  posted events whose handler throws, then one that reports;
//   --install-handler         installs a process error handler that prints what it gets.
// Kinds: "runtime" (std::runtime_error), "subclass" (stand_in::Failure), "int".
// (A .cc file, so that the host test executable's *.cpp glob leaves it out.)
#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtGui/QIcon>
#include <QtWidgets/QWidget>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/presentation/app/app_entry.h"
#include "platform/error_handler.h"

namespace stand_in {

struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::vector<std::string> kindsAfter(const std::string& argument, const std::string& option) {
  std::vector<std::string> kinds;
  if (argument.rfind(option, 0) != 0) return kinds;
  std::string rest = argument.substr(option.size());
  for (std::size_t start = 0; start <= rest.size();) {
    const std::size_t comma = rest.find(',', start);
    const std::size_t end = comma == std::string::npos ? rest.size() : comma;
    if (end > start) kinds.push_back(rest.substr(start, end - start));
    start = end + 1;
  }
  return kinds;
}

void raise(const std::string& kind, int n) {
  const std::string text = "stand-in failure " + std::to_string(n);
  if (kind == "subclass") throw Failure(text);
  if (kind == "int") throw n;
  throw std::runtime_error(text);
}

void say(const std::string& line) {
  std::printf("stand-in: %s\n", line.c_str());
  std::fflush(stdout);
}

// Throws from its event handler for each posted event while kinds are left.
class Thrower : public QObject {
 public:
  explicit Thrower(std::vector<std::string> kinds, QObject* parent)
      : QObject(parent), kinds_(std::move(kinds)) {}

 protected:
  bool event(QEvent* event) override {
    if (event->type() != QEvent::User) return QObject::event(event);
    if (next_ < kinds_.size()) {
      const std::size_t n = next_++;
      raise(kinds_[n], static_cast<int>(n) + 1);
    }
    say("events still delivered after " + std::to_string(kinds_.size()) + " throws");
    return true;
  }

 private:
  std::vector<std::string> kinds_;
  std::size_t next_ = 0;
};

void throwOnRequest(int argc, const char* const* argv, QWidget* content) {
  for (int i = 0; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--install-handler") {
      platform::setErrorHandler([](std::exception_ptr error, const std::string& context) {
        const auto d = platform::describeError(error);
        say("handled " + d.type + ": " + d.text + " in " + context);
      });
    }
    if (auto kinds = kindsAfter(argument, "--throw-in-timer="); !kinds.empty()) {
      auto* timer = new QTimer(content);
      auto ticks = std::make_shared<std::size_t>(0);
      QObject::connect(timer, &QTimer::timeout, content, [timer, ticks, kinds] {
        const std::size_t n = (*ticks)++;
        if (n < kinds.size()) raise(kinds[n], static_cast<int>(n) + 1);
        timer->stop();
        say("timer still ticking after " + std::to_string(kinds.size()) + " throws");
      });
      timer->start(10);
    }
    if (auto kinds = kindsAfter(argument, "--throw-in-event="); !kinds.empty()) {
      auto* thrower = new Thrower(kinds, content);
      for (std::size_t n = 0; n <= kinds.size(); ++n)
        QCoreApplication::postEvent(thrower, new QEvent(QEvent::User));
    }
  }
}

}  // namespace stand_in

int zelmoraAppMain(int argc, const char* const* argv, platform::BinaryMessenger*,
                   QWidget* content) {
  if (!content) return 1;
  const QIcon icon = content->window()->windowIcon();
  QStringList sizes;
  for (const QSize& size : icon.availableSizes())
    sizes << QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
  std::printf("stand-in: main window icon %s\n",
              icon.isNull() ? "none" : qPrintable(sizes.join(QLatin1Char(','))));

  // Without a parent, so it counts as a window of its own (a child window with the main
  // window as its transient parent would not keep the program alive anyway).
  auto* preview = new QWidget;
  QObject::connect(content, &QObject::destroyed, [preview] { delete preview; });
  preview->setWindowTitle(QStringLiteral("Receipt preview"));
  preview->resize(320, 480);
  preview->show();
  std::printf("stand-in: second window %s\n", preview->isVisible() ? "visible" : "hidden");
  std::fflush(stdout);
  stand_in::throwOnRequest(argc, argv, content);
  return 0;
}
