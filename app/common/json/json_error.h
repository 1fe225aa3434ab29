#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace zelmora {

// A failed decode. The path names where it failed, from the outermost record inwards, as
// "orderItems[2].price"; it is empty for the top-level value. A record decode that throws this
// produces no partial record.
class JsonError : public std::exception {
 public:
  enum class Kind {
    syntax,   // the text is not JSON
    type,     // a value of the wrong JSON type
    format,   // a text that should hold a date-time (or another format) does not
    missing,  // a required key is absent or null
    range,    // a number outside the field's range
    depth,    // arrays and objects nested deeper than kMaxJsonDepth
  };

  JsonError(Kind kind, std::string reason, std::string path = {});

  Kind kind() const { return kind_; }
  const std::string& path() const { return path_; }
  const std::string& reason() const { return reason_; }
  // "JSON decode error at orderItems[2].price: expected a number, got a string"
  const char* what() const noexcept override { return what_.c_str(); }

  // Used while the error travels outwards through nested readers.
  void prependKey(std::string_view key);
  void prependIndex(size_t index);

 private:
  void rebuild();

  Kind kind_;
  std::string reason_;
  std::string path_;
  std::string what_;
};

}  // namespace zelmora
