#include "cli/json.h"

#include <charconv>
#include <cstdio>

namespace melvo::cli {

std::string JsonWriter::Quote(std::string_view s) {
    std::string r = "\"";
    for (const char c : s) {
        switch (c) {
            case '"':
                r += "\\\"";
                break;
            case '\\':
                r += "\\\\";
                break;
            case '\n':
                r += "\\n";
                break;
            case '\r':
                r += "\\r";
                break;
            case '\t':
                r += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    r += buf;
                } else {
                    r += c;
                }
        }
    }
    return r + "\"";
}

void JsonWriter::Key(std::string_view key) {
    if (!first_.empty()) {
        if (!first_.back()) out_ += ",";
        first_.back() = false;
        out_ += "\n" + std::string(static_cast<std::size_t>(depth()) * 2, ' ');
    }
    if (!key.empty()) out_ += Quote(key) + ": ";
}

void JsonWriter::BeginObject(std::string_view key) {
    Key(key);
    out_ += "{";
    first_.push_back(true);
}

void JsonWriter::EndObject() {
    const bool empty = first_.back();
    first_.pop_back();
    if (!empty) out_ += "\n" + std::string(static_cast<std::size_t>(depth()) * 2, ' ');
    out_ += "}";
}

void JsonWriter::BeginArray(std::string_view key) {
    Key(key);
    out_ += "[";
    first_.push_back(true);
}

void JsonWriter::EndArray() {
    const bool empty = first_.back();
    first_.pop_back();
    if (!empty) out_ += "\n" + std::string(static_cast<std::size_t>(depth()) * 2, ' ');
    out_ += "]";
}

void JsonWriter::Number(std::string_view key, double v) {
    Key(key);
    if (!std::isfinite(v)) {
        out_ += "null";
        return;
    }
    // The shortest text that reads back as the same double.
    char buf[40];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    out_.append(buf, res.ptr);
}

void JsonWriter::Number(std::string_view key, std::optional<double> v) {
    if (v) {
        Number(key, *v);
    } else {
        Null(key);
    }
}

void JsonWriter::Integer(std::string_view key, long long v) {
    Key(key);
    out_ += std::to_string(v);
}

void JsonWriter::String(std::string_view key, std::string_view v) {
    Key(key);
    out_ += Quote(v);
}

void JsonWriter::Bool(std::string_view key, bool v) {
    Key(key);
    out_ += v ? "true" : "false";
}

void JsonWriter::Null(std::string_view key) {
    Key(key);
    out_ += "null";
}

}  // namespace melvo::cli
