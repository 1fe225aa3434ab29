/*
 * Converts selling hours and dated price settings to and from JSON and answers whether they match
 * a given day, minute or moment. A weekday question runs from OpeningHour through its TimeRanges
 * to a ClockWindow, which is parsed from the stored texts on each call, so the texts stay the one
 * source of the bounds. Missing or unreadable bounds end as no match rather than as an error.
 */
#include "app/data/models/opening_hour.h"

namespace zelmora {

SizePrice SizePrice::fromJson(JsonView json) {
  const JsonReader r(json);
  SizePrice s;
  s.sizeId = r.opt<QString>("sizeId");
  s.price = r.opt<double>("price");
  s.sizeName = r.opt<QString>("sizeName");
  return s;
}

Json SizePrice::toJson() const {
  return JsonWriter().put("sizeId", sizeId).put("price", price).put("sizeName", sizeName).take();
}

// For 22:00 to 02:00 the bounds are 1320 and 120: minute 1410 passes the first test, 60 the
// second, and 720 neither. Equal bounds match that single minute.
bool ClockWindow::includes(int minuteOfDay) const {
  if (crossesMidnight()) return minuteOfDay >= fromMinute || minuteOfDay <= toMinute;
  return minuteOfDay >= fromMinute && minuteOfDay <= toMinute;
}

std::optional<int> parseClockMinute(const std::optional<QString>& text) {
  // The length test must come first, because the later at() calls need indexes 0 to 4 to exist.
  // "9:30" fails here for want of a leading zero.
  if (!text || text->size() != 5 || text->at(2) != u':') return std::nullopt;
  const auto digit = [&](int i) -> int {
    const QChar c = text->at(i);
    // Accepts ASCII digits only; -1 marks anything else.
    return c >= u'0' && c <= u'9' ? c.unicode() - u'0' : -1;
  };
  const int h1 = digit(0), h2 = digit(1), m1 = digit(3), m2 = digit(4);
  if (h1 < 0 || h2 < 0 || m1 < 0 || m2 < 0) return std::nullopt;
  const int hours = h1 * 10 + h2;
  const int minutes = m1 * 10 + m2;
  if (hours > 23 || minutes > 59) return std::nullopt;
  // "09:30" gives 9 * 60 + 30 = 570; the largest result is 1439, for "23:59".
  return hours * 60 + minutes;
}

TimeRange TimeRange::fromJson(JsonView json) {
  const JsonReader r(json);
  TimeRange t;
  t.id = r.opt<QString>("id");
  t.fromHour = r.opt<QString>("fromHour");
  t.toHour = r.opt<QString>("toHour");
  t.price = r.opt<double>("price");
  t.sizePrices = r.list<SizePrice>("sizePrices");
  return t;
}

Json TimeRange::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("fromHour", fromHour)
      .put("toHour", toHour)
      .put("price", price)
      .put("sizePrices", sizePrices)
      .take();
}

std::optional<ClockWindow> TimeRange::window() const {
  const auto from = parseClockMinute(fromHour);
  const auto to = parseClockMinute(toHour);
  if (!from || !to) return std::nullopt;
  return ClockWindow{*from, *to};
}

bool TimeRange::includes(int minuteOfDay) const {
  const auto w = window();
  return w && w->includes(minuteOfDay);
}

OpeningHour OpeningHour::fromJson(JsonView json) {
  const JsonReader r(json);
  OpeningHour o;
  o.type = r.opt<std::int64_t>("type");
  o.name = r.opt<QString>("name");
  o.timeRanges = r.list<TimeRange>("timeRanges");
  return o;
}

Json OpeningHour::toJson() const {
  return JsonWriter().put("type", type).put("name", name).put("timeRanges", timeRanges).take();
}

// An entry without a type applies on no day.
bool OpeningHour::appliesOn(int weekday) const {
  return type && (*type == kEveryDay || *type == weekday);
}

bool OpeningHour::isOpenAt(int weekday, int minuteOfDay) const {
  if (!appliesOn(weekday)) return false;
  for (const TimeRange& range : timeRanges)
    if (range.includes(minuteOfDay)) return true;
  return false;
}

ProductSettingPrice ProductSettingPrice::fromJson(JsonView json) {
  const JsonReader r(json);
  ProductSettingPrice p;
  p.id = r.opt<QString>("id");
  p.name = r.opt<QString>("name");
  p.startAt = r.opt<DateTime>("startAt");
  p.endAt = r.opt<DateTime>("endAt");
  p.jsonOpeningHourPrices = r.list<OpeningHour>("jsonOpeningHourPrices");
  return p;
}

Json ProductSettingPrice::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("name", name)
      .put("startAt", startAt)
      .put("endAt", endAt)
      .put("jsonOpeningHourPrices", jsonOpeningHourPrices)
      .take();
}

// Compares the dates only; the weekday windows in jsonOpeningHourPrices are not consulted here.
bool ProductSettingPrice::appliesAt(const DateTime& moment) const {
  if (startAt && moment.isBefore(*startAt)) return false;
  if (endAt && moment.isAfter(*endAt)) return false;
  return true;
}

}  // namespace zelmora
