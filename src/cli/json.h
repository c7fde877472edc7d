#pragma once
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace melvo::cli {

/// A small JSON writer: objects and arrays built in order, numbers as JSON numbers with
/// enough digits to round-trip, a missing value as null.
class JsonWriter {
  public:
    void BeginObject(std::string_view key = {});
    void EndObject();
    void BeginArray(std::string_view key = {});
    void EndArray();
    void Number(std::string_view key, double v);
    void Number(std::string_view key, std::optional<double> v);
    void Integer(std::string_view key, long long v);
    void String(std::string_view key, std::string_view v);
    void Bool(std::string_view key, bool v);
    void Null(std::string_view key);
    const std::string& Text() const { return out_; }

    static std::string Quote(std::string_view s);

  private:
    void Key(std::string_view key);
    std::string out_;
    std::vector<bool> first_;  ///< per open container: no element written yet
    int depth() const { return static_cast<int>(first_.size()); }
};

}  // namespace melvo::cli
