#include "platform/linux/x11/x11_xsettings.h"

#include <cstdint>

namespace pulsator::x11 {
namespace {

class Reader {
 public:
  Reader(const std::vector<unsigned char>& data, bool big_endian) : data_(data), big_(big_endian) {}
  bool Skip(size_t n) {
    if (data_.size() - at_ < n) return false;
    at_ += n;
    return true;
  }
  std::optional<std::uint32_t> Number(size_t bytes) {
    if (data_.size() - at_ < bytes) return std::nullopt;
    std::uint32_t value = 0;
    for (size_t i = 0; i < bytes; ++i) {
      std::uint32_t byte = data_[at_ + (big_ ? i : bytes - 1 - i)];
      value = (value << 8) | byte;
    }
    at_ += bytes;
    return value;
  }
  std::optional<std::string> Text(size_t length) {
    if (data_.size() - at_ < length) return std::nullopt;
    std::string text(data_.begin() + static_cast<long>(at_), data_.begin() + static_cast<long>(at_ + length));
    at_ += length;
    if (!Skip((4 - length % 4) % 4)) return std::nullopt;  // padded to 4 bytes
    return text;
  }

 private:
  const std::vector<unsigned char>& data_;
  bool big_;
  size_t at_ = 0;
};

}  // namespace

std::optional<std::string> XSettingsString(const std::vector<unsigned char>& data,
                                           const std::string& name) {
  if (data.size() < 12) return std::nullopt;
  Reader in(data, data[0] == 1);
  in.Skip(4);  // byte order, padding
  in.Number(4);  // serial
  std::optional<std::uint32_t> count = in.Number(4);
  if (!count) return std::nullopt;
  for (std::uint32_t i = 0; i < *count; ++i) {
    std::optional<std::uint32_t> type = in.Number(1);
    if (!type || !in.Skip(1)) return std::nullopt;
    std::optional<std::uint32_t> name_length = in.Number(2);
    if (!name_length) return std::nullopt;
    std::optional<std::string> setting = in.Text(*name_length);
    if (!setting || !in.Number(4)) return std::nullopt;  // last-change serial
    switch (*type) {
      case 0:  // integer
        if (!in.Skip(4)) return std::nullopt;
        break;
      case 1: {  // string
        std::optional<std::uint32_t> length = in.Number(4);
        if (!length) return std::nullopt;
        std::optional<std::string> value = in.Text(*length);
        if (!value) return std::nullopt;
        if (*setting == name) return value;
        break;
      }
      case 2:  // colour: four 16-bit channels
        if (!in.Skip(8)) return std::nullopt;
        break;
      default:
        return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace pulsator::x11
