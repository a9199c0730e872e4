#include <string>

#include "platform/portable/file_steps.h"

namespace pulsator::portable {
namespace {

class RefusalCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "settings file"; }
  std::string message(int value) const override {
    switch (static_cast<FileRefusal>(value)) {
      case FileRefusal::NotAPlainFile:
        return "It is not a plain file.";
      case FileRefusal::TooLarge:
        return "It is larger than 1 MiB, far more than settings take.";
    }
    return "It cannot be read.";
  }
};

}  // namespace

std::error_code make_error_code(FileRefusal refusal) {
  static const RefusalCategory category;
  return {static_cast<int>(refusal), category};
}

}  // namespace pulsator::portable
