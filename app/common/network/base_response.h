#pragma once

// The envelopes every REST answer arrives in, and the server's error body.
//
//   auto page = BaseResponse<PaginationResponse<GiftCard>>::fromJson(body);
//   auto page2 = BaseResponse<PaginationResponse<GiftCard>>::fromJson(
//       body, PaginationResponse<GiftCard>::decoder(giftCardDecoder));  // own element decoder
//   auto shops = BaseListResponse<Shop>::fromJson(body);          // Shop::fromJson per element
//   auto ok = BaseResponse<bool>::fromJson(body);                  // "data" must be a boolean
//   auto custom = BaseResponse<QString>::fromJson(body, [](JsonView v) { ... });
//
// A decoder maps one raw JSON value (never null: absent and null give no data without calling
// it) to the payload and throws JsonError when the value does not fit; the envelope adds the key
// path ("data", "data[3].price"), so a failure fails the whole decode, except in an element of
// a list answer, which is skipped (decodeAnswerList). The default
// decoder is the type's own codec (records: an object through T::fromJson; bool; QString; ...).
//
// The envelopes are only read; the application builds its own with designated initialisers:
//   BaseResponse<bool>{.data = true, .isSuccess = true}

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "app/common/json/json_codec.h"
#include "app/common/json/json_list_parts.h"

namespace zelmora {

template <class T>
using PayloadDecoder = std::function<T(JsonView)>;

// List elements that a list answer skipped because they could not be decoded. decodeAnswer
// opens one per answer and logs each skipped element with the operation's name; without an
// open one a skipped element is logged at once.
class SkippedElements {
 public:
  struct Entry {
    std::size_t index;  // in its list
    JsonError error;    // its key path from the answer's root
  };

  SkippedElements();
  ~SkippedElements();
  SkippedElements(const SkippedElements&) = delete;
  SkippedElements& operator=(const SkippedElements&) = delete;

  const std::vector<Entry>& entries() const { return entries_; }

  // Where the next report goes: decoders that add a key to error paths add it to the entries
  // reported since, so a skipped element's path starts at the answer's root.
  static std::size_t mark();
  static void prependKey(std::string_view key, std::size_t since);
  static void report(std::size_t index, JsonError error);

 private:
  std::vector<Entry> entries_;
  SkippedElements* outer_;
};

namespace envelope_detail {

template <class T>
PayloadDecoder<T> defaultDecoder() {
  return [](JsonView value) { return JsonCodec<T>::decode(value); };
}

// Runs `decode` on the value under "data" and names that key in a failure.
template <class T>
std::optional<T> decodeData(const JsonReader& reader, const PayloadDecoder<T>& decode) {
  const std::optional<JsonView> value = reader.value("data");
  if (!value) return std::nullopt;
  const std::size_t since = SkippedElements::mark();
  T data = JsonReader::at("data", [&] { return decode(*value); });
  SkippedElements::prependKey("data", since);
  return std::optional<T>(std::move(data));
}

}  // namespace envelope_detail

// The elements of a list answer, each through `decode`, in order. An element that cannot be
// decoded is skipped and reported (SkippedElements), so one bad record never costs the rest;
// a value that is not a list, or a list whose every element fails, fails as a JsonError.
template <class T, class Decode>
std::vector<T> decodeAnswerList(JsonView value, Decode&& decode) {
  if (!value.isArray()) json_detail::throwType("a list", value);
  const JsonView::Elements elements = value.elements();
  struct Part {
    std::vector<T> items;
    std::vector<SkippedElements::Entry> failed;
    std::vector<SkippedElements::Entry> nested;  // skipped inside the part's elements
  };
  std::vector<Part> parts =
      decodeListInParts<Part>(elements, [&decode](JsonView::ElementIterator it, std::size_t end) {
        Part part;
        part.items.reserve(end - it.index());
        SkippedElements nested;
        for (; it.index() < end; ++it) {
          try {
            part.items.push_back(decode(*it));
          } catch (JsonError& e) {
            e.prependIndex(it.index());
            part.failed.push_back({it.index(), std::move(e)});
          }
        }
        part.nested = nested.entries();
        return part;
      });
  std::vector<T> items;
  if (parts.size() == 1) {
    items = std::move(parts.front().items);
  } else {
    std::size_t count = 0;
    for (const Part& part : parts) count += part.items.size();
    items.reserve(count);
    for (Part& part : parts) {
      for (T& item : part.items) items.push_back(std::move(item));
      part.items = {};
    }
  }
  std::vector<SkippedElements::Entry> failed;
  for (Part& part : parts) {
    for (SkippedElements::Entry& entry : part.nested)
      SkippedElements::report(entry.index, std::move(entry.error));
    for (SkippedElements::Entry& entry : part.failed) failed.push_back(std::move(entry));
  }
  if (items.empty() && !failed.empty()) throw failed.front().error;
  for (SkippedElements::Entry& entry : failed)
    SkippedElements::report(entry.index, std::move(entry.error));
  return items;
}

namespace envelope_detail {

// "data" as a list answer (decodeAnswerList).
template <class T>
std::optional<std::vector<T>> decodeDataList(const JsonReader& reader,
                                             const PayloadDecoder<T>& decode) {
  return decodeData<std::vector<T>>(
      reader, [&decode](JsonView value) { return decodeAnswerList<T>(value, decode); });
}

}  // namespace envelope_detail

template <class T>
struct BaseResponse {
  std::optional<T> data;
  std::optional<Json> errors;  // as the server sent it: text, list, object or number
  bool isSuccess = false;

  bool operator==(const BaseResponse&) const;

  static BaseResponse fromJson(JsonView json, const PayloadDecoder<T>& decodePayload) {
    const JsonReader r(json);
    BaseResponse response;
    response.data = envelope_detail::decodeData(r, decodePayload);
    response.errors = r.opt<Json>("errors");
    response.isSuccess = r.get<bool>("isSuccess", false);
    return response;
  }
  static BaseResponse fromJson(JsonView json) {
    return fromJson(json, envelope_detail::defaultDecoder<T>());
  }
};

template <class T>
struct BaseListResponse {
  std::optional<std::vector<T>> data;
  std::optional<Json> errors;
  bool isSuccess = false;

  bool operator==(const BaseListResponse&) const;

  static BaseListResponse fromJson(JsonView json, const PayloadDecoder<T>& decodeElement) {
    const JsonReader r(json);
    BaseListResponse response;
    response.data = envelope_detail::decodeDataList(r, decodeElement);
    response.errors = r.opt<Json>("errors");
    response.isSuccess = r.get<bool>("isSuccess", false);
    return response;
  }
  static BaseListResponse fromJson(JsonView json) {
    return fromJson(json, envelope_detail::defaultDecoder<T>());
  }
};

// Defined apart from the classes: instantiated only where a response is compared, not in every
// unit that names one.
template <class T>
bool BaseResponse<T>::operator==(const BaseResponse&) const = default;
template <class T>
bool BaseListResponse<T>::operator==(const BaseListResponse&) const = default;

// One page of a paged list; travels as the data of a BaseResponse.
template <class T>
struct PaginationResponse {
  std::optional<std::vector<T>> data;
  std::int64_t total = 0;
  std::optional<std::int64_t> pageIndex;
  std::optional<std::int64_t> pageSize;

  bool operator==(const PaginationResponse&) const = default;

  static PaginationResponse fromJson(JsonView json, const PayloadDecoder<T>& decodeElement) {
    const JsonReader r(json);
    PaginationResponse page;
    page.data = envelope_detail::decodeDataList(r, decodeElement);
    page.total = r.get<std::int64_t>("total", 0);
    page.pageIndex = r.opt<std::int64_t>("pageIndex");
    page.pageSize = r.opt<std::int64_t>("pageSize");
    return page;
  }
  static PaginationResponse fromJson(JsonView json) {
    return fromJson(json, envelope_detail::defaultDecoder<T>());
  }

  // The payload decoder of BaseResponse<PaginationResponse<T>> with a custom element decoder.
  static PayloadDecoder<PaginationResponse> decoder(PayloadDecoder<T> decodeElement) {
    return [decodeElement = std::move(decodeElement)](JsonView value) {
      if (!value.isObject()) json_detail::throwType("an object", value);
      return fromJson(value, decodeElement);
    };
  }
};

// The JSON body of a failed HTTP call.
struct NetworkError {
  std::optional<std::int64_t> code;
  std::optional<DateTime> timestamp;
  std::optional<QString> path;
  std::optional<QString> method;
  std::optional<QString> error;  // the server's error key, e.g. "not_in_shift"
  std::optional<QString> message;
  std::optional<Json> response;  // as the server sent it

  bool operator==(const NetworkError&) const;

  static NetworkError fromJson(const Json& json);
  Json toJson() const;
};

}  // namespace zelmora
