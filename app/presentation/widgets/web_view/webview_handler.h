#pragma once

// The handle the owner of a web page gets to steer it (reload, follow its address) and the
// services the host leaves the embedded browser for.

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <functional>
#include <stdexcept>

class QWidget;

namespace zelmora::webview {

// A stream of texts with at most one listener; closing it drops the listener for good.
class SingleListenerStream {
 public:
  using Listener = std::function<void(const QString&)>;

  // Throws std::logic_error when the stream already has a listener or is closed.
  void listen(Listener listener) {
    if (closed_) throw std::logic_error("the stream is closed");
    if (listener_) throw std::logic_error("the stream already has a listener");
    listener_ = std::move(listener);
  }
  void add(const QString& value) {
    if (!closed_ && listener_) listener_(value);
  }
  void close() {
    closed_ = true;
    listener_ = nullptr;
  }
  bool isClosed() const { return closed_; }

 private:
  Listener listener_;
  bool closed_ = false;
};

// The system's URL opener.
class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  virtual bool canOpen(const QUrl& url) = 0;
  // `external`: in the program for the kind of file (or the default browser); otherwise with
  // the system's default handling (mail, telephone and application links).
  virtual void open(const QUrl& url, bool external) = 0;
};

// Through the desktop's services.
class DesktopUrlOpener : public UrlOpener {
 public:
  bool canOpen(const QUrl& url) override;
  void open(const QUrl& url, bool external) override;
};

enum class PageState {
  loading,
  shown,
  failed,   // the page could not be loaded
  refused,  // the address is not one the host loads
};

class WebviewHandler : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // Prepares the browser and requests the address.
  virtual void loadUrl(const QUrl& url) = 0;
  virtual void reload() = 0;
  // The address of the page shown after every change, "" when unknown. One listener.
  SingleListenerStream& url() { return url_; }
  // Closes the streams; the owner calls it when its screen closes.
  virtual void dispose() { url_.close(); }

  // The browser view of this handler (owned by the handler until a layout takes it).
  virtual QWidget* view() const = 0;
  virtual PageState pageState() const = 0;

 signals:
  void pageStateChanged(zelmora::webview::PageState state);

 protected:
  SingleListenerStream url_;
};

}  // namespace zelmora::webview
