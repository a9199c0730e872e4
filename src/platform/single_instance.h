// One running copy of the tool per user.
#pragma once

#include <string>

namespace pulsator {

class SingleInstance {
 public:
  // True when another copy of this program (named app_name) runs.
  virtual bool AnotherInstanceRunning(const std::string& app_name) = 0;
  // Restores the running copy's window and brings it to the front.
  virtual void ActivateOtherInstance(const std::string& app_name) = 0;

 protected:
  ~SingleInstance() = default;
};

}  // namespace pulsator
