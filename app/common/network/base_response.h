#pragma once

// The envelopes every REST answer arrives in, and the server's error body.
//
//   auto page = BaseResponse<PaginationResponse<GiftCard>>::fromJson(body);
//   auto page2 = BaseResponse<PaginationResponse<GiftCard>>::fromJson(
//       body, PaginationResponse<GiftCard>::decoder(giftCardDecoder));  // own element decoder
//   auto shops = BaseListResponse<Shop>::fromJson(body);          // Shop::fromJson per element
//   auto ok = BaseResponse<bool>::fromJson(body);                  // "data" must be a boolean
//   auto custom = BaseResponse<QString>::fromJson(body, [](const Json& v) { ... });
//
// A decoder maps one raw JSON value (never null: absent and null give no data without calling
// it) to the payload and throws JsonError when the value does not fit; the envelope adds the key
// path ("data", "data[3].price"), so a failure anywhere fails the whole decode. The default
// decoder is the type's own codec (records: an object through T::fromJson; bool; QString; ...).
//
// The envelopes are only read; the application builds its own with designated initialisers:
//   BaseResponse<bool>{.data = true, .isSuccess = true}

#include <functional>
#include <optional>
#include <vector>

#include "app/common/json/json_codec.h"

namespace zelmora {

template <class T>
using PayloadDecoder = std::function<T(const Json&)>;

namespace envelope_detail {

template <class T>
PayloadDecoder<T> defaultDecoder() {
  return [](const Json& value) { return JsonCodec<T>::decode(value); };
}

// Runs `decode` on the value under "data" and names that key in a failure.
template <class T>
std::optional<T> decodeData(const JsonReader& reader, const PayloadDecoder<T>& decode) {
  const Json* value = reader.find("data");
  if (!value) return std::nullopt;
  try {
    return decode(*value);
  } catch (JsonError& e) {
    e.prependKey("data");
    throw;
  }
}

// "data" as an array, each element through `decode`, in order.
template <class T>
std::optional<std::vector<T>> decodeDataList(const JsonReader& reader,
                                             const PayloadDecoder<T>& decode) {
  return decodeData<std::vector<T>>(reader, [&decode](const Json& value) {
    if (!value.is_array()) json_detail::throwType("a list", value);
    std::vector<T> items;
    items.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
      try {
        items.push_back(decode(value[i]));
      } catch (JsonError& e) {
        e.prependIndex(i);
        throw;
      }
    }
    return items;
  });
}

}  // namespace envelope_detail

template <class T>
struct BaseResponse {
  std::optional<T> data;
  std::optional<Json> errors;  // as the server sent it: text, list, object or number
  bool isSuccess = false;

  bool operator==(const BaseResponse&) const = default;

  static BaseResponse fromJson(const Json& json, const PayloadDecoder<T>& decodePayload) {
    const JsonReader r(json);
    BaseResponse response;
    response.data = envelope_detail::decodeData(r, decodePayload);
    response.errors = r.opt<Json>("errors");
    response.isSuccess = r.get<bool>("isSuccess", false);
    return response;
  }
  static BaseResponse fromJson(const Json& json) {
    return fromJson(json, envelope_detail::defaultDecoder<T>());
  }
};

template <class T>
struct BaseListResponse {
  std::optional<std::vector<T>> data;
  std::optional<Json> errors;
  bool isSuccess = false;

  bool operator==(const BaseListResponse&) const = default;

  static BaseListResponse fromJson(const Json& json, const PayloadDecoder<T>& decodeElement) {
    const JsonReader r(json);
    BaseListResponse response;
    response.data = envelope_detail::decodeDataList(r, decodeElement);
    response.errors = r.opt<Json>("errors");
    response.isSuccess = r.get<bool>("isSuccess", false);
    return response;
  }
  static BaseListResponse fromJson(const Json& json) {
    return fromJson(json, envelope_detail::defaultDecoder<T>());
  }
};

// One page of a paged list; travels as the data of a BaseResponse.
template <class T>
struct PaginationResponse {
  std::optional<std::vector<T>> data;
  std::int64_t total = 0;
  std::optional<std::int64_t> pageIndex;
  std::optional<std::int64_t> pageSize;

  bool operator==(const PaginationResponse&) const = default;

  static PaginationResponse fromJson(const Json& json, const PayloadDecoder<T>& decodeElement) {
    const JsonReader r(json);
    PaginationResponse page;
    page.data = envelope_detail::decodeDataList(r, decodeElement);
    page.total = r.get<std::int64_t>("total", 0);
    page.pageIndex = r.opt<std::int64_t>("pageIndex");
    page.pageSize = r.opt<std::int64_t>("pageSize");
    return page;
  }
  static PaginationResponse fromJson(const Json& json) {
    return fromJson(json, envelope_detail::defaultDecoder<T>());
  }

  // The payload decoder of BaseResponse<PaginationResponse<T>> with a custom element decoder.
  static PayloadDecoder<PaginationResponse> decoder(PayloadDecoder<T> decodeElement) {
    return [decodeElement = std::move(decodeElement)](const Json& value) {
      if (!value.is_object()) json_detail::throwType("an object", value);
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

  bool operator==(const NetworkError&) const = default;

  static NetworkError fromJson(const Json& json);
  Json toJson() const;
};

}  // namespace zelmora
