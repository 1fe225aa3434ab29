#pragma once

// One page that runs a phone flow with pages of its own (settings, payment, shifts, the printer
// station editor) in a navigator nested inside the enclosing route. Its routes come from its
// own table; the names in `slideNames` open with the slide transition, the others with the
// standard one. An initial name other than "/" lies over the page of "/", so back from it
// reaches the menu; an unknown name gives a blank white page. Back (the system back, Escape, an
// app bar's back) pops the nested navigator; at its first page it leaves the enclosing route,
// unless that page refuses through SystemBackGuard. Tab and the arrow keys keep the focus inside.
//
//   NestedNavigatorPage::Options options;
//   options.routes = {{u"/"_s, menuPage}, {u"/printers"_s, printersPage}};
//   options.slideNames = {u"/printers"_s};
//   auto* page = new NestedNavigatorPage(std::move(options));
//   page->navigator()->open(page->routeFor({u"/printers"_s}));

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <any>
#include <functional>
#include <memory>

#include "app/presentation/kit/navigator.h"

namespace zelmora {

class AnalyticsService;

class NestedNavigatorPage : public QWidget {
  Q_OBJECT

 public:
  using Builder = std::function<QWidget*(const RouteSettings&)>;
  struct Options {
    QHash<QString, Builder> routes;
    QSet<QString> slideNames;
    QString initialName = QStringLiteral("/");
    std::any initialArguments;
    // Whether an initial page other than "/" lies over the page of "/".
    bool menuBelowInitial = true;
    // The screens shown are reported under this scope, when a service is given.
    QString analyticsScope;
    std::shared_ptr<AnalyticsService> analytics;
  };

  explicit NestedNavigatorPage(Options options, QWidget* parent = nullptr);
  ~NestedNavigatorPage() override;

  Navigator* navigator() const { return navigator_; }
  // The route of a request in this page's table, with its name and arguments kept.
  std::unique_ptr<Route> routeFor(const RouteSettings& settings) const;
  bool slides(const QString& name) const { return options_.slideNames.contains(name); }

 protected:
  bool focusNextPrevChild(bool next) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  class ScreenViews;

  Options options_;
  Navigator* navigator_;
  std::unique_ptr<ScreenViews> views_;
};

}  // namespace zelmora
