#include "platform/binary_messenger.h"

#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <memory>

namespace platform {
namespace {

// Makes sure a reply is delivered once, and that a handler which forgets to answer still
// answers (empty, as "not implemented") so the caller never waits forever.
class ReplyOnce {
 public:
  ReplyOnce(QPointer<BinaryMessenger> owner, BinaryReply reply)
      : owner_(std::move(owner)), reply_(std::move(reply)) {}
  ~ReplyOnce() { deliver({}); }

  void deliver(const Bytes& bytes) {
    if (done_) return;
    done_ = true;
    if (!reply_ || !owner_) return;
    auto reply = std::move(reply_);
    QMetaObject::invokeMethod(
        owner_.data(), [reply = std::move(reply), bytes]() { reply(bytes); }, Qt::QueuedConnection);
  }

 private:
  QPointer<BinaryMessenger> owner_;
  BinaryReply reply_;
  bool done_ = false;
};

}  // namespace

BinaryMessenger::BinaryMessenger(QObject* parent) : QObject(parent) {}
BinaryMessenger::~BinaryMessenger() = default;

void BinaryMessenger::setMessageHandler(const std::string& channel, BinaryMessageHandler handler) {
  if (handler) {
    handlers_[channel] = std::move(handler);
  } else {
    handlers_.erase(channel);
  }
}

bool BinaryMessenger::hasHandler(const std::string& channel) const {
  return handlers_.count(channel) != 0;
}

void BinaryMessenger::send(const std::string& channel, Bytes message, BinaryReply reply) {
  QMetaObject::invokeMethod(
      this,
      [this, channel, message = std::move(message), reply = std::move(reply)]() mutable {
        dispatch(channel, message, std::move(reply));
      },
      Qt::QueuedConnection);
}

void BinaryMessenger::dispatch(const std::string& channel, const Bytes& message,
                               BinaryReply reply) {
  auto once = std::make_shared<ReplyOnce>(QPointer<BinaryMessenger>(this), std::move(reply));
  auto it = handlers_.find(channel);
  if (it == handlers_.end()) {
    once->deliver({});
    return;
  }
  // Copy: the handler may replace itself while it runs.
  BinaryMessageHandler handler = it->second;
  handler(message, [once](const Bytes& bytes) { once->deliver(bytes); });
}

}  // namespace platform
