#pragma once

// The rules of the data export page: the export states the service reports, and which download links the
// page hands to the browser (https on the service's own host, nothing else).

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::settings {

enum class ExportStatus { none, processing, ready, failed, expired };

// The "status" of the service's answer; a body that is not an object counts as "none". Throws
// engine::FormatError "Unknown export status" for any other value.
ExportStatus exportStatusOf(const nlohmann::json& answer);

// Whether `url` may be opened: https, and the host of the service at `serviceBaseUrl`.
bool isServiceDownloadLink(std::string_view url, std::string_view serviceBaseUrl);

}  // namespace velmora::settings
