#pragma once

#include <QtCore/QString>
#include <QtCore/QUrl>
#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "app/common/utils/logger.h"

namespace zelmora {

// Plays the short notification sound (new online order, waiting order, paid order).
class NotificationSoundService {
 public:
  virtual ~NotificationSoundService() = default;
  virtual QCoro::Task<> init() = 0;
  // Never throws.
  virtual QCoro::Task<> playNotiSound() = 0;
};

// One audio player of the media back end.
class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;
  // Completes once the source is loaded; throws when it cannot be read or decoded.
  virtual QCoro::Task<> setSource(QUrl source) = 0;
  virtual bool isPlaying() const = 0;
  virtual void pause() = 0;
  virtual void seekToStart() = 0;
  // Throws when the back end refuses to play.
  virtual void play() = 0;
};

// Creates a player; throws when the back end or an audio output cannot be had.
using SoundPlayerFactory = std::function<std::unique_ptr<SoundPlayer>()>;

struct QtSoundPlayerOptions {
  // A machine without any audio output counts as a missing back end.
  bool requireOutputDevice = true;
  int loadTimeoutMs = 5000;
};

// The Qt Multimedia player (GStreamer on Linux).
std::unique_ptr<SoundPlayer> createQtSoundPlayer(QtSoundPlayerOptions options = {});

// Test view of a Qt player: whether it reached the end of the sound, and where it stands.
struct SoundPlayerProgress {
  bool atEnd = false;
  qint64 positionMs = 0;
  std::optional<QString> error;
};
SoundPlayerProgress soundPlayerProgress(const SoundPlayer& player);

// The asset shipped with the application.
inline constexpr const char* kNotificationSoundAsset = "qrc:/assets/sounds/notification.mp3";

// A missing back end disables the sound for the rest of the process; an asset that failed to
// load is loaded again at the next play; a failed play rebuilds the player once.
class NotificationSoundServiceWinImpl final : public NotificationSoundService {
 public:
  using LogFn = std::function<void(LogLevel, const QString& message)>;

  explicit NotificationSoundServiceWinImpl(
      SoundPlayerFactory factory = {}, LogFn log = {},
      QUrl source = QUrl(QString::fromLatin1(kNotificationSoundAsset)));
  ~NotificationSoundServiceWinImpl() override;

  QCoro::Task<> init() override;
  QCoro::Task<> playNotiSound() override;

  bool isUnavailable() const { return unavailable_; }
  bool isLoaded() const { return loaded_; }

 private:
  QCoro::Task<> load();
  void start();

  SoundPlayerFactory factory_;
  LogFn log_;
  QUrl source_;
  std::shared_ptr<SoundPlayer> player_;
  bool loaded_ = false;
  bool unavailable_ = false;
};

}  // namespace zelmora
