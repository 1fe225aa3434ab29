/*
 * Covers the notification sound service from start-up to playback, and how it recovers when the
 * audio back end misbehaves. Init obtains a player from a factory and loads the sound; a play
 * request loads it again if that failed, pauses a sound still running, seeks to the start and
 * plays. If playing throws, the player is rebuilt and tried once more. Scripted players provide
 * the failures and record the calls, errors end up in a log instead of reaching the caller, and
 * the last test uses the real media back end.
 */
#include "app/common/wrappers/notification_sound_services/notification_sound_service.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <stdexcept>

#include "app/common/wrappers/notification_voice_services/notification_voice_service.h"
#include "app/common/wrappers/platform_services.h"
#include "tests/support/task_runner.h"

using namespace zelmora;

namespace {

// What the fake players do and saw, shared across rebuilds.
struct Script {
  // Counts the players that the factory handed out, so a rebuild shows up as 2.
  int created = 0;
  int loadFailures = 0;  // the next n loads fail
  int playFailures = 0;  // the next n plays fail
  bool noBackEnd = false;
  bool playing = false;
  QStringList calls;
};

class FakePlayer final : public SoundPlayer {
 public:
  explicit FakePlayer(Script& script) : s_(script) {}
  QCoro::Task<> setSource(QUrl source) override {
    // Recorded before the failure is raised, so a failed load still leaves its entry in the list.
    s_.calls << "load " + source.toString();
    if (s_.loadFailures > 0) {
      --s_.loadFailures;
      throw std::runtime_error("unreadable");
    }
    co_return;
  }
  bool isPlaying() const override { return s_.playing; }
  void pause() override {
    s_.calls << "pause";
    s_.playing = false;
  }
  void seekToStart() override { s_.calls << "seek"; }
  void play() override {
    // Checked before the call is recorded, unlike in setSource, so a failed play leaves no "play"
    // entry.
    if (s_.playFailures > 0) {
      --s_.playFailures;
      throw std::runtime_error("device lost");
    }
    s_.calls << "play";
    s_.playing = true;
  }

 private:
  // A reference to the fixture's script: the record and the remaining failures carry over when one
  // player is replaced by the next.
  Script& s_;
};

class SoundServiceTest : public ::testing::Test {
 protected:
  std::unique_ptr<NotificationSoundServiceWinImpl> service() {
    // The factory reads the script each time it runs, so a test may change the script after the
    // service exists. A missing back end throws before the counter moves and therefore does not
    // count as a created player.
    return std::make_unique<NotificationSoundServiceWinImpl>(
        [this]() -> std::unique_ptr<SoundPlayer> {
          if (script_.noBackEnd) throw std::runtime_error("no audio output device");
          ++script_.created;
          return std::make_unique<FakePlayer>(script_);
        },
        [this](LogLevel level, const QString& message) {
          log_ << message;
          levels_.push_back(level);
        },
        QUrl("qrc:/s.mp3"));
  }
  Script script_;
  QStringList log_;
  std::vector<LogLevel> levels_;
};

TEST_F(SoundServiceTest, MissingBackEndIsLoggedOnceAndSilencesLaterPlays) {
  script_.noBackEnd = true;
  auto sound = service();
  zelmora_test::runTask(sound->init());
  zelmora_test::runTask(sound->playNotiSound());
  zelmora_test::runTask(sound->playNotiSound());
  // One entry for three calls: init reports the problem, and the two plays after it return without
  // trying the factory or logging again.
  EXPECT_EQ(log_, QStringList{"Notification sound unavailable, the audio back end failed to "
                              "load: no audio output device"});
  EXPECT_EQ(levels_, std::vector<LogLevel>{LogLevel::warning}) << "no device is not an error";
  EXPECT_TRUE(sound->isUnavailable());
  EXPECT_TRUE(script_.calls.isEmpty());
}

TEST_F(SoundServiceTest, PlaysFromTheStartAndLoadsAgainAfterAFailedLoad) {
  script_.loadFailures = 1;
  auto sound = service();
  zelmora_test::runTask(sound->init());
  // A failed load does not mark the back end as unavailable, which is why the next play may try
  // again.
  EXPECT_FALSE(sound->isLoaded());
  EXPECT_EQ(log_, QStringList{"Notification sound init failed: unreadable"});

  zelmora_test::runTask(sound->playNotiSound());
  zelmora_test::runTask(sound->playNotiSound());  // still playing: paused and restarted
  // The first load is the one that failed in init and the second is the retry made by the first
  // play. The second play finds the sound loaded and running, so it pauses before seeking and does
  // not load again.
  EXPECT_EQ(script_.calls, (QStringList{"load qrc:/s.mp3", "load qrc:/s.mp3", "seek", "play",
                                        "pause", "seek", "play"}));
  // Loading again reuses the same player; only a failed play leads to a new one.
  EXPECT_EQ(script_.created, 1);
}

TEST_F(SoundServiceTest, FailedPlayRebuildsThePlayerOnce) {
  struct Case {
    int playFailures;
    QStringList log;
    int created;
    bool playedAfterRebuild;
  };
  // With one failure the rebuilt player succeeds, giving one log line. With two the retry fails as
  // well and is logged, and no third player is made.
  const std::vector<Case> cases = {
      {1, {"Notification sound playback failed: device lost"}, 2, true},
      {2,
       {"Notification sound playback failed: device lost",
        "Notification sound retry failed: device lost"},
       2,
       false},
  };
  for (const auto& c : cases) {
    // The script and log are fixture members that outlive one loop pass, so both are cleared
    // before the next case.
    script_ = {};
    log_.clear();
    auto sound = service();
    zelmora_test::runTask(sound->init());
    script_.playFailures = c.playFailures;
    EXPECT_NO_THROW(zelmora_test::runTask(sound->playNotiSound()));
    EXPECT_EQ(log_, c.log);
    EXPECT_EQ(script_.created, c.created);
    // Since a failed play is not recorded, the list ends with "play" only if the retry worked.
    EXPECT_EQ(script_.calls.endsWith("play"), c.playedAfterRebuild);
  }
}

TEST_F(SoundServiceTest, PlayWithoutInitLogsTheMissingPlayerAndPlaysNothing) {
  auto sound = service();
  zelmora_test::runTask(sound->playNotiSound());
  EXPECT_EQ(log_, QStringList{"Notification sound init failed: no audio player"});
  // Playing does not build the first player by itself; init has to run before it.
  EXPECT_EQ(script_.created, 0);
}

TEST(PlatformServices, AFailedInitIsLoggedAndStartUpGoesOn) {
  struct ThrowingSound final : NotificationSoundService {
    QCoro::Task<> init() override {
      throw std::runtime_error("boom");
      // Not reached, but its presence makes the function a coroutine. The exception is then kept
      // in the task and appears when it is awaited, as with a real init, instead of leaving the
      // call itself.
      co_return;
    }
    QCoro::Task<> playNotiSound() override { co_return; }
  } sound;
  struct CountingVoice final : NotificationVoiceService {
    int inits = 0;
    QCoro::Task<> init() override {
      ++inits;
      co_return;
    }
    QCoro::Task<> play(QString) override { co_return; }
    QCoro::Task<> setLanguage(QString) override { co_return; }
  } voice;
  QStringList log;
  EXPECT_NO_THROW(zelmora_test::runTask(startOptionalServices(
      sound, voice, [&](LogLevel, const QString& message) { log << message; })));
  EXPECT_EQ(log, QStringList{"NotificationSoundService init failed: boom"});
  // The voice service comes after the sound service and is still initialised once.
  EXPECT_EQ(voice.inits, 1);
}

// The real back end on a machine without an audio output: the service logs and start-up goes
// on; the shipped sound itself decodes and plays to its end on GStreamer's fallback sink.
TEST(QtSound, ShippedSoundPlaysThroughTheMediaBackEnd) {
  QStringList log;
  // An empty factory selects the service's own Qt player.
  NotificationSoundServiceWinImpl sound({}, [&](LogLevel, const QString& m) { log << m; });
  EXPECT_NO_THROW(zelmora_test::runTask(sound.init(), 15000));
  // Both outcomes are acceptable, since the machine may lack an audio output, but each must be
  // consistent: either one log line with the reason, or a loaded sound.
  if (sound.isUnavailable()) {
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(
        log[0].startsWith("Notification sound unavailable, the audio back end failed to "
                          "load: "));
  } else {
    EXPECT_TRUE(sound.isLoaded()) << log.join('\n').toStdString();
  }

  std::unique_ptr<SoundPlayer> player;
  try {
    // Waives the output device that would otherwise be required, so that decoding can be tested on
    // a machine without one. If no back end exists at all, the rest is skipped and does not fail.
    player = createQtSoundPlayer({.requireOutputDevice = false, .loadTimeoutMs = 10000});
  } catch (const std::exception& error) {
    GTEST_SKIP() << "no media back end: " << error.what();
  }
  zelmora_test::runTask(player->setSource(QUrl(QString::fromLatin1(kNotificationSoundAsset))),
                        15000);
  player->seekToStart();
  player->play();
  // The wait keeps the event loop running, which playback needs in order to advance. The position
  // checked afterwards shows that the sound really ran and did not just jump to its end.
  ASSERT_TRUE(QTest::qWaitFor([&] { return soundPlayerProgress(*player).atEnd; }, 10000))
      << soundPlayerProgress(*player).error.value_or("no error").toStdString();
  // The tone is about 460 ms long.
  EXPECT_GE(soundPlayerProgress(*player).positionMs, 400);

  // A source that cannot be loaded makes the awaited task throw; this is the failure that the
  // service logs in init.
  EXPECT_THROW(zelmora_test::runTask(player->setSource(QUrl("qrc:/no/such/sound.mp3")), 15000),
               std::exception);
}

}  // namespace
