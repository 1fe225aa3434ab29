/*
 * Turns a log call into text for two outputs, a console and a daily file. Logger::log drops events
 * under the minimum level, masks secrets in the message and error, adds a stack to an event that
 * has an error but no stack, then renders twice: coloured text for the console and one plain line
 * for the file. File lines collect in a buffer that a timer, a full buffer, a severe event or the
 * application's quit signal empties. The file can only start once the application object exists,
 * so log() keeps trying until that has happened.
 */
#include "app/common/utils/logger.h"

#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "app/common/utils/log_redactor.h"

namespace zelmora {
namespace {

const QString kVertical = QStringLiteral("│ ");

QString repeated(QChar c, int n) {
  return QString(n, c);
}

// An index into the terminal's 256-colour palette; -1, for trace and debug, tells coloured() to
// leave the lines without escape codes.
int colourOf(LogLevel level) {
  switch (level) {
    case LogLevel::info:
      return 12;
    case LogLevel::warning:
      return 208;
    case LogLevel::error:
      return 196;
    case LogLevel::fatal:
      return 199;
    default:
      return -1;
  }
}

QString emojiOf(LogLevel level) {
  switch (level) {
    case LogLevel::debug:
      return QStringLiteral("🐛");
    case LogLevel::info:
      return QStringLiteral("💡");
    case LogLevel::warning:
      return QStringLiteral("⚠️");
    case LogLevel::error:
      return QStringLiteral("⛔");
    case LogLevel::fatal:
      return QStringLiteral("👾");
    default:
      return {};
  }
}

// H:MM:SS.ffffff
QString formatSinceStart(std::chrono::microseconds since) {
  qint64 us = since.count();
  // A negative span would print minus signs inside the padded fields, so it counts as zero.
  if (us < 0) us = 0;
  // Each unit is divided out and reduced by the next larger one, except hours, which may grow
  // without bound: 3'725'000'042 us gives 1:02:05.000042.
  const qint64 hours = us / 3'600'000'000LL;
  const qint64 minutes = us / 60'000'000LL % 60;
  const qint64 seconds = us / 1'000'000LL % 60;
  const qint64 micros = us % 1'000'000LL;
  return QStringLiteral("%1:%2:%3.%4")
      .arg(hours)
      .arg(minutes, 2, 10, QLatin1Char('0'))
      .arg(seconds, 2, 10, QLatin1Char('0'))
      .arg(micros, 6, 10, QLatin1Char('0'));
}

// A name that cannot be demangled, such as that of a C function, comes back as it was. The
// demangler allocates its result with malloc, so it is copied into the QString before free(),
// which also accepts the null of a failed call.
QString demangle(const char* mangled) {
  int status = 0;
  char* text = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  QString result = QString::fromUtf8(status == 0 && text ? text : mangled);
  std::free(text);
  return result;
}

// The caller's stack, one frame a line, without the logger's own frames.
QString captureStack() {
  void* frames[32];
  const int count = ::backtrace(frames, 32);
  // The array and its strings are one malloc block, so the single free() after the loop releases
  // all of it; the strings must not be freed one by one.
  char** symbols = ::backtrace_symbols(frames, count);
  if (!symbols) return {};
  QStringList lines;
  // Matches the glibc form "module(symbol+0xoffset) [address]", capturing module path, symbol,
  // offset and address in that order. A line of another form is kept unparsed.
  static const QRegularExpression pattern(
      QStringLiteral(R"(^(.*)\((.*?)(\+0x[0-9a-f]+)?\)\s*\[(.*)\]$)"));
  // Frame 0 is this function itself.
  for (int i = 1; i < count; ++i) {
    const QString raw = QString::fromLocal8Bit(symbols[i]);
    const auto match = pattern.match(raw);
    QString frame = raw;
    if (match.hasMatch()) {
      const QString module = QFileInfo(match.captured(1)).fileName();
      const QString symbol = match.captured(2);
      if (symbol.isEmpty()) {
        frame = QStringLiteral("%1 %2").arg(module, match.captured(4));
      } else {
        const QString name = demangle(symbol.toLocal8Bit().constData());
        if (name.startsWith(QLatin1String("zelmora::Logger::")) ||
            name.startsWith(QLatin1String("zelmora::(anonymous namespace)::captureStack")))
          continue;
        frame = QStringLiteral("%1 (%2%3)").arg(name, module, match.captured(3));
      }
    }
    lines << frame;
  }
  std::free(symbols);
  return lines.join(QLatin1Char('\n'));
}

// The first `limit` frames of a stack text, without their "#N" numbers and blank lines.
QStringList firstFrames(const QString& stack, int limit) {
  static const QRegularExpression framePrefix(QStringLiteral(R"(^#\d+\s+)"));
  QStringList frames;
  for (const QString& line : stack.split(QLatin1Char('\n'))) {
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty()) continue;
    // The text is already trimmed, so the anchored pattern finds the number at the very start: "#3
    // main" becomes "main". render() can then number the frames afresh from 0.
    frames << QString(trimmed).remove(framePrefix);
    if (frames.size() == limit) break;
  }
  return frames;
}

QStringList coloured(LogLevel level, QStringList lines) {
  const int colour = colourOf(level);
  if (colour >= 0) {
    const QString start = QStringLiteral("\x1b[38;5;%1m").arg(colour);
    // Every line is opened and reset on its own, so the colour does not run on into whatever the
    // terminal prints next.
    for (QString& line : lines) line = start + line + QStringLiteral("\x1b[0m");
  }
  return lines;
}

void writeToStdout(const QByteArray& bytes) {
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
  // Flushing after each event keeps it from sitting in the stdio buffer, where a crash would lose
  // it.
  std::fflush(stdout);
}

}  // namespace

// Sections come in the order error, stack, time, message. Each of the first three brings its own
// divider, so an absent error or an empty stack leaves no double rule behind.
QStringList LogPrinter::render(const LogEvent& event, const QTime& timeOfDay,
                               std::chrono::microseconds sinceStart) const {
  const QString divider = QStringLiteral("├") + repeated(u'┄', kLineLength - 1);
  QStringList lines;
  lines << QStringLiteral("┌") + repeated(u'─', kLineLength - 1);

  if (event.error) {
    for (const QString& line : event.error->split(QLatin1Char('\n'))) lines << kVertical + line;
    lines << divider;
  }

  if (event.stack) {
    const QStringList frames = firstFrames(*event.stack, event.error ? kErrorFrames : kFrames);
    if (!frames.isEmpty()) {
      for (int i = 0; i < frames.size(); ++i)
        lines << kVertical + QStringLiteral("#%1   %2").arg(i).arg(frames[i]);
      lines << divider;
    }
  }

  lines << kVertical + timeOfDay.toString(QStringLiteral("HH:mm:ss.zzz")) + QStringLiteral(" (+") +
               formatSinceStart(sinceStart) + QStringLiteral(")");
  lines << divider;

  const QString emoji = emojiOf(event.level);
  for (const QString& line : event.message.split(QLatin1Char('\n')))
    lines << kVertical + emoji + QLatin1Char(' ') + line;
  lines << QStringLiteral("└") + repeated(u'─', kLineLength - 1);

  return coloured(event.level, std::move(lines));
}

QStringList LogPrinter::renderConsole(const LogEvent& event, const QTime& timeOfDay,
                                      std::chrono::microseconds sinceStart) const {
  // Only events with an error get the box here, so a stack passed without an error is not shown on
  // the console.
  if (event.error) return render(event, timeOfDay, sinceStart);
  const QString time = timeOfDay.toString(QStringLiteral("HH:mm:ss.zzz"));
  const QString indent(time.size(), u' ');
  const QString emoji = emojiOf(event.level);
  QStringList lines;
  // The list is still empty only for the first line, which gets the time; later lines get as many
  // blanks as the time has characters, 12 for "09:41:05.123", so the emoji line up.
  for (const QString& line : event.message.split(QLatin1Char('\n')))
    lines << (lines.isEmpty() ? time : indent) + u' ' + emoji + u' ' + line;
  return coloured(event.level, std::move(lines));
}

namespace {

// Names are padded to five characters so that messages start in the same column of the file.
QString levelName(LogLevel level) {
  switch (level) {
    case LogLevel::trace:
      return QStringLiteral("TRACE");
    case LogLevel::debug:
      return QStringLiteral("DEBUG");
    case LogLevel::info:
      return QStringLiteral("INFO ");
    case LogLevel::warning:
      return QStringLiteral("WARN ");
    case LogLevel::error:
      return QStringLiteral("ERROR");
    case LogLevel::fatal:
      return QStringLiteral("FATAL");
  }
  return {};
}

// Line breaks and the indentation after them fold into one space; other control characters
// (an escape sequence in outside text) are dropped.
QString oneLine(const QString& text) {
  QString out;
  out.reserve(text.size());
  // A break is only remembered here and becomes a space when the next visible character arrives.
  // So "a\r\n   b" gives "a b", and breaks at the start or end of the text add nothing.
  bool pendingSpace = false;
  bool atLineStart = false;
  for (QChar c : text) {
    if (c == u'\n' || c == u'\r') {
      pendingSpace = true;
      atLineStart = true;
      continue;
    }
    if (atLineStart && (c == u' ' || c == u'\t')) continue;
    atLineStart = false;
    if (c.category() == QChar::Other_Control) {
      if (c == u'\t') out += u' ';
      continue;
    }
    if (pendingSpace && !out.isEmpty()) out += u' ';
    pendingSpace = false;
    out += c;
  }
  return out;
}

}  // namespace

QString LogPrinter::renderLine(const LogEvent& event, const QTime& timeOfDay) const {
  QString line = timeOfDay.toString(QStringLiteral("HH:mm:ss.zzz")) + u' ' +
                 levelName(event.level) + u' ' + oneLine(event.message);
  if (event.error) line += QStringLiteral(" | error: ") + oneLine(*event.error);
  // Frames go into the file only beside an error, as on the console.
  if (event.stack && event.error) {
    const QStringList frames = firstFrames(*event.stack, kErrorFrames);
    if (!frames.isEmpty()) line += QStringLiteral(" | at: ") + frames.join(QStringLiteral(" < "));
  }
  return line;
}

// ---------------------------------------------------------------------------------------------

AdvancedFileOutput::AdvancedFileOutput(Options options) : options_(std::move(options)) {
  if (!options_.today) options_.today = [] { return QDate::currentDate(); };
}

// Defined here because the header only forward-declares QFile and QTimer, and the unique_ptr
// members need the complete types to delete them. Buffered events are not written at this point.
AdvancedFileOutput::~AdvancedFileOutput() = default;

// Any early return leaves sink_ null, which flushBuffer() takes as "keep buffering". Must run on a
// thread with an event loop, or the timer never fires.
void AdvancedFileOutput::init() {
  std::lock_guard lock(mutex_);
  QString support = options_.supportDir;
  if (support.isEmpty())
    support = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  if (support.isEmpty()) return;
  const QString logs = QDir(support).filePath(QStringLiteral("logs"));
  if (!QDir().mkpath(logs)) return;
  logFile_ = QDir(logs).filePath(options_.today().toString(QStringLiteral("yyyy-MM-dd")) +
                                 QStringLiteral(".log"));

  timer_ = std::make_unique<QTimer>();
  QObject::connect(timer_.get(), &QTimer::timeout, [this] { flushBuffer(); });
  timer_->start(options_.flushInterval);

  // The log holds names, order numbers and amounts: the owner's alone, also a file an
  // earlier version left open to others.
  const int fd = ::open(QFile::encodeName(logFile_).constData(),
                        O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  struct stat info {};
  // The mode given to open() counts only when the file is created, so an existing one is tightened
  // here: 0644 & 077 is 044 and leads to 0600, while 0600 & 077 is 0 and is left alone. Anything
  // but a regular file keeps its mode.
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 077) != 0)
    ::fchmod(fd, 0600);
  auto file = std::make_unique<QFile>(logFile_);
  // On success the QFile owns the descriptor and closes it; on failure it does not, hence the
  // explicit close.
  if (file->open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle))
    sink_ = std::move(file);
  else
    ::close(fd);
}

void AdvancedFileOutput::output(const OutputEvent& event) {
  std::lock_guard lock(mutex_);
  // Counted before the push, so with a limit of 2000 it is the 2001st event that triggers the
  // flush.
  const auto alreadyBuffered = static_cast<int>(buffer_.size());
  buffer_.push_back(event);
  if (alreadyBuffered >= options_.bufferLimit || event.level == LogLevel::error ||
      event.level == LogLevel::fatal) {
    // Locks mutex_ a second time on this thread, which is why the mutex is recursive.
    flushBuffer();
  }
  // Runs after the flush, so it only cuts what could not be written: 10001 events left with a
  // maximum of 10000 lose the oldest one.
  if (static_cast<int>(buffer_.size()) > options_.maxBuffered)
    buffer_.erase(buffer_.begin(),
                  buffer_.begin() + (static_cast<int>(buffer_.size()) - options_.maxBuffered));
}

void AdvancedFileOutput::flushBuffer() {
  std::lock_guard lock(mutex_);
  if (!sink_) return;
  try {
    // Events that reached the file leave the buffer; the rest wait for the next flush.
    std::size_t written = 0;
    for (const OutputEvent& event : buffer_) {
      const QByteArray bytes = event.lines.join(QStringLiteral("\r\n")).toUtf8() + '\n';
      // Flushing per event makes a failure show up at the event it belongs to. Stopping there
      // keeps the file in order, since later events wait behind the failed one.
      if (sink_->write(bytes) != bytes.size() || !sink_->flush()) break;
      ++written;
    }
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(written));
  } catch (...) {
  }
}

QString AdvancedFileOutput::logFile() const {
  std::lock_guard lock(mutex_);
  return logFile_;
}

int AdvancedFileOutput::buffered() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(buffer_.size());
}

// ---------------------------------------------------------------------------------------------

Logger& Logger::instance() {
  // Never destroyed: logging stays usable while other statics are torn down.
  static Logger* const logger = new Logger(Options{});
  return *logger;
}

// filter_ and file_ read the options_ member, as the parameter has been moved from by then;
// options_ must stay declared before them.
Logger::Logger(Options options)
    : options_(std::move(options)), filter_(options_.minimum), file_(options_.file) {
  if (!options_.now) options_.now = [] { return QDateTime::currentDateTime(); };
  if (!options_.elapsed) {
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    options_.elapsed = [clock] { return std::chrono::microseconds(clock->nsecsElapsed() / 1000); };
  }
  if (!options_.console) options_.console = writeToStdout;
  // Does nothing yet if there is no application object; log() tries again.
  startFileOutput();
}

// context_ is declared last and so destroyed first, which disconnects the quit hook before the
// file_ it uses goes away.
Logger::~Logger() = default;

// The file output needs the application object (its data location, the event loop for the
// flush timer); until it exists events are buffered.
void Logger::startFileOutput() {
  std::lock_guard lock(startMutex_);
  // log() tests the flag without the lock, so two threads can arrive here together; the second
  // leaves at this check.
  if (fileStarted_) return;
  auto* app = QCoreApplication::instance();
  // The flush timer belongs to the thread that creates it, so only the application's thread may go
  // on. Others leave the flag unset for a later call.
  if (!app || QThread::currentThread() != app->thread()) return;
  // Set before init(), so a start that fails is not repeated with every message.
  fileStarted_ = true;
  file_.init();
  // What is still buffered when the application quits is written, not lost.
  context_ = std::make_unique<QObject>();
  QObject::connect(app, &QCoreApplication::aboutToQuit, context_.get(),
                   [this] { file_.flushBuffer(); });
}

QString Logger::jsonMessage(const nlohmann::ordered_json& message) noexcept {
  try {
    // log() scrubs the text as it does every message.
    if (message.is_string()) return QString::fromStdString(message.get<std::string>());
    // Masking works on the keys of the structure, so it has to come before the value is flattened
    // to text.
    const nlohmann::ordered_json masked = LogRedactor::json(message);
    // An indent of -1 selects the compact form for numbers, booleans and null. The replace handler
    // used below substitutes invalid UTF-8, where the default would throw and lose the message.
    const int indent = masked.is_structured() ? 2 : -1;
    return QString::fromStdString(
        masked.dump(indent, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
  } catch (...) {
    return {};
  }
}

void Logger::log(LogLevel level, const QString& message, const std::optional<QString>& error,
                 const std::optional<QString>& stack) {
  try {
    // Tested first, so a dropped event costs no scrubbing or rendering.
    if (!filter_.shouldLog(level)) return;
    if (!fileStarted_) startFileOutput();
    LogEvent event{level, LogRedactor::scrubText(message),
                   error ? std::optional(LogRedactor::scrubText(*error)) : std::nullopt,
                   stack ? stack : std::nullopt};
    // Only an event with an error shows where it came from.
    if (!event.stack && event.error) event.stack = captureStack();
    // Read once, so console and file show the same time for the event.
    const QTime now = options_.now().time();
    const QStringList lines = printer_.renderConsole(event, now, options_.elapsed());
    options_.console(lines.join(QLatin1Char('\n')).toUtf8() + '\n');
    file_.output(OutputEvent{level, {printer_.renderLine(event, now)}});
  } catch (...) {
  }
}

}  // namespace zelmora
