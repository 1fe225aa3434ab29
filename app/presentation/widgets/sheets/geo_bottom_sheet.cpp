/*
 * Shows labels in a list that narrows as the user types and closes with the index of the tapped
 * one. Filtering yields positions in the original label list, and each row carries its position
 * through the model, so a tap answers correctly however short the list has become. Text changes go
 * through one pending timer before the rows are rebuilt, while the first fill is immediate. The
 * timer source is shared by all sheets in the process.
 */
#include "app/presentation/widgets/sheets/geo_bottom_sheet.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>

#include "app/common/utils/string_utils.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {
std::shared_ptr<TimerScheduler>& schedulerSlot() {
  static std::shared_ptr<TimerScheduler> timers;
  return timers;
}
TimerScheduler& timers() {
  // Looked up on each call, so a replaced scheduler takes effect from the next text change; an
  // empty slot falls back to the Qt timers.
  auto& slot = schedulerSlot();
  return slot ? *slot : *qtTimerScheduler();
}
}  // namespace

QString GeoSearch::key(const QString& text) {
  return StringUtils::removeDiacritics(text).toLower();
}

std::vector<int> GeoSearch::filter(const QStringList& labels, const QString& query) {
  std::vector<int> out;
  // Labels and query must go through the same key, or "Cà" would not match "ca".
  const QString needle = key(query);
  for (int i = 0; i < labels.size(); ++i)
    if (query.isEmpty() || key(labels[i]).contains(needle)) out.push_back(i);
  return out;
}

int GeoSearch::sheetHeight(int itemCount, int screenHeight) {
  // Two items on a screen 1000 high give 80 * (3 + 1) = 320; ten give 880, cut to 500.
  return std::min(80 * (std::max(itemCount, 3) + 1), screenHeight / 2);
}

void GeoBottomSheetBody::setScheduler(std::shared_ptr<TimerScheduler> scheduler) {
  schedulerSlot() = std::move(scheduler);
}

GeoBottomSheetBody::GeoBottomSheetBody(QStringList labels, std::vector<bool> isNull, QString title,
                                       QWidget* parent)
    : ScreenBase(parent), labels_(std::move(labels)), isNull_(std::move(isNull)) {
  setObjectName(u"geoBottomSheet"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(Scale::px(Scale::w(16)), Scale::px(Scale::w(16)),
                             Scale::px(Scale::w(16)), Scale::px(Scale::w(20)));
  column->setSpacing(0);

  auto* header = new QHBoxLayout;
  auto* titleLabel = new ThemedLabel(title, TextRole::titleLarge);
  titleLabel->setObjectName(u"geoTitle"_s);
  header->addWidget(titleLabel, 1);
  header->addWidget(new CloseModalButton);
  column->addLayout(header);

  search_ = new QLineEdit;
  search_->setObjectName(u"search"_s);
  search_->setPlaceholderText(kitText("common.findByName"));
  search_->setMinimumHeight(Scale::px(Scale::w(54)));
  column->addWidget(search_);
  column->addSpacing(Scale::px(Scale::w(8)));

  model_ = new RecordListModel<GeoRow>(
      [](const GeoRow& row, int role) -> QVariant {
        if (role == Qt::DisplayRole) return row.label;
        if (role == Qt::FontRole) {
          QFont font = Theme::font(TextRole::bodyLarge);
          font.setWeight(row.isNull ? QFont::Bold : QFont::Medium);
          return font;
        }
        // The position in labels_, not the visible row: after filtering, the first row may well
        // carry 7.
        if (role == Qt::UserRole) return row.index;
        return {};
      },
      [](const GeoRow& row) { return QString::number(row.index); }, this);
  list_ = new QListView;
  list_->setObjectName(u"geoList"_s);
  list_->setUniformItemSizes(true);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setModel(model_);
  column->addWidget(list_, 1);

  connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
    // Must stay an int, because show() awaits the route's result as one.
    if (auto* navigator = Navigator::of(this)) navigator->pop(index.data(Qt::UserRole).toInt());
  });
  connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
    // Dropping the previous timer first means a burst of typing filters once, with the last text.
    pending_.cancel();
    pending_ =
        timers().callAfter(GeoSearch::kDebounce, guarded([this, text] { applyFilter(text); }));
  });
  applyFilter({});
}

GeoBottomSheetBody::~GeoBottomSheetBody() {
  // The callback uses this body, so it must not outlive it.
  pending_.cancel();
}

// Rebuilds all rows from the full label list, so deleting characters brings rows back. A label
// without a matching flag counts as not null.
void GeoBottomSheetBody::applyFilter(const QString& query) {
  auto rows = std::make_shared<std::vector<GeoRow>>();
  for (int i : GeoSearch::filter(labels_, query))
    rows->push_back({i, labels_[i], i < static_cast<int>(isNull_.size()) && isNull_[i]});
  model_->setRows(std::move(rows));
}

std::vector<int> GeoBottomSheetBody::shown() const {
  std::vector<int> out;
  if (const auto& rows = model_->rows())
    for (const auto& row : *rows) out.push_back(row.index);
  return out;
}

SheetOptions GeoBottomSheet::options(int itemCount) {
  SheetOptions options;
  const double height = GeoSearch::sheetHeight(itemCount, Scale::instance().windowSize().height());
  BoxConstraints limits;
  // Equal limits keep the sheet's height still while filtering shortens the list.
  limits.minHeight = height;
  limits.maxHeight = height;
  options.boxConstraints = limits;
  return options;
}

}  // namespace zelmora
