/*
 * Plays one short sound through Qt Multimedia and turns playback failures into log messages. The
 * service obtains a player from its factory, loads the source into it and starts it from the
 * beginning for each play; loaded_ and unavailable_ carry the outcome of earlier attempts to later
 * ones. init() is to be awaited before the first play, since apart from it only the rebuild after
 * a failed play creates a player. Errors travel as exceptions from the player up to the service's
 * coroutines, which catch and log them.
 */
#include "app/common/wrappers/notification_sound_services/notification_sound_service.h"

#include <QtCore/qlogging.h>
#include <QtCore/QDeadlineTimer>
#include <QtMultimedia/QAudioDevice>
#include <QtMultimedia/QAudioOutput>
#include <QtMultimedia/QMediaDevices>
#include <QtMultimedia/QMediaPlayer>
#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include <QCoro/QCoroSignal>

namespace zelmora {
namespace {

class SoundError : public std::runtime_error {
 public:
  explicit SoundError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

class QtSoundPlayer final : public SoundPlayer {
 public:
  explicit QtSoundPlayer(QtSoundPlayerOptions options) : options_(options) {
    player_.setAudioOutput(&output_);
    // Keeps the latest error text for setSource() and progress(); with player_ as the context, the
    // connection goes when the player does.
    QObject::connect(&player_, &QMediaPlayer::errorOccurred, &player_,
                     [this](QMediaPlayer::Error, const QString& text) { error_ = text; });
  }

  QCoro::Task<> setSource(QUrl source) override {
    // An error left from an earlier load would end the wait below at once.
    error_.reset();
    player_.setSource(source);
    // Loading ends in LoadedMedia (or further) or InvalidMedia; a stalled back end times out.
    const auto settled = [this] {
      const auto status = player_.mediaStatus();
      return status != QMediaPlayer::LoadingMedia && status != QMediaPlayer::NoMedia;
    };
    const QDeadlineTimer deadline(options_.loadTimeoutMs);
    // One status change need not be the last, so the state is tested again after each wake-up and
    // the next wait gets only what remains: with 5000 ms allowed and a change after 1200, at most
    // 3800. The floor of 1 ms covers a deadline that passes between the test and the wait.
    while (!settled() && !error_ && !deadline.hasExpired())
      co_await qCoro(&player_, &QMediaPlayer::mediaStatusChanged,
                     std::chrono::milliseconds(std::max<qint64>(1, deadline.remainingTime())));
    if (player_.mediaStatus() == QMediaPlayer::InvalidMedia || error_)
      throw SoundError(error_.value_or(QStringLiteral("the sound cannot be decoded")) +
                       QStringLiteral(" (") + source.toString() + QLatin1Char(')'));
    // Neither settled nor failed at this point means that the deadline ended the loop.
    if (!settled())
      throw SoundError(QStringLiteral("loading timed out (") + source.toString() +
                       QLatin1Char(')'));
  }

  bool isPlaying() const override { return player_.playbackState() == QMediaPlayer::PlayingState; }
  void pause() override { player_.pause(); }
  void seekToStart() override { player_.setPosition(0); }
  // Throws only for an error that is already set when the player's play() returns; a later one
  // reaches error_ through the signal.
  void play() override {
    if (!player_.isAvailable()) throw SoundError(QStringLiteral("no media back end"));
    player_.play();
    if (player_.error() != QMediaPlayer::NoError) throw SoundError(player_.errorString());
  }

  bool available() const { return player_.isAvailable(); }

  SoundPlayerProgress progress() const {
    return {player_.mediaStatus() == QMediaPlayer::EndOfMedia, player_.position(), error_};
  }

 private:
  QtSoundPlayerOptions options_;
  QAudioOutput output_;  // outlives the player that plays through it
  QMediaPlayer player_;
  std::optional<QString> error_;
};

// While it lives, the audio back end's own complaint about a missing sound server
// ("PulseAudioService: ...") is kept from the console: a till without speakers is an
// ordinary set-up, reported once by the service's warning. Every other message goes on.
class QuietSoundServerMessages {
 public:
  // At most one object may live at a time: a second would store handle() as its own predecessor,
  // and messages would recurse.
  QuietSoundServerMessages() { previous_ = qInstallMessageHandler(&handle); }
  ~QuietSoundServerMessages() { qInstallMessageHandler(previous_); }
  QuietSoundServerMessages(const QuietSoundServerMessages&) = delete;
  QuietSoundServerMessages& operator=(const QuietSoundServerMessages&) = delete;

 private:
  static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtWarningMsg && text.startsWith(QLatin1String("PulseAudioService:"))) return;
    if (previous_) {
      previous_(type, context, text);
    } else {
      const QByteArray line = qFormatLogMessage(type, context, text).toLocal8Bit() + '\n';
      std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
    }
  }
  // Static because a Qt message handler is a plain function with no place for an object.
  static inline QtMessageHandler previous_ = nullptr;
};

}  // namespace

// The message filter spans the device query and the player's construction, and its destructor puts
// the former handler back on a throw as well.
std::unique_ptr<SoundPlayer> createQtSoundPlayer(QtSoundPlayerOptions options) {
  const QuietSoundServerMessages quiet;
  if (options.requireOutputDevice && QMediaDevices::audioOutputs().isEmpty())
    throw SoundError(QStringLiteral("no audio output device"));
  auto player = std::make_unique<QtSoundPlayer>(options);
  if (!player->available()) throw SoundError(QStringLiteral("no media back end"));
  return player;
}

// A player of another class yields the defaults: not at the end, position 0, no error.
SoundPlayerProgress soundPlayerProgress(const SoundPlayer& player) {
  if (const auto* qt = dynamic_cast<const QtSoundPlayer*>(&player)) return qt->progress();
  return {};
}

NotificationSoundServiceWinImpl::NotificationSoundServiceWinImpl(SoundPlayerFactory factory,
                                                                 LogFn log, QUrl source)
    : factory_(std::move(factory)), log_(std::move(log)), source_(std::move(source)) {
  // The lambda supplies the default options, which a std::function without parameters could not.
  if (!factory_) factory_ = [] { return createQtSoundPlayer(); };
  if (!log_) log_ = [](LogLevel level, const QString& message) { logger().log(level, message); };
}

NotificationSoundServiceWinImpl::~NotificationSoundServiceWinImpl() = default;

QCoro::Task<> NotificationSoundServiceWinImpl::init() {
  try {
    player_ = factory_();
  } catch (const std::exception& error) {
    unavailable_ = true;
    // No sound device is how many tills are set up, not a fault.
    log_(LogLevel::warning,
         QStringLiteral("Notification sound unavailable, the audio back end failed to load: ") +
             QString::fromUtf8(error.what()));
    co_return;
  }
  co_await load();
}

QCoro::Task<> NotificationSoundServiceWinImpl::load() {
  try {
    if (!player_) throw SoundError(QStringLiteral("no audio player"));
    // A rebuild during the load must not free the player under it.
    const std::shared_ptr<SoundPlayer> player = player_;
    co_await player->setSource(source_);
    // While this load was suspended, a failed play may have put a new player in place; the old
    // player's success must not mark the new one as loaded.
    if (player != player_) co_return;
    loaded_ = true;
  } catch (const std::exception& error) {
    loaded_ = false;
    log_(LogLevel::error,
         QStringLiteral("Notification sound init failed: ") + QString::fromUtf8(error.what()));
  }
}

// Needs a non-null player_. A sound still running is cut off and begins again, and an exception
// from play() is left to the caller.
void NotificationSoundServiceWinImpl::start() {
  if (player_->isPlaying()) player_->pause();
  player_->seekToStart();
  player_->play();
}

QCoro::Task<> NotificationSoundServiceWinImpl::playNotiSound() {
  if (unavailable_) co_return;
  if (!loaded_) {
    co_await load();
    if (!loaded_) co_return;
  }
  // Carries the error text out of the handler, because co_await is not allowed inside a catch
  // block and the retry has to await a load.
  std::optional<QString> failure;
  try {
    start();
    co_return;
  } catch (const std::exception& error) {
    failure = QString::fromUtf8(error.what());
  }
  log_(LogLevel::error, QStringLiteral("Notification sound playback failed: ") + *failure);
  try {
    player_.reset();
    player_ = factory_();
    // The new player has no source yet, so the flag earned by the old one is cleared before load()
    // sets it again.
    loaded_ = false;
    co_await load();
    // A second failure is only logged below; there is no third attempt within one call.
    if (loaded_) start();
  } catch (const std::exception& error) {
    log_(LogLevel::error,
         QStringLiteral("Notification sound retry failed: ") + QString::fromUtf8(error.what()));
  }
}

}  // namespace zelmora
