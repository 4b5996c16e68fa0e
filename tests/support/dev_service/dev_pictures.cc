/*
 * Draws a small set of PNGs once and serves them by name, along with pictures stored later. The
 * request handler and store work on one shared map, so an upload can be fetched from its returned
 * address without registering another route. The pictures stay in memory.
 */
#include "tests/support/dev_service/dev_pictures.h"

#include <utility>

#include "tests/support/test_pictures.h"

namespace velmora::testing::dev_pictures {

DevPictures::DevPictures(FakeService& service)
    : origin_(service.baseUrl()), pictures_(std::make_shared<std::map<std::string, std::string>>()) {
  auto& made = *pictures_;
  made["avatar"] = pngPicture(160, 160, {0xF2994Au, 0xEB5757u});
  made["logo-linear"] = pngPicture(48, 48, {0x5E6AD2u, 0x8B93F0u});
  made["logo-github"] = pngPicture(48, 48, {0x24292Fu, 0x57606Au});
  made["logo-weather"] = pngPicture(48, 48, {0x2D9CDBu, 0x56CCF2u});
  made["logo-legacy-crm"] = pngPicture(48, 48, {0x828282u, 0xBDBDBDu});
  // The handler captures the shared map and not this object, so the map lives as long as the
  // handler does.
  service.onGet("/dev/pictures/:name",
                [pictures = pictures_](const RecordedRequest& request, FakeReply& reply) {
                  const auto found = pictures->find(request.params.at("name"));
                  if (found == pictures->end()) {
                    reply.json({{"error", "no such picture"}}, 404);
                    return;
                  }
                  reply.header("Cache-Control", "no-store");
                  reply.body(found->second, "image/png");
                });
}

std::string DevPictures::urlOf(const std::string& name) const { return origin_ + "/dev/pictures/" + name; }

std::string DevPictures::store(std::string bytes) {
  // Counting up first gives upload-1, upload-2 and so on, so no upload replaces an earlier one.
  const std::string name = "upload-" + std::to_string(++uploads_);
  (*pictures_)[name] = std::move(bytes);
  return urlOf(name);
}

}  // namespace velmora::testing::dev_pictures
