#pragma once

// The demo account's settings side on the development service:
//
//   serveDevDataExport   the data export: none at first; a request makes it "processing", and it is "ready"
//                        20 s later, with a download link on the service's host (https, as the page
//                        requires; the development service itself answers plain http, so the browser shows
//                        that it cannot connect)
//
//   serveDevDataExport(service, DevAccount::kApiPrefix);

#include <string>

#include "tests/support/fake_service/fake_service.h"

namespace velmora::testing {

void serveDevDataExport(FakeService& service, const std::string& apiPrefix);

}  // namespace velmora::testing
