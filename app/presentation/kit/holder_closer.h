#pragma once

// A route's own state holder, closed when its page goes.

#include <QtCore/QObject>

#include <memory>

namespace zelmora {

template <class Holder>
class HolderCloser final : public QObject {
 public:
  HolderCloser(std::shared_ptr<Holder> holder, QObject* page)
      : QObject(page), holder_(std::move(holder)) {}
  ~HolderCloser() override { holder_->close(); }

 private:
  std::shared_ptr<Holder> holder_;
};

// Closes `holder` with `page`.
template <class Holder>
void closeWithPage(std::shared_ptr<Holder> holder, QObject* page) {
  new HolderCloser<Holder>(std::move(holder), page);
}

}  // namespace zelmora
