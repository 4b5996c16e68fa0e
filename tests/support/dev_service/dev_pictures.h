#pragma once

// The pictures of the development service, under "/dev/pictures/<name>" on its own origin: the demo
// account's avatar and the catalog's logos, made in code, and the avatars uploaded during the run (kept in
// memory). A name the service does not hold answers 404, which the app shows as the drawn fallback.

#include <map>
#include <memory>
#include <string>

#include "tests/support/fake_service/fake_service.h"

namespace velmora::testing::dev_pictures {

class DevPictures {
 public:
  explicit DevPictures(FakeService& service);

  // The address of the picture `name` (made or uploaded).
  std::string urlOf(const std::string& name) const;
  // Keeps an uploaded picture and answers its address.
  std::string store(std::string bytes);

 private:
  std::string origin_;
  std::shared_ptr<std::map<std::string, std::string>> pictures_;
  int uploads_ = 0;
};

}  // namespace velmora::testing::dev_pictures
